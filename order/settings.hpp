// What a seller sets (seller.hpp), and the one check of it.
//
// Every text that shows a value is made from the settings when the program
// is built (text/pool.hpp), so a value that cannot be shown as the screen
// and the form need it, or cannot be priced, must not build. `first_problem`
// finds the first such value and says why, with its figures and the line of
// seller.hpp it is written on; the build's configure step prints that once
// (cmake/seller_facts.cpp) and text/pool.hpp refuses to compile past it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "text/layout.hpp"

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

struct Settings {
    Words product;
    Words version;
    Words contact;
    Words payee_name;
    Words payee_street;
    Words payee_town;
    Words payee_postal;
    Figure first_copy_price;
    PriceRow schedule[schedule_capacity];
    Figure negotiable_over;
    Figure max_copies;
    Figure outside_delivery_charge;
    Figure additional_diskette_price;
};

// A band of the schedule as the program prices it: the next `copies`
// copies at `unit_price` each. The price list is turned into these when
// the program is built.
struct PriceTier {
    uint16_t copies;
    uint16_t unit_price;
};

// The room the texts leave (text/layout.hpp). The banner is the product, a
// space, the version and the words after it, which leaves the product a
// line less those with a version of one character; the form's title (the
// product and 24) and its last line (24, the product and ".") have more
// room. The payment line is its words and the payee's name; an address
// line is its indent and its text. Unit prices and counts stand in fields
// of fixed width on the summary; the amounts in a field as wide as the
// largest order's total needs, four columns at least, up to what the
// program's 16-bit amounts hold.
namespace room {
inline constexpr uint16_t line = layout::line;
inline constexpr uint16_t banner_words = layout::length(layout::banner_after_version);  // 25
inline constexpr uint16_t product_and_version = line - banner_words - 1;                // 53
inline constexpr uint16_t product = product_and_version - 1;                            // 52
inline constexpr uint16_t payee_name =                                                   // 19
    line - layout::length(layout::payment_before_payee) - layout::length(layout::payment_after_payee);
inline constexpr uint16_t address_line = line - layout::address_indent;  // 64
inline constexpr uint16_t contact = 200;                                // a package field's line
inline constexpr uint32_t unit_price = layout::widest(layout::unit_price_width);  // 99
inline constexpr uint32_t count = layout::widest(layout::count_width);            // 999
inline constexpr uint32_t amount = 65535;                                        // 16 bits
}  // namespace room

enum class Problem : uint8_t {
    none,
    product,
    version,
    contact,
    payee_name,
    payee_street,
    payee_town,
    payee_postal,
    first_copy_price,
    max_copies,
    negotiable_over,
    schedule,
    outside_delivery_charge,
    additional_diskette_price,
    largest_order,
};

// What is wrong, said for a seller: the setting, the rule and its figures.
struct Message {
    static constexpr uint16_t room = 320;
    char c[room];
    uint16_t length;

    constexpr Message& add(const char* s) {
        for (; *s != '\0' && length + 1 < room; ++s) c[length++] = *s;
        c[length] = '\0';
        return *this;
    }
    // A number's digits; with `grouped`, in threes after a "$".
    constexpr Message& add(uint32_t value, bool grouped = false) {
        char digits[10];
        uint16_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        if (grouped) add("$");
        while (n > 0) {
            const char digit[2] = {digits[--n], '\0'};
            add(digit);
            if (grouped && n > 0 && n % 3 == 0) add(",");
        }
        return *this;
    }
    constexpr Message& dollars(uint32_t value) { return add(value, true); }
};

// The first problem found: which, the line of seller.hpp it stands on (0
// when the value was not written there) and what it says.
struct Finding {
    Problem problem;
    uint16_t line;
    Message says;
};

namespace settings_detail {

// The length of a text, or `past` when it is longer than that.
constexpr uint16_t length_of(const char* s, uint16_t past) {
    uint16_t n = 0;
    while (s[n] != '\0' && n < past) ++n;
    return n;
}

constexpr Finding found(Problem problem, uint16_t line, const char* setting) {
    Finding f{problem, line, {}};
    f.says.add(setting).add(": ");
    return f;
}

// A text's problem: empty, longer than `most` (`room` says why that is
// the limit), or holding a character past printable ASCII.
constexpr Finding check_text(Problem problem, const Words& w, const char* setting, uint16_t most,
                             const char* room) {
    const uint16_t n = w.text == nullptr ? 0 : length_of(w.text, room::line + 1);
    if (n == 0 || n > most) {
        Finding f = found(problem, w.line, setting);
        if (n == 0) f.says.add("empty");
        else if (n > room::line) f.says.add("more than ").add(room::line).add(" characters");
        else f.says.add(n).add(" characters");
        f.says.add("; 1 to ").add(most).add(" fit ").add(room);
        return f;
    }
    for (uint16_t i = 0; i < n; ++i) {
        const char ch = w.text[i];
        if (ch < ' ' || ch > '~') {
            Finding f = found(problem, w.line, setting);
            f.says.add("character ").add(i + 1u).add(
                " is not printable ASCII; texts are printable ASCII, from space to '~'");
            return f;
        }
    }
    return Finding{};
}

// A figure out of `low` to `high`, which `why` explains.
constexpr Finding check_figure(Problem problem, const Figure& v, const char* setting,
                               uint32_t low, uint32_t high, const char* unit, const char* why) {
    if (v.value >= low && v.value <= high) return Finding{};
    Finding f = found(problem, v.line, setting);
    f.says.add(v.value).add(unit).add("; from ").add(low).add(" to ").add(high).add(unit);
    f.says.add(" fit (").add(why).add(")");
    return f;
}

constexpr bool version_character(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
           ch == '.' || ch == '+' || ch == '~';
}

// The version's length with the product's: the banner holds both.
constexpr Finding version_with_product(const Settings& s) {
    const uint16_t both = static_cast<uint16_t>(length_of(s.product, room::line) +
                                                length_of(s.version, room::line));
    if (both <= room::product_and_version) return Finding{};
    Finding v = found(Problem::version, s.version.line, ".version");
    v.says.add("with .product ").add(both).add(" characters; at most ")
        .add(room::product_and_version).add(" fit the banner's ").add(room::line)
        .add(" columns with a space and ").add(room::banner_words).add(" more");
    return v;
}

// A version names the package and the zip: a digit first, then letters,
// digits, '.', '+' and '~'.
constexpr Finding version_form(const Words& version) {
    const char* v = version.text;
    const uint16_t n = v == nullptr ? 0 : length_of(v, room::line);
    bool formed = n > 0 && v[0] >= '0' && v[0] <= '9';
    for (uint16_t i = 0; i < n; ++i) formed = formed && version_character(v[i]);
    if (formed) return Finding{};
    Finding f = found(Problem::version, version.line, ".version");
    f.says.add("\"").add(v == nullptr ? "" : v)
        .add("\"; a version starts with a digit and holds only A-Z, a-z, 0-9, '.', '+' and '~' "
             "(it names the package and the zip)");
    return f;
}

// Name <address>, as a package's Maintainer field has it.
constexpr Finding contact_form(const Words& contact) {
    const char* c = contact.text;
    const uint16_t n = c == nullptr ? 0 : length_of(c, room::contact);
    uint16_t open = 0, at = 0;
    for (uint16_t i = 0; i < n; ++i) {
        if (c[i] == '<' && open == 0) open = i;
        if (c[i] == '@' && open != 0 && at == 0) at = i;
    }
    if (open >= 2 && c[open - 1] == ' ' && at > open + 1 && c[n - 1] == '>' && at + 2 < n)
        return Finding{};
    Finding f = found(Problem::contact, contact.line, ".contact");
    f.says.add("\"").add(c == nullptr ? "" : c)
        .add("\"; a name, a space and an address in <>, as \"Name <orders@example.org>\"");
    return f;
}

constexpr Finding row_finding(const PriceRow& row, size_t index) {
    Finding f{Problem::schedule, row.line, {}};
    f.says.add(".schedule, row ").add(static_cast<uint32_t>(index + 1)).add(" {")
        .add(row.from).add(", ").add(row.price).add("}: ");
    return f;
}

}  // namespace settings_detail

// The rows of the price list given: up to the last that is not {0, 0}.
constexpr size_t rows_given(const Settings& s) {
    size_t n = 0;
    for (size_t i = 0; i < schedule_capacity; ++i)
        if (s.schedule[i].from != 0 || s.schedule[i].price != 0) n = i + 1;
    return n;
}

// The rows of the price list the largest order reaches: the bands a
// program with these settings carries. 0 when it takes one copy at most.
constexpr size_t rows_in_use(const Settings& s) {
    size_t n = 0;
    while (n < rows_given(s) && s.schedule[n].from != 0 && s.schedule[n].from <= s.max_copies.value)
        ++n;
    return n;
}

// Band `i` of the price list: the copies from its row's copy to the one
// before the next row's, the last band in use taking every copy after it.
constexpr PriceTier band(const Settings& s, size_t i) {
    const bool last = i + 1 >= rows_in_use(s);
    const uint16_t copies =
        last ? uint16_t{65535} : static_cast<uint16_t>(s.schedule[i + 1].from - s.schedule[i].from);
    return PriceTier{copies, s.schedule[i].price};
}

// The largest order, priced as the summary prices it: every copy, a
// diskette for each, delivered outside Canada and the U.S.A.
struct LargestOrder {
    uint32_t copies_amount;  // the first copy's and every band's
    uint32_t total;
};

constexpr LargestOrder largest_order(const Settings& s) {
    uint32_t remaining = s.max_copies.value > 0 ? s.max_copies.value - 1u : 0u;
    uint32_t amount = s.first_copy_price.value;
    for (size_t i = 0; i < rows_in_use(s) && remaining > 0; ++i) {
        const PriceTier b = band(s, i);
        const uint32_t count = remaining < b.copies ? remaining : b.copies;
        amount += count * b.unit_price;
        remaining -= count;
    }
    const uint32_t extra = s.max_copies.value > 0 ? s.max_copies.value - 1u : 0u;
    return LargestOrder{amount, amount + s.outside_delivery_charge.value +
                                    extra * s.additional_diskette_price.value};
}

// The width of the summary's amount fields: the digits of the largest
// total, four at least.
constexpr uint16_t amount_width(const Settings& s) {
    uint16_t width = 1;
    for (uint32_t v = largest_order(s).total; v >= 10; v /= 10) ++width;
    return width > layout::narrowest_amount ? width : layout::narrowest_amount;
}

// The first value of `s` that cannot work, or one of Problem::none.
constexpr Finding first_problem(const Settings& s) {
    using namespace settings_detail;
    // Why each text's room is what it is, with the figures it is counted from.
    Message banner{}, with_product{}, payment{}, address{};
    banner.add("the banner's ").add(room::line).add(" columns with a space, the version and ")
        .add(room::banner_words).add(" more");
    with_product.add("the banner's ").add(room::line).add(" columns with .product");
    payment.add("the payment line's ").add(room::line).add(" columns");
    address.add(room::line).add(" columns after ").add(layout::address_indent).add(" spaces");
    const Finding texts[] = {
        check_text(Problem::product, s.product, ".product", room::product, banner.c),
        check_text(Problem::version, s.version, ".version", room::product_and_version,
                   with_product.c),
        version_with_product(s),
        version_form(s.version),
        check_text(Problem::contact, s.contact, ".contact", room::contact,
                   "the package's Maintainer field"),
        contact_form(s.contact),
        check_text(Problem::payee_name, s.payee_name, ".payee_name", room::payee_name,
                   payment.c),
        check_text(Problem::payee_street, s.payee_street, ".payee_street", room::address_line,
                   address.c),
        check_text(Problem::payee_town, s.payee_town, ".payee_town", room::address_line,
                   address.c),
        check_text(Problem::payee_postal, s.payee_postal, ".payee_postal", room::address_line,
                   address.c),
    };
    for (const Finding& f : texts)
        if (f.problem != Problem::none) return f;

    if (Finding f = check_figure(Problem::first_copy_price, s.first_copy_price,
                                 ".first_copy_price", 1, room::unit_price, " dollars",
                                 "two columns on the summary");
        f.problem != Problem::none)
        return f;
    if (Finding f = check_figure(Problem::max_copies, s.max_copies, ".max_copies", 1, room::count,
                                 " copies", "three columns on the summary");
        f.problem != Problem::none)
        return f;
    if (Finding f = check_figure(Problem::negotiable_over, s.negotiable_over, ".negotiable_over", 1,
                                 s.max_copies.value, " copies", "at most .max_copies");
        f.problem != Problem::none)
        return f;

    // The price list: from copy 2, each row from a later copy than the one
    // before and at no higher a price, as many rows as the page holds.
    const size_t given = rows_given(s);
    if (given > layout::price_rows) {
        Finding f = row_finding(s.schedule[layout::price_rows], layout::price_rows);
        f.says.add(static_cast<uint32_t>(given)).add(" rows; at most ").add(layout::price_rows)
            .add(" fit: the largest order's form, a line a row, fills its one sheet of ")
            .add(layout::sheet_lines).add(" lines with ").add(layout::price_rows);
        return f;
    }
    if (given == 0 && s.max_copies.value > 1) {
        Finding f = found(Problem::schedule, s.max_copies.line, ".schedule");
        f.says.add("no rows; the copies after the first of an order of up to ")
            .add(s.max_copies.value).add(" need a row from copy 2");
        return f;
    }
    for (size_t i = 0; i < given; ++i) {
        const PriceRow& row = s.schedule[i];
        const uint32_t before_price = i == 0 ? s.first_copy_price.value : s.schedule[i - 1].price;
        if (i == 0 && row.from != 2) {
            Finding f = row_finding(row, i);
            f.says.add("from copy ").add(row.from)
                .add("; the first row is from copy 2, the copy after the first");
            return f;
        }
        if (i > 0 && row.from <= s.schedule[i - 1].from) {
            Finding f = row_finding(row, i);
            f.says.add("from copy ").add(row.from).add(", not after row ")
                .add(static_cast<uint32_t>(i)).add("'s copy ").add(s.schedule[i - 1].from)
                .add("; each row is from a later copy than the row before");
            return f;
        }
        if (row.price < 1 || row.price > room::unit_price) {
            Finding f = row_finding(row, i);
            f.says.add(row.price).add(" dollars each; from 1 to ").add(room::unit_price)
                .add(" dollars fit (two columns on the summary)");
            return f;
        }
        if (row.price > before_price) {
            Finding f = row_finding(row, i);
            f.says.dollars(row.price).add(" each, above ");
            if (i == 0) f.says.add("the first copy's ");
            else f.says.add("row ").add(static_cast<uint32_t>(i)).add("'s ");
            f.says.dollars(before_price).add("; a row's price is at most the one before it");
            return f;
        }
    }

    if (Finding f = check_figure(Problem::outside_delivery_charge, s.outside_delivery_charge,
                                 ".outside_delivery_charge", 1, room::amount, " dollars",
                                 "the program's amounts");
        f.problem != Problem::none)
        return f;
    if (Finding f = check_figure(Problem::additional_diskette_price, s.additional_diskette_price,
                                 ".additional_diskette_price", 1, room::amount, " dollars",
                                 "the program's amounts");
        f.problem != Problem::none)
        return f;
    const uint32_t total = largest_order(s).total;
    if (total > room::amount) {
        Finding f = found(Problem::largest_order, s.max_copies.line, ".max_copies");
        f.says.add("the largest order (").add(s.max_copies.value)
            .add(" copies and diskettes, delivered outside Canada and the U.S.A.) comes to ")
            .dollars(total).add("; at most ").dollars(room::amount).add(" fits");
        return f;
    }
    return Finding{};
}

}  // namespace qdx
