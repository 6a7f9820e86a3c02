// The layout every text, field and check follows, in one place at the
// bottom of the include graph: the line and the sheet, the summary's field
// widths, and the fixed words that stand on a line beside a setting, so
// that the room a setting has is counted from the words it shares its
// line with (settings/checks.hpp) and the pool writes those same words
// (text/pool.hpp).
#pragma once

#include <stdint.h>

namespace qdx::layout {

// A line on the screen or the form, and the form's one sheet.
inline constexpr uint16_t line = 79;
inline constexpr uint16_t sheet_lines = 66;

// The summary's fields: a count of copies or diskettes, a unit price, and
// an amount at its narrowest (it widens to the largest order's total).
inline constexpr uint16_t count_width = 3;
inline constexpr uint16_t unit_price_width = 2;
inline constexpr uint16_t narrowest_amount = 4;

// The largest value a field of `width` digits shows.
consteval uint32_t widest(uint16_t width) {
    uint32_t v = 1;
    for (uint16_t i = 0; i < width; ++i) v *= 10;
    return v - 1;
}

// The words beside a setting on its line.
inline constexpr const char* banner_after_version = " Order processing program";
inline constexpr const char* payment_before_payee = " Please attach Check or Money order payable to ";
inline constexpr const char* payment_after_payee = " and mail to:";
inline constexpr uint16_t address_indent = 15;  // the spaces before each address line
inline constexpr const char* delivery_before_region = "Deliver to ";
inline constexpr const char* delivery_after_region = "? (Y/N) : ";
// A cheque's payee: its legal name, on the payment line where the words
// there leave it room, else on a line of its own.
inline constexpr uint16_t payee_name_most = 40;

consteval uint16_t length(const char* s) {
    uint16_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

// The largest order's form on its one sheet: the lines above the summary,
// the summary's lines but its price rows (a line for each row the order
// reaches), and the lines below it, a line more for a payee's name on a
// line of its own and one for the buyer's contact line; form.cpp and
// summary.cpp check their scripts against these, and the settings' check
// refuses more rows (settings/checks.hpp: price_rows).
inline constexpr uint16_t above_summary = 38;
inline constexpr uint16_t summary_but_rows = 7;
inline constexpr uint16_t below_summary = 10;
inline constexpr uint16_t payee_line = 1;
inline constexpr uint16_t contact_line = 1;
// The rows a sheet holds with the form's fewest lines.
inline constexpr uint16_t price_rows = sheet_lines - above_summary - summary_but_rows - below_summary;

}  // namespace qdx::layout
