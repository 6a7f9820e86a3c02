// The checks of the seller's settings (seller.hpp), as tables.
//
// Every text that shows a value is made from the settings when the program
// is built (text/pool.hpp), so a value that cannot be shown as the screen
// and the form need it, or cannot be priced, must not build. Each row of
// the tables below is a setting, its limit and the words that say why;
// `every_problem` runs every row and says each mistake once, with its
// figures and the line of seller.hpp it is written on. The build's
// configure step prints them all (cmake/seller_facts.cpp) and text/pool.hpp
// refuses to compile past any.
//
// A new setting is its field in settings/settings.hpp and one row here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "settings/layout.hpp"
#include "settings/prices.hpp"
#include "settings/settings.hpp"

namespace qdx {

// The room the texts leave (settings/layout.hpp). The banner is the
// product, a space, the version and the words after it; the form's title
// (the product and 24) and its last line (24, the product and ".") have
// more room. The payment line is its words and the payee's name; an
// address line is its indent and its text. Unit prices and counts stand in
// fields of fixed width on the summary; the amounts in a field as wide as
// the largest order's total needs, four columns at least, up to what the
// program's 16-bit amounts hold.
namespace room {
inline constexpr uint16_t line = layout::line;
inline constexpr uint16_t banner_words = layout::length(layout::banner_after_version);  // 25
inline constexpr uint16_t product_and_version = line - banner_words - 1;                // 53
inline constexpr uint16_t product = product_and_version - 1;                            // 52
inline constexpr uint16_t version = product_and_version - 1;                            // 52
inline constexpr uint16_t payee_on_payment_line =                                        // 19
    line - layout::length(layout::payment_before_payee) - layout::length(layout::payment_after_payee);
inline constexpr uint16_t payee_name = layout::payee_name_most;                          // 40
inline constexpr uint16_t address_line = line - layout::address_indent;  // 64
inline constexpr uint16_t buyer_contact = line - 1;                     // 78, after a space
inline constexpr uint16_t home_region =                                                  // 58
    line - layout::length(layout::delivery_before_region) - layout::length(layout::delivery_after_region);
inline constexpr uint16_t contact = 200;                                // a package field's line
inline constexpr uint32_t unit_price = layout::widest(layout::unit_price_width);  // 99
inline constexpr uint32_t count = layout::widest(layout::count_width);            // 999
inline constexpr uint32_t amount = 65535;                                        // 16 bits
}  // namespace room

// The form's lines that follow from the settings: the payee's name on a
// line of its own when the payment line leaves it too little room, and the
// buyer's contact line when there is one; and so the price list's rows
// that the largest order's one sheet holds.
constexpr bool payee_on_own_line(const Settings& s) {
    uint16_t n = 0;
    while (s.payee_name.text != nullptr && s.payee_name.text[n] != '\0' && n <= room::payee_name) ++n;
    return n > room::payee_on_payment_line;
}
constexpr bool buyer_contact_shown(const Settings& s) {
    return s.buyer_contact.text != nullptr && s.buyer_contact.text[0] != '\0';
}
constexpr uint16_t lines_below_summary(const Settings& s) {
    return static_cast<uint16_t>(layout::below_summary + (payee_on_own_line(s) ? layout::payee_line : 0) +
                                 (buyer_contact_shown(s) ? layout::contact_line : 0));
}
constexpr uint16_t price_rows(const Settings& s) {
    return static_cast<uint16_t>(layout::sheet_lines - layout::above_summary -
                                 layout::summary_but_rows - lines_below_summary(s));
}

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

namespace settings_detail {

// The length of a text, or `past` when it is longer than that.
constexpr uint16_t length_of(const char* s, uint16_t past) {
    if (s == nullptr) return 0;
    uint16_t n = 0;
    while (s[n] != '\0' && n < past) ++n;
    return n;
}

// The room the banner leaves the product, and why: what the version's
// length leaves of the two's, when the version itself fits; else what the
// shortest version leaves, so that the version's own mistake is not the
// product's too.
constexpr bool version_fits(const Settings& s) {
    const uint16_t v = length_of(s.version, room::line);
    return v >= 1 && v <= room::version;
}
constexpr uint16_t product_room(const Settings& s) {
    return version_fits(s) ? static_cast<uint16_t>(room::product_and_version -
                                                   length_of(s.version, room::line))
                           : room::product;
}
constexpr Message banner_beside_version(const Settings& s) {
    const uint16_t v = length_of(s.version, room::line);
    Message m{};
    m.add("the banner's ").add(room::line).add(" columns with a space, ");
    if (version_fits(s)) m.add(".version's ").add(v).add(v == 1 ? " character" : " characters");
    else m.add("the version");
    return m.add(" and ").add(room::banner_words).add(" more");
}
constexpr Message banner_beside_product() {
    Message m{};
    return m.add("the banner's ").add(room::line).add(" columns with .product, a space and ")
        .add(room::banner_words).add(" more");
}
constexpr Message payee() {
    Message m{};
    return m.add("a cheque's payee (up to ").add(room::payee_on_payment_line)
        .add(" on the payment line, longer on a line of its own)");
}
constexpr Message contact_line() {
    Message m{};
    return m.add("a line of the form after a space (0 for none)");
}
constexpr Message delivery_question() {
    Message m{};
    return m.add("the delivery question's ").add(room::line).add(" columns with its ")
        .add(static_cast<uint16_t>(layout::length(layout::delivery_before_region) +
                                   layout::length(layout::delivery_after_region)))
        .add(" more");
}
constexpr Message address_line() {
    Message m{};
    return m.add(room::line).add(" columns after ").add(layout::address_indent).add(" spaces");
}
constexpr Message words(const char* says) {
    Message m{};
    return m.add(says);
}

// The copies negotiable_over may name: up to .max_copies, or up to what
// the summary shows while .max_copies is itself out of its range.
constexpr uint32_t copies_taken(const Settings& s) {
    return s.max_copies.value >= 1 && s.max_copies.value <= room::count ? s.max_copies.value
                                                                         : room::count;
}

// A version names the package and the zip: a digit first, then letters,
// digits, '.', '+' and '~'.
constexpr bool version_formed(const char* v) {
    const uint16_t n = length_of(v, room::line);
    bool formed = n > 0 && v[0] >= '0' && v[0] <= '9';
    for (uint16_t i = 0; i < n; ++i) {
        const char ch = v[i];
        formed = formed && ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                            (ch >= 'a' && ch <= 'z') || ch == '.' || ch == '+' || ch == '~');
    }
    return formed;
}

// Name <address>, as a package's Maintainer field has it.
constexpr bool contact_formed(const char* c) {
    const uint16_t n = length_of(c, room::contact);
    uint16_t open = 0, at = 0;
    for (uint16_t i = 0; i < n; ++i) {
        if (c[i] == '<' && open == 0) open = i;
        if (c[i] == '@' && open != 0 && at == 0) at = i;
    }
    return open >= 2 && c[open - 1] == ' ' && at > open + 1 && c[n - 1] == '>' && at + 2 < n;
}

}  // namespace settings_detail

// The texts: each setting, the fewest and the most characters it may
// have, and what holds it (the words after "fit"). Every text is printable
// ASCII besides.
//   X(setting, fewest, most, holder)
#define QDX_TEXT_LIMITS(X)                                                                        \
    X(product, 1, product_room(s), banner_beside_version(s))                                      \
    X(version, 1, room::version, banner_beside_product())                                         \
    X(contact, 1, room::contact, words("the package's Maintainer field"))                         \
    X(buyer_contact, 0, room::buyer_contact, contact_line())                                      \
    X(payee_name, 1, room::payee_name, payee())                                                   \
    X(payee_street, 1, room::address_line, address_line())                                        \
    X(payee_town, 1, room::address_line, address_line())                                          \
    X(payee_postal, 1, room::address_line, address_line())                                        \
    X(home_region, 1, room::home_region, delivery_question())

// The texts' forms, checked when the text's length and characters pass:
// the setting, whether its text is formed, and the rule it breaks.
//   X(setting, formed, rule)
#define QDX_TEXT_FORMS(X)                                                                         \
    X(version, version_formed,                                                                    \
      "a version starts with a digit and holds only A-Z, a-z, 0-9, '.', '+' and '~' "             \
      "(it names the package and the zip)")                                                       \
    X(contact, contact_formed,                                                                    \
      "a name, a space and an address in <>, as \"Name <orders@example.org>\"")

// The figures: each setting, its lowest and highest value, their unit and
// what holds them.
//   X(setting, lowest, highest, unit, holder)
#define QDX_FIGURE_LIMITS(X)                                                                      \
    X(first_copy_price, 1, room::unit_price, " dollars", "two columns on the summary")            \
    X(max_copies, 1, room::count, " copies", "three columns on the summary")                      \
    X(negotiable_over, 1, copies_taken(s), " copies", "at most .max_copies")                      \
    X(outside_delivery_charge, 1, room::amount, " dollars", "the program's amounts")              \
    X(additional_diskette_price, 1, room::amount, " dollars", "the program's amounts")

// Which setting a finding is about: one for each row of the limits, the
// price list, and the largest order the settings price.
enum class Problem : uint8_t {
    none,
#define QDX_PROBLEM_NAME(setting, ...) setting,
    QDX_TEXT_LIMITS(QDX_PROBLEM_NAME) QDX_FIGURE_LIMITS(QDX_PROBLEM_NAME)
#undef QDX_PROBLEM_NAME
    schedule,
    largest_order,
};

// A mistake found: which setting, the line of seller.hpp it stands on (0
// when the value was not written there) and what it says.
struct Finding {
    Problem problem;
    uint16_t line;
    Message says;
};

// Every mistake found, in the order of their lines.
struct Findings {
#define QDX_ONE_ROW(...) +1
    // Each row once, and the price list's count and each of its rows.
    static constexpr uint16_t room = 0 QDX_TEXT_LIMITS(QDX_ONE_ROW) QDX_FIGURE_LIMITS(QDX_ONE_ROW) +
                                     1 + schedule_capacity + 1;
#undef QDX_ONE_ROW
    Finding at[room];
    uint16_t count;

    constexpr void add(const Finding& f) {
        if (f.problem != Problem::none && count < room) at[count++] = f;
    }
    constexpr bool about(Problem p) const {
        for (uint16_t i = 0; i < count; ++i)
            if (at[i].problem == p) return true;
        return false;
    }
    // A seller reads them as a compiler says them: down the file.
    constexpr void sort_by_line() {
        for (uint16_t i = 1; i < count; ++i)
            for (uint16_t k = i; k > 0 && at[k - 1].line > at[k].line; --k) {
                const Finding earlier = at[k];
                at[k] = at[k - 1];
                at[k - 1] = earlier;
            }
    }
};

namespace settings_detail {

constexpr Finding found(Problem problem, uint16_t line, const char* setting) {
    Finding f{problem, line, {}};
    f.says.add(setting).add(": ");
    return f;
}

// A text's problem: fewer characters than `fewest`, more than `most`
// (`holder` says why that is the limit), or one past printable ASCII.
constexpr Finding check_text(Problem problem, const Words& w, const char* setting, uint16_t fewest,
                             uint16_t most, const Message& holder) {
    // Counted to a line's length, or past the limit where that is longer.
    const uint16_t counted = most > room::line ? most : room::line;
    const uint16_t n = length_of(w.text, counted + 1);
    // Spaces alone show nothing: refused as an empty text is.
    bool blank = n > 0;
    for (uint16_t i = 0; i < n && blank; ++i) blank = w.text[i] == ' ';
    if (n < fewest || n > most || blank) {
        Finding f = found(problem, w.line, setting);
        if (n == 0) f.says.add("empty");
        else if (blank) f.says.add("only spaces");
        else if (n > counted) f.says.add("more than ").add(counted).add(" characters");
        else f.says.add(n).add(" characters");
        f.says.add("; ").add(fewest).add(" to ").add(most).add(" fit ").add(holder.c);
        return f;
    }
    for (uint16_t i = 0; i < n; ++i) {
        if (w.text[i] < ' ' || w.text[i] > '~') {
            Finding f = found(problem, w.line, setting);
            f.says.add("character ").add(i + 1u).add(
                " is not printable ASCII; texts are printable ASCII, from space to '~'");
            return f;
        }
    }
    return Finding{};
}

constexpr Finding check_form(Problem problem, const Words& w, const char* setting,
                             bool (*formed)(const char*), const char* rule) {
    if (formed(w.text)) return Finding{};
    Finding f = found(problem, w.line, setting);
    f.says.add("\"").add(w.text == nullptr ? "" : w.text).add("\"; ").add(rule);
    return f;
}

// A figure out of `low` to `high`, which `holder` explains.
constexpr Finding check_figure(Problem problem, const Figure& v, const char* setting,
                               uint32_t low, uint32_t high, const char* unit, const char* holder) {
    if (v.value >= low && v.value <= high) return Finding{};
    Finding f = found(problem, v.line, setting);
    f.says.add(v.value).add(unit).add("; from ").add(low).add(" to ").add(high).add(unit);
    f.says.add(" fit (").add(holder).add(")");
    return f;
}

// The row a price row follows: the last row found sound, or the first copy
// (row 0) before any.
struct RowBefore {
    uint16_t from;
    uint16_t price;
    uint32_t row;
};

constexpr Finding row_found(const PriceRow& row, size_t index) {
    Finding f{Problem::schedule, row.line, {}};
    f.says.add(".schedule, row ").add(static_cast<uint32_t>(index + 1)).add(" {")
        .add(row.from).add(", ").add(row.price).add("}: ");
    return f;
}

// A row's first problem: the first row not from copy 2, a row not after the
// one before, a price past the summary's two columns or above the one
// before.
constexpr Finding check_row(const PriceRow& row, size_t index, const RowBefore& before) {
    Finding f = row_found(row, index);
    if (index == 0 && row.from != 2) {
        f.says.add("from copy ").add(row.from)
            .add("; the first row is from copy 2, the copy after the first");
    } else if (index > 0 && row.from <= before.from) {
        f.says.add("from copy ").add(row.from).add(", not after row ").add(before.row)
            .add("'s copy ").add(before.from)
            .add("; each row is from a later copy than the row before");
    } else if (row.price < 1 || row.price > room::unit_price) {
        f.says.add(row.price).add(" dollars each; from 1 to ").add(room::unit_price)
            .add(" dollars fit (two columns on the summary)");
    } else if (row.price > before.price) {
        f.says.dollars(row.price).add(" each, above ");
        if (before.row == 0) f.says.add("the first copy's ");
        else f.says.add("row ").add(before.row).add("'s ");
        f.says.dollars(before.price).add("; a row's price is at most the one before it");
    } else {
        return Finding{};
    }
    return f;
}

// The price list: from copy 2, each row from a later copy than the one
// before and at no higher a price, as many rows as the sheet holds. A row
// refused is passed over, so that the rows after it are held to the last
// sound one, and each mistake is said once.
constexpr void check_schedule(const Settings& s, Findings& findings) {
    const size_t given = rows_given(s);
    const uint16_t most = price_rows(s);
    if (given > most) {
        Finding f = row_found(s.schedule[most], most);
        f.says.add(static_cast<uint32_t>(given)).add(" rows; at most ").add(most)
            .add(" fit: the largest order's form, a line a row, fills its one sheet of ")
            .add(layout::sheet_lines).add(" lines with ").add(most);
        if (payee_on_own_line(s) && buyer_contact_shown(s))
            f.says.add(", .payee_name on a line of its own and .buyer_contact's line");
        else if (payee_on_own_line(s))
            f.says.add(", .payee_name on a line of its own");
        else if (buyer_contact_shown(s))
            f.says.add(", .buyer_contact's line");
        findings.add(f);
    }
    if (given == 0 && s.max_copies.value > 1) {
        Finding f = found(Problem::schedule, s.max_copies.line, ".schedule");
        f.says.add("no rows; the copies after the first of an order of up to ")
            .add(s.max_copies.value).add(" need a row from copy 2");
        findings.add(f);
    }
    // A first copy's price refused bounds no row's.
    const uint16_t first_price = findings.about(Problem::first_copy_price)
                                     ? static_cast<uint16_t>(room::unit_price)
                                     : static_cast<uint16_t>(s.first_copy_price.value);
    RowBefore before{1, first_price, 0};
    for (size_t i = 0; i < given; ++i) {
        const Finding f = check_row(s.schedule[i], i, before);
        if (f.problem == Problem::none)
            before = RowBefore{s.schedule[i].from, s.schedule[i].price,
                               static_cast<uint32_t>(i + 1)};
        findings.add(f);
    }
}

// The largest order within the program's amounts; priced only from
// settings found sound, so that a mistake above is not said again here.
// Said at the charge that tipped it, when one charge alone did (the order
// would fit with that charge at 1 dollar and the other as it is), else at
// .max_copies; with the parts that make it up.
constexpr Finding check_largest_order(const Settings& s, const Findings& findings) {
    const Problem priced_from[] = {Problem::first_copy_price, Problem::max_copies,
                                   Problem::schedule, Problem::outside_delivery_charge,
                                   Problem::additional_diskette_price};
    for (Problem p : priced_from)
        if (findings.about(p)) return Finding{};
    const LargestOrder order = largest_order(s);
    if (order.total <= room::amount) return Finding{};
    const uint32_t extra = s.max_copies.value - 1u;
    const uint32_t charge = s.outside_delivery_charge.value;
    const bool fits_but_diskettes = order.copies_amount + charge + extra <= room::amount;
    const bool fits_but_delivery = order.copies_amount + 1u + order.diskettes_amount <= room::amount;
    Finding f{};
    if (fits_but_diskettes && !fits_but_delivery)
        f = found(Problem::largest_order, s.additional_diskette_price.line,
                  ".additional_diskette_price");
    else if (fits_but_delivery && !fits_but_diskettes)
        f = found(Problem::largest_order, s.outside_delivery_charge.line,
                  ".outside_delivery_charge");
    else
        f = found(Problem::largest_order, s.max_copies.line, ".max_copies");
    f.says.add("the largest order comes to ").dollars(order.total).add(": ")
        .add(s.max_copies.value).add(s.max_copies.value == 1 ? " copy for " : " copies for ")
        .dollars(order.copies_amount).add(", ").add(extra)
        .add(extra == 1 ? " more diskette for " : " more diskettes for ")
        .dollars(order.diskettes_amount).add(" and delivery outside ")
        .add(s.home_region.text == nullptr ? "" : s.home_region.text).add(" for ")
        .dollars(charge).add("; at most ").dollars(room::amount).add(" fits");
    return f;
}

}  // namespace settings_detail

// Every value of `s` that cannot work, each said once, down the file.
constexpr Findings every_problem(const Settings& s) {
    using namespace settings_detail;
    Findings findings{};
#define QDX_CHECK_TEXT(setting, fewest, most, holder) \
    findings.add(check_text(Problem::setting, s.setting, "." #setting, fewest, most, holder));
    QDX_TEXT_LIMITS(QDX_CHECK_TEXT)
#undef QDX_CHECK_TEXT
#define QDX_CHECK_FORM(setting, formed, rule)                                                \
    if (!findings.about(Problem::setting))                                                   \
        findings.add(check_form(Problem::setting, s.setting, "." #setting, formed, rule));
    QDX_TEXT_FORMS(QDX_CHECK_FORM)
#undef QDX_CHECK_FORM
#define QDX_CHECK_FIGURE(setting, lowest, highest, unit, holder)                              \
    findings.add(                                                                            \
        check_figure(Problem::setting, s.setting, "." #setting, lowest, highest, unit, holder));
    QDX_FIGURE_LIMITS(QDX_CHECK_FIGURE)
#undef QDX_CHECK_FIGURE
    check_schedule(s, findings);
    findings.add(check_largest_order(s, findings));
    findings.sort_by_line();
    return findings;
}

// The first mistake down the file, or one of Problem::none.
constexpr Finding first_problem(const Settings& s) {
    const Findings findings = every_problem(s);
    return findings.count > 0 ? findings.at[0] : Finding{};
}

// Whether the settings can work: what the program is built from.
constexpr bool sound(const Settings& s) { return every_problem(s).count == 0; }

}  // namespace qdx
