// What a seller sets: the type seller.hpp fills in. It stands at the
// bottom of the include graph, so that the seller's file depends on
// nothing the program builds from it; the room each value has and the
// checks of it are settings/checks.hpp.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace qdx {

// A text the seller sets, and the line of seller.hpp it is written on.
struct Words {
    const char* text;
    uint16_t line;
    constexpr Words(const char* given, uint16_t at = __builtin_LINE()) : text(given), line(at) {}
    constexpr operator const char*() const { return text; }
};

// A whole number the seller sets, dollars or copies, and its line. Held
// wide, so that a value past what the program can show is refused by its
// figure rather than cut.
struct Figure {
    uint32_t value;
    uint16_t line;
    constexpr Figure(uint32_t given, uint16_t at = __builtin_LINE()) : value(given), line(at) {}
    constexpr operator uint16_t() const { return static_cast<uint16_t>(value); }
};

// A row of the price list: from this copy on, this many dollars each, until
// the next row's copy.
struct PriceRow {
    uint16_t from;
    uint16_t price;
    uint16_t line;
    constexpr PriceRow() : from(0), price(0), line(0) {}
    constexpr PriceRow(uint16_t first, uint16_t each, uint16_t at = __builtin_LINE())
        : from(first), price(each), line(at) {}
};

// The price list's room: more than a form's sheet holds
// (layout::price_rows), so that a row too many is refused by its message.
// The rows after the last one given are {0, 0}.
inline constexpr size_t schedule_capacity = 24;

// The buyer's contact line and the home region have defaults, so that a
// seller's file written before them still builds, as it did.
struct Settings {
    Words product;
    Words version;
    Words contact;
    Words buyer_contact{"", 0};
    Words payee_name;
    Words payee_street;
    Words payee_town;
    Words payee_postal;
    Figure first_copy_price;
    PriceRow schedule[schedule_capacity];
    Figure negotiable_over;
    Figure max_copies;
    Words home_region{"Canada or U.S.A", 0};
    Figure outside_delivery_charge;
    Figure additional_diskette_price;
};

}  // namespace qdx
