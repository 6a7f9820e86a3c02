// What a seller sets (seller.hpp), and the one check of it.
//
// Every text that shows a value is made from the settings when the program
// is built (text/pool.hpp), so a value that cannot be shown as the screen
// and the form need it, or cannot be priced, must not build. `first_problem`
// finds the first such value; text/pool.hpp turns it into a compile error
// whose message names seller.hpp, the setting and its limit.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace qdx {

struct PriceTier {
    uint16_t copies;
    uint16_t unit_price;
};

// The schedule's room; the rows after the last one in use are {0, 0}, and
// only the rows in use are carried by the program.
inline constexpr size_t schedule_capacity = 12;

struct Settings {
    const char* product;
    const char* version;
    const char* payee_name;
    const char* payee_street;
    const char* payee_town;
    const char* payee_postal;
    uint16_t first_copy_price;
    PriceTier schedule[schedule_capacity];
    uint16_t negotiable_over;
    uint16_t max_copies;
    uint16_t outside_delivery_charge;
    uint16_t additional_diskette_price;
};

// The room the texts leave. A line on the screen or the form is at most 79
// columns. The banner is the product, a space, the version and
// " Order processing program" (25), which leaves the product 52 with a
// version of one character; the form's title (the product and 24) and its
// last line (24, the product and ".") have more room. The payment line is 60
// characters and the payee's name; an address line is 15 spaces and its
// text. Prices and counts stand in fields of fixed width on the summary.
namespace room {
inline constexpr uint16_t line = 79;
inline constexpr uint16_t product_and_version = line - 25 - 1;  // 53
inline constexpr uint16_t product = product_and_version - 1;    // 52
inline constexpr uint16_t payee_name = line - 60;        // 19
inline constexpr uint16_t address_line = line - 15;      // 64
inline constexpr uint32_t unit_price = 99;               // width 2
inline constexpr uint32_t count = 999;                   // width 3
inline constexpr uint32_t amount = 9999;                 // width 4
}  // namespace room

// Every problem, in the order they are looked for, with its message.
#define QDX_SETTINGS_PROBLEMS(X)                                                              \
    X(product, "seller.hpp: .product must be 1 to 52 printable ASCII characters (the "         \
               "banner's 79 columns hold it, a space, the version and 25 more)")               \
    X(version, "seller.hpp: .version must be 1 or more printable ASCII characters, and at "    \
               "most 53 with .product (the banner's 79 columns)")                              \
    X(payee_name, "seller.hpp: .payee_name must be 1 to 19 printable ASCII characters "        \
                  "(the payment line's 79 columns)")                                           \
    X(payee_street, "seller.hpp: .payee_street, the address's second line, must be 1 to 64 "   \
                    "printable ASCII characters (79 columns after 15 spaces)")                 \
    X(payee_town, "seller.hpp: .payee_town, the address's third line, must be 1 to 64 "        \
                  "printable ASCII characters (79 columns after 15 spaces)")                   \
    X(payee_postal, "seller.hpp: .payee_postal, the address's fourth line, must be 1 to 64 "   \
                    "printable ASCII characters (79 columns after 15 spaces)")                 \
    X(first_copy_price, "seller.hpp: .first_copy_price must be from 1 to 99 dollars "          \
                        "(two columns on the summary)")                                        \
    X(max_copies, "seller.hpp: .max_copies must be from 1 to 999 (three columns on the "       \
                  "summary)")                                                                  \
    X(negotiable_over, "seller.hpp: .negotiable_over must be from 1 to .max_copies")           \
    X(schedule_gap, "seller.hpp: .schedule: a row of 0 copies may only follow every row in "   \
                    "use, as {0, 0}")                                                          \
    X(schedule_price, "seller.hpp: .schedule: every row's price must be from 1 to 99 dollars " \
                      "(two columns on the summary)")                                          \
    X(schedule_short, "seller.hpp: .schedule: the rows must hold .max_copies - 1 copies, the " \
                      "copies after the first of the largest order")                           \
    X(outside_delivery_charge, "seller.hpp: .outside_delivery_charge must be from 1 to 9999 "  \
                               "dollars (four columns on the summary)")                        \
    X(additional_diskette_price, "seller.hpp: .additional_diskette_price must be from 1 "      \
                                 "dollar, and (.max_copies - 1) times it at most 9999 (four "  \
                                 "columns on the summary)")                                    \
    X(schedule_amount, "seller.hpp: .schedule: a row's amount in the largest order (its "      \
                       "copies times its price) must be at most 9999 dollars (four columns)")  \
    X(subtotal, "seller.hpp: the largest order's subtotal (.max_copies copies) must be at "    \
                "most 9999 dollars (four columns)")                                            \
    X(total, "seller.hpp: the largest order's total (.max_copies copies and diskettes, "       \
             "delivered outside Canada and the U.S.A.) must be at most 9999 dollars (four "    \
             "columns)")

enum class Problem : uint8_t {
    none,
#define QDX_PROBLEM_NAME(name, message) name,
    QDX_SETTINGS_PROBLEMS(QDX_PROBLEM_NAME)
#undef QDX_PROBLEM_NAME
};

// What a problem says.
consteval const char* message(Problem problem) {
    const char* const messages[] = {
        "",
#define QDX_PROBLEM_MESSAGE(name, message) message,
        QDX_SETTINGS_PROBLEMS(QDX_PROBLEM_MESSAGE)
#undef QDX_PROBLEM_MESSAGE
    };
    return messages[static_cast<uint8_t>(problem)];
}

namespace settings_detail {

// The length of a setting's text, or `past` when it is longer than that.
consteval uint16_t length_of(const char* s, uint16_t past) {
    uint16_t n = 0;
    while (s[n] != '\0' && n < past) ++n;
    return n;
}

consteval bool printable(const char* s, uint16_t most) {
    if (s == nullptr) return false;
    const uint16_t n = length_of(s, static_cast<uint16_t>(most + 1));
    if (n == 0 || n > most) return false;
    for (uint16_t i = 0; i < n; ++i)
        if (s[i] < ' ' || s[i] > '~') return false;
    return true;
}

}  // namespace settings_detail

// The rows of the schedule the largest order reaches: the rows a program
// with these settings carries. 0 when it takes one copy at most.
consteval size_t rows_in_use(const Settings& s) {
    uint32_t remaining = s.max_copies > 0 ? s.max_copies - 1u : 0u;
    size_t rows = 0;
    while (remaining > 0 && rows < schedule_capacity && s.schedule[rows].copies != 0) {
        remaining -= remaining < s.schedule[rows].copies ? remaining : s.schedule[rows].copies;
        ++rows;
    }
    return rows;
}

// The first value of `s` that cannot work, or Problem::none.
consteval Problem first_problem(const Settings& s) {
    using settings_detail::length_of;
    using settings_detail::printable;
    if (!printable(s.product, room::product)) return Problem::product;
    if (!printable(s.version, room::product_and_version) ||
        length_of(s.product, room::line) + length_of(s.version, room::line) >
            room::product_and_version)
        return Problem::version;
    if (!printable(s.payee_name, room::payee_name)) return Problem::payee_name;
    if (!printable(s.payee_street, room::address_line)) return Problem::payee_street;
    if (!printable(s.payee_town, room::address_line)) return Problem::payee_town;
    if (!printable(s.payee_postal, room::address_line)) return Problem::payee_postal;
    if (s.first_copy_price < 1 || s.first_copy_price > room::unit_price)
        return Problem::first_copy_price;
    if (s.max_copies < 1 || s.max_copies > room::count) return Problem::max_copies;
    if (s.negotiable_over < 1 || s.negotiable_over > s.max_copies)
        return Problem::negotiable_over;

    bool ended = false;  // a row of no copies has been seen
    for (const PriceTier& row : s.schedule) {
        if (row.copies == 0) {
            if (row.unit_price != 0) return Problem::schedule_gap;
            ended = true;
        } else if (ended) {
            return Problem::schedule_gap;
        } else if (row.unit_price < 1 || row.unit_price > room::unit_price) {
            return Problem::schedule_price;
        }
    }

    // The largest order, priced as the summary prices it: every copy, a
    // diskette for each, delivered outside Canada and the U.S.A.
    uint32_t remaining = s.max_copies - 1u;
    uint32_t subtotal = s.first_copy_price;
    uint32_t largest_amount = 0;
    for (size_t i = 0; i < rows_in_use(s); ++i) {
        const PriceTier& row = s.schedule[i];
        const uint32_t count = remaining < row.copies ? remaining : row.copies;
        const uint32_t amount = count * row.unit_price;
        if (amount > largest_amount) largest_amount = amount;
        subtotal += amount;
        remaining -= count;
    }
    if (remaining != 0) return Problem::schedule_short;

    if (s.outside_delivery_charge < 1 || s.outside_delivery_charge > room::amount)
        return Problem::outside_delivery_charge;
    const uint32_t extra = s.max_copies - 1u;
    const uint32_t diskettes_amount = extra * s.additional_diskette_price;
    if (s.additional_diskette_price < 1 || diskettes_amount > room::amount)
        return Problem::additional_diskette_price;
    if (largest_amount > room::amount) return Problem::schedule_amount;
    if (subtotal > room::amount) return Problem::subtotal;
    if (subtotal + s.outside_delivery_charge + diskettes_amount > room::amount)
        return Problem::total;
    return Problem::none;
}

}  // namespace qdx
