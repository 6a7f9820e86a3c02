// The one read-only text pool and its named slices.
//
// Every byte the program writes is a counted slice of this pool or of the
// digit image. Pieces are shared wherever lines have them in common: one
// run of spaces, one run of underscores, one rule of dashes, one telephone
// field, shared label tails. The pool is put together when the program is
// built, from fixed texts and from the seller's settings (seller.hpp), so
// every price, limit and name it shows is the one set there.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "seller.hpp"
#include "text/layout.hpp"
#include "text/text.hpp"

namespace qdx {

// Settings that cannot work stop the build here. The configure step has
// said which, once, at its line of seller.hpp (cmake/seller_facts.cpp,
// which reads the pool whatever the settings, and says what is wrong
// itself); a file compiled without it stops with this.
inline constexpr Finding seller_problem = first_problem(seller);
#ifndef QDX_SELLER_FACTS
static_assert(seller_problem.problem == Problem::none,
              "seller.hpp: a setting cannot work; configure the build (cmake -S . -B build) to "
              "see which, at its line, and why");
#endif

namespace text {

// The pool's parts, in the order they stand in it. The order is deliberate
// where slices must be adjacent: the run of 37 spaces is followed by
// "Total:   $" so the total line starts with one 38-byte slice, and
// "Total:   $" ends in the "otal:   $" that "Subt" uses.
enum class Part : uint8_t {
    total_run,  // 37 spaces and "Total:   $"
    subt,
    taxes_included,
    first_copy,
    first_copy_dots,
    copies_at,
    each,
    copies_dots,
    rule,
    first_diskette,
    free_of_charge,
    first_diskette_charge,
    additional,
    plural,
    banner,
    price_notice,
    copies_prompt,
    diskettes_prompt,
    delivery_prompt,
    print_prompt,
    input_failure,
    crlf,
    page_end,
    form_title,
    name_label,
    company_label,
    address_label,
    street_label,
    town_label,
    postal_label,
    department_label,
    telephone_field,
    telephone,
    home,
    business,
    fax_label,
    media_label,
    disk_525,
    disk_35,
    special_label,
    comments_label,
    underline,
    payment,
    payee_name,
    mail_to,
    payee_street,
    payee_town,
    payee_postal,
    thank_you,
    count
};

namespace pool_detail {

// One part's text while the pool is put together. Settings that do not
// fit are refused above; here they are only cut short, and an empty one
// stands as a space, so that nothing else fails to compile after the
// message.
struct Line {
    static constexpr uint16_t room = 96;
    char c[room];
    uint16_t length;

    constexpr Line& add(const char* s) {
        for (; *s != '\0' && length < room; ++s) c[length++] = *s;
        return *this;
    }
    constexpr Line& add_setting(const char* s) {
        const uint16_t before = length;
        add(s);
        return length == before ? add(' ', 1) : *this;
    }
    constexpr Line& add(char ch, uint16_t times) {
        for (; times > 0 && length < room; --times) c[length++] = ch;
        return *this;
    }
    // `value` right-aligned with spaces in `width` columns, or with width
    // 0 as its significant digits.
    constexpr Line& add_number(uint32_t value, uint16_t width) {
        char digits[10];
        uint16_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < 10);
        if (width > n) add(' ', static_cast<uint16_t>(width - n));
        while (n > 0) add(digits[--n], 1);
        return *this;
    }
};

// The widths of the summary's price fields: an amount's is as wide as
// the largest order's total needs (four columns at least).
inline constexpr uint16_t unit_price_width = layout::unit_price_width;
inline constexpr uint16_t amount_width = qdx::amount_width(seller);

consteval Line part_text(Part part) {
    Line l{};
    const Settings& s = seller;
    switch (part) {
    case Part::total_run: return l.add(' ', 37).add("Total:   $");
    case Part::subt: return l.add("Subt");
    case Part::taxes_included: return l.add(".00 (taxes included)");
    // Its last two characters are also the first copy's amount, in the
    // amount field's last two columns: a price below 10 stands as " 5";
    // the dots end in the columns before them.
    case Part::first_copy:
        return l.add("1 copy   @ $").add_number(s.first_copy_price, unit_price_width);
    case Part::first_copy_dots:
        return l.add(" ...............   $").add(' ', static_cast<uint16_t>(amount_width - unit_price_width));
    case Part::copies_at: return l.add(" copies @ $");
    case Part::each: return l.add(" each");
    case Part::copies_dots: return l.add(" ..........   $");
    // Under every amount's ".00", however wide the amounts.
    case Part::rule: return l.add(' ', 1).add('-', static_cast<uint16_t>(39 + amount_width));
    case Part::first_diskette: return l.add("First diskette:   $");
    // Right-aligned in the amount's field, as the amounts are.
    case Part::free_of_charge:
        return l.add(' ', static_cast<uint16_t>(amount_width - 4)).add("FREE");
    case Part::first_diskette_charge:
        return l.add_number(s.outside_delivery_charge, amount_width).add(".00");
    case Part::additional: return l.add(" additional");
    case Part::plural: return l.add("(s)");
    case Part::banner:
        return l.add_setting(s.product).add(" ").add_setting(s.version).add(layout::banner_after_version);
    case Part::price_notice:
        return l.add("Over ").add_number(s.negotiable_over, 0).add(" copies price is negotiable");
    case Part::copies_prompt:
        return l.add("Enter number of copies you want to order (1-")
            .add_number(s.max_copies, 0)
            .add(") : ");
    case Part::diskettes_prompt: return l.add("Enter number of diskettes (1-");
    case Part::delivery_prompt: return l.add("Deliver to Canada or U.S.A? (Y/N) : ");
    case Part::print_prompt: return l.add("Print Order Form? (Y/N) : ");
    case Part::input_failure: return l.add("Cannot read from standard input. Program aborted.");
    case Part::crlf: return l.add("\r\n");
    case Part::page_end: return l.add("\r\f");
    case Part::form_title: return l.add_setting(s.product).add(" REGISTRATION/ORDER FORM");
    case Part::name_label: return l.add(" Name:");
    case Part::company_label: return l.add(" Company:");
    case Part::address_label: return l.add(" Address:");
    case Part::street_label: return l.add(" Street ");
    case Part::town_label: return l.add("City/Town , Province/State/Country");
    case Part::postal_label: return l.add("Postal/ZIP Code");
    case Part::department_label: return l.add("Department");
    case Part::telephone_field: return l.add("(___)").add('_', 15);
    case Part::telephone: return l.add("Telephone");
    case Part::home: return l.add(" (home)");
    case Part::business: return l.add(" (business)");
    case Part::fax_label: return l.add("Fax number");
    case Part::media_label: return l.add(" Media Required:");
    case Part::disk_525: return l.add("5.25\" disk");
    case Part::disk_35: return l.add("3.5\" disk");
    case Part::special_label: return l.add(" Special Requirements:");
    case Part::comments_label: return l.add(" Comments and/or Suggestions:");
    case Part::underline: return l.add(' ', 1).add('_', 78);
    case Part::payment: return l.add(layout::payment_before_payee);
    case Part::payee_name: return l.add_setting(s.payee_name);
    case Part::mail_to: return l.add(layout::payment_after_payee);
    case Part::payee_street: return l.add_setting(s.payee_street);
    case Part::payee_town: return l.add_setting(s.payee_town);
    case Part::payee_postal: return l.add_setting(s.payee_postal);
    case Part::thank_you: return l.add(" Thank you for ordering ").add_setting(s.product).add(".");
    case Part::count: break;
    }
    return l;
}

inline constexpr size_t part_count = static_cast<size_t>(Part::count);

// Where each part starts; the last entry is the pool's size.
struct Offsets {
    uint16_t at[part_count + 1];
};

consteval Offsets lay_out() {
    Offsets o{};
    for (size_t i = 0; i < part_count; ++i)
        o.at[i + 1] = static_cast<uint16_t>(o.at[i] + part_text(static_cast<Part>(i)).length);
    return o;
}

inline constexpr Offsets offsets = lay_out();

template <size_t N>
struct Chars {
    char c[N];
};

consteval Chars<offsets.at[part_count]> fill() {
    Chars<offsets.at[part_count]> pool{};
    for (size_t i = 0; i < part_count; ++i) {
        const Line l = part_text(static_cast<Part>(i));
        for (uint16_t k = 0; k < l.length; ++k) pool.c[offsets.at[i] + k] = l.c[k];
    }
    return pool;
}

// No terminator: nothing reads the pool but by counted slices.
inline constexpr Chars<offsets.at[part_count]> chars = fill();

}  // namespace pool_detail

inline constexpr const char* pool = pool_detail::chars.c;
inline constexpr uint16_t pool_size = pool_detail::offsets.at[pool_detail::part_count];

// Called only for a slice longer than what it is cut from; not being
// constexpr, it turns that mistake into a compile error.
void slice_past_its_text();

// The part's text in the pool.
consteval Text piece(Part part) {
    const size_t i = static_cast<size_t>(part);
    return Text{pool + pool_detail::offsets.at[i],
                static_cast<uint16_t>(pool_detail::offsets.at[i + 1] - pool_detail::offsets.at[i])};
}

consteval Text head(Text t, uint16_t n) {
    if (n > t.length) slice_past_its_text();
    return Text{t.data, n};
}
consteval Text tail(Text t, uint16_t n) {
    if (n > t.length) slice_past_its_text();
    return Text{t.data + (t.length - n), n};
}
// The `n` characters of `t` from `at` on.
consteval Text middle(Text t, uint16_t at, uint16_t n) {
    if (at > t.length || n > t.length - at) slice_past_its_text();
    return Text{t.data + at, n};
}

// Fills and shared runs. `spaces` is the 37-space run; callers take its
// first n bytes (n <= 37).
inline constexpr Text total_line_start = head(piece(Part::total_run), 38);
inline constexpr Text spaces = head(total_line_start, 37);
inline constexpr Text underline = piece(Part::underline);
inline constexpr Text underscores = tail(underline, 78);
inline constexpr Text rule = piece(Part::rule);
inline constexpr Text crlf = piece(Part::crlf);

consteval Text blanks(uint16_t n) { return head(spaces, n); }
consteval Text underscores_n(uint16_t n) { return head(underscores, n); }
inline constexpr Text page_end = piece(Part::page_end);

// Start-up, questions and the one message.
inline constexpr Text banner = piece(Part::banner);
inline constexpr Text price_notice = piece(Part::price_notice);
inline constexpr Text copies_prompt = piece(Part::copies_prompt);
inline constexpr Text diskettes_prompt = piece(Part::diskettes_prompt);
inline constexpr Text prompt_close = tail(copies_prompt, 4);  // ") : "
inline constexpr Text delivery_prompt = piece(Part::delivery_prompt);
inline constexpr Text print_prompt = piece(Part::print_prompt);
inline constexpr Text input_failure = piece(Part::input_failure);

// Summary pieces.
inline constexpr Text first_copy = piece(Part::first_copy);
inline constexpr Text first_copy_amount = tail(first_copy, 2);  // the price, width 2
inline constexpr Text first_copy_dots = piece(Part::first_copy_dots);
inline constexpr Text copies_at = piece(Part::copies_at);
inline constexpr Text each = piece(Part::each);
inline constexpr Text copies_dots = piece(Part::copies_dots);
inline constexpr Text taxes_included = piece(Part::taxes_included);
inline constexpr Text cents = head(taxes_included, 3);  // ".00"
inline constexpr Text subt = piece(Part::subt);
inline constexpr Text otal = tail(piece(Part::total_run), 9);  // "otal:   $"
inline constexpr Text first = head(piece(Part::first_diskette), 5);  // "First"
inline constexpr Text diskette = middle(piece(Part::first_diskette), 5, 9);  // " diskette"
inline constexpr Text label_end = tail(piece(Part::first_diskette), 5);  // ":   $"
inline constexpr Text free_of_charge = piece(Part::free_of_charge);
inline constexpr Text first_diskette_charge = piece(Part::first_diskette_charge);
inline constexpr Text additional = piece(Part::additional);
inline constexpr Text plural = piece(Part::plural);

// Order form pieces.
inline constexpr Text form_title = piece(Part::form_title);
inline constexpr Text name_label = piece(Part::name_label);
inline constexpr Text company_label = piece(Part::company_label);
inline constexpr Text address_label = piece(Part::address_label);
inline constexpr Text street_label = piece(Part::street_label);
inline constexpr Text town_label = piece(Part::town_label);
inline constexpr Text postal_label = piece(Part::postal_label);
inline constexpr Text department_label = piece(Part::department_label);
inline constexpr Text telephone_field = piece(Part::telephone_field);
inline constexpr Text telephone = piece(Part::telephone);
inline constexpr Text home = piece(Part::home);
inline constexpr Text business = piece(Part::business);
inline constexpr Text fax_label = piece(Part::fax_label);
inline constexpr Text media_label = piece(Part::media_label);
inline constexpr Text disk_525 = piece(Part::disk_525);
inline constexpr Text disk_35 = piece(Part::disk_35);
inline constexpr Text special_label = piece(Part::special_label);
inline constexpr Text comments_label = piece(Part::comments_label);
inline constexpr Text payment = piece(Part::payment);
inline constexpr Text payee_name = piece(Part::payee_name);
inline constexpr Text mail_to = piece(Part::mail_to);
inline constexpr Text payee_street = piece(Part::payee_street);
inline constexpr Text payee_town = piece(Part::payee_town);
inline constexpr Text payee_postal = piece(Part::payee_postal);
inline constexpr Text thank_you = piece(Part::thank_you);

// The form's width, and the spaces before its title that centre it there.
inline constexpr uint16_t form_width = layout::line;
inline constexpr uint16_t title_margin =
    form_title.length + 2 <= form_width ? (form_width - form_title.length) / 2 : 1;

}  // namespace text
}  // namespace qdx
