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
#include "settings/checks.hpp"
#include "settings/layout.hpp"
#include "text/text.hpp"

namespace qdx {

// Settings that cannot work stop the build here. The configure step has
// said which, each once at its line of seller.hpp (cmake/seller_facts.cpp,
// which reads the pool whatever the settings, and says what is wrong
// itself); a file compiled without it stops with this.
#ifndef QDX_SELLER_FACTS
static_assert(sound(seller),
              "seller.hpp: a setting cannot work; configure the build (cmake -S . -B build) to "
              "see which, at its line, and why");
#endif

namespace text {

// The pool's parts, one a row, in the order they stand in it: each part's
// name (the text of that name below is the whole part) and how it is made,
// from fixed words, runs of one character, and the seller's settings. The
// order is deliberate where slices must be adjacent: the run of 37 spaces
// is followed by "Total:   $" so the total line starts with one 38-byte
// slice (spaces_then_total). The pieces lines share are declared after it, by their words.
//   first_copy: its last two characters are also the first copy's amount,
//     in the amount field's last two columns (a price below 10 stands as
//     " 5"); the dots after it end in the columns before them.
//   free_of_charge: right-aligned in the amount's field, as the amounts are.
//   rule: under every amount's ".00", however wide the amounts.
//   buyer_contact: empty when the seller gives none, and the form then has
//     no line for it.
#define QDX_POOL_PARTS(X) \
    X(spaces_then_total, l.add(' ', 37).add("Total:   $")) \
    X(subtotal_head, l.add("Subt")) \
    X(taxes_included, l.add(".00 (taxes included)")) \
    X(first_copy, l.add("1 copy   @ $").add_number(s.first_copy_price, unit_price_width)) \
    X(first_copy_dots, l.add(" ...............   $").add(' ', static_cast<uint16_t>(amount_width - unit_price_width))) \
    X(copies_at, l.add(" copies @ $")) \
    X(each, l.add(" each")) \
    X(copies_dots, l.add(" ..........   $")) \
    X(rule, l.add(' ', 1).add('-', static_cast<uint16_t>(39 + amount_width))) \
    X(first_diskette, l.add("First diskette:   $")) \
    X(free_of_charge, l.add(' ', static_cast<uint16_t>(amount_width - 4)).add("FREE")) \
    X(first_diskette_charge, l.add_number(s.outside_delivery_charge, amount_width).add(".00")) \
    X(additional, l.add(" additional")) \
    X(plural, l.add("(s)")) \
    X(banner, l.add_setting(s.product).add(" ").add_setting(s.version).add(layout::banner_after_version)) \
    X(price_notice, l.add("Over ").add_number(s.negotiable_over, 0).add(" copies price is negotiable")) \
    X(copies_prompt, l.add("Enter number of copies you want to order (1-").add_number(s.max_copies, 0).add(") : ")) \
    X(diskettes_prompt, l.add("Enter number of diskettes (1-")) \
    X(delivery_prompt, l.add(layout::delivery_before_region).add_setting(s.home_region).add(layout::delivery_after_region)) \
    X(print_prompt, l.add("Print Order Form? (Y/N) : ")) \
    X(input_failure, l.add("Cannot read from standard input. Program aborted.")) \
    X(crlf, l.add("\r\n")) \
    X(page_end, l.add("\r\f")) \
    X(form_title, l.add_setting(s.product).add(" REGISTRATION/ORDER FORM")) \
    X(name_label, l.add(" Name:")) \
    X(company_label, l.add(" Company:")) \
    X(address_label, l.add(" Address:")) \
    X(street_label, l.add(" Street ")) \
    X(town_label, l.add("City/Town , Province/State/Country")) \
    X(postal_label, l.add("Postal/ZIP Code")) \
    X(department_label, l.add("Department")) \
    X(telephone_field, l.add("(___)").add('_', 15)) \
    X(telephone, l.add("Telephone")) \
    X(home, l.add(" (home)")) \
    X(business, l.add(" (business)")) \
    X(fax_label, l.add("Fax number")) \
    X(media_label, l.add(" Media Required:")) \
    X(disk_525, l.add("5.25\" disk")) \
    X(disk_35, l.add("3.5\" disk")) \
    X(special_label, l.add(" Special Requirements:")) \
    X(comments_label, l.add(" Comments and/or Suggestions:")) \
    X(underline, l.add(' ', 1).add('_', 78)) \
    X(payment, l.add(layout::payment_before_payee)) \
    X(payee_name, l.add_setting(s.payee_name)) \
    X(mail_to, l.add(layout::payment_after_payee)) \
    X(payee_street, l.add_setting(s.payee_street)) \
    X(payee_town, l.add_setting(s.payee_town)) \
    X(payee_postal, l.add_setting(s.payee_postal)) \
    X(buyer_contact, l.add(s.buyer_contact)) \
    X(thank_you, l.add(" Thank you for ordering ").add_setting(s.product).add("."))

enum class Part : uint8_t {
#define QDX_PART_NAME(name, made) name,
    QDX_POOL_PARTS(QDX_PART_NAME)
#undef QDX_PART_NAME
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
#define QDX_PART_TEXT(name, made) \
    case Part::name: return made;
        QDX_POOL_PARTS(QDX_PART_TEXT)
#undef QDX_PART_TEXT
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

// Every part by its name: the whole part's text.
#define QDX_PART_CONSTANT(name, made) inline constexpr Text name = piece(Part::name);
QDX_POOL_PARTS(QDX_PART_CONSTANT)
#undef QDX_PART_CONSTANT

// The pieces that lines share, cut from a part of the pool: each one's
// name, the part, where it stands there and its words, made as a part's
// are. Where: at_head or at_tail of the part, after(x) right after the
// shared piece x, ending_after(x) after x and to the part's end. Each is
// checked when the program is built: a part reworded so that a shared
// piece's words no longer stand where they are declared does not build,
// and the message names both. So a rewording changes every line that
// shares the piece alike, or it is refused.
//   X(name, part, where, made)
#define QDX_SHARED_PIECES(X) \
    X(spaces, spaces_then_total, at_head, l.add(' ', 37)) \
    X(total_line_start, spaces_then_total, at_head, l.add(' ', 37).add("T")) \
    X(total_label_tail, spaces_then_total, ending_after(total_line_start), l.add("otal:   $")) \
    X(underscore_run, underline, at_tail, l.add('_', 78)) \
    X(prompt_close, copies_prompt, at_tail, l.add(") : ")) \
    X(first_copy_amount, first_copy, at_tail, l.add_number(s.first_copy_price, unit_price_width)) \
    X(cents, taxes_included, at_head, l.add(".00")) \
    X(first_word, first_diskette, at_head, l.add("First")) \
    X(diskette, first_diskette, after(first_word), l.add(" diskette")) \
    X(label_end, first_diskette, ending_after(diskette), l.add(":   $")) \
    X(short_telephone_field, telephone_field, at_head, l.add("(___)").add('_', 13))

namespace pool_detail {

enum class Shared : uint8_t {
#define QDX_SHARED_NAME(name, part, where, made) name,
    QDX_SHARED_PIECES(QDX_SHARED_NAME)
#undef QDX_SHARED_NAME
};

struct Where {
    enum Kind : uint8_t { head, tail, right_after, to_end_after } kind;
    Shared after;
};
inline constexpr Where at_head{Where::head, {}};
inline constexpr Where at_tail{Where::tail, {}};
consteval Where after(Shared piece) { return Where{Where::right_after, piece}; }
consteval Where ending_after(Shared piece) { return Where{Where::to_end_after, piece}; }

consteval Line shared_words(Shared which) {
    Line l{};
    const Settings& s = seller;
    switch (which) {
#define QDX_SHARED_WORDS(name, part, where, made) \
    case Shared::name: return made;
        QDX_SHARED_PIECES(QDX_SHARED_WORDS)
#undef QDX_SHARED_WORDS
    }
    return l;
}

consteval Part shared_part(Shared which) {
    switch (which) {
#define QDX_SHARED_PART(name, part, where, made) \
    case Shared::name: return Part::part;
        QDX_SHARED_PIECES(QDX_SHARED_PART)
#undef QDX_SHARED_PART
    }
    return Part::count;
}

consteval Where shared_where(Shared which) {
    using enum Shared;
    switch (which) {
#define QDX_SHARED_WHERE(name, part, where, made) \
    case Shared::name: return where;
        QDX_SHARED_PIECES(QDX_SHARED_WHERE)
#undef QDX_SHARED_WHERE
    }
    return at_head;
}

// Where a shared piece starts in its part, as declared.
consteval uint16_t shared_offset(Shared which) {
    const Where where = shared_where(which);
    const uint16_t n = shared_words(which).length;
    const uint16_t part_length = part_text(shared_part(which)).length;
    switch (where.kind) {
    case Where::head: return 0;
    case Where::tail: return n <= part_length ? static_cast<uint16_t>(part_length - n) : 0;
    case Where::right_after:
    case Where::to_end_after: break;
    }
    return static_cast<uint16_t>(shared_offset(where.after) + shared_words(where.after).length);
}

// Whether a shared piece's words stand in its part where it is declared.
consteval bool shared_holds(Shared which) {
    const Where where = shared_where(which);
    const Line words = shared_words(which);
    const Line part = part_text(shared_part(which));
    const uint16_t at = shared_offset(which);
    if (at + words.length > part.length) return false;
    if (where.kind == Where::to_end_after && at + words.length != part.length) return false;
    if ((where.kind == Where::right_after || where.kind == Where::to_end_after) &&
        shared_part(where.after) != shared_part(which))
        return false;
    for (uint16_t i = 0; i < words.length; ++i)
        if (part.c[at + i] != words.c[i]) return false;
    return true;
}

// The shared piece's slice of the pool; cut short where it does not hold,
// so that only its check's message stops the build.
consteval Text shared_slice(Shared which) {
    const Text part = piece(shared_part(which));
    const uint16_t at = shared_offset(which) < part.length ? shared_offset(which) : 0;
    const uint16_t n = shared_words(which).length;
    return Text{part.data + at, static_cast<uint16_t>(n <= part.length - at ? n : part.length - at)};
}

}  // namespace pool_detail

#define QDX_SHARED_CONSTANT(name, part, where, made)                                         \
    static_assert(pool_detail::shared_holds(pool_detail::Shared::name),                   \
                  "text/pool.hpp: the shared piece `" #name "` (" #made ") no longer stands " \
                  "where it is declared in the part `" #part "` (" #where "): reword both "   \
                  "alike");                                                                  \
    inline constexpr Text name = pool_detail::shared_slice(pool_detail::Shared::name);
QDX_SHARED_PIECES(QDX_SHARED_CONSTANT)
#undef QDX_SHARED_CONSTANT

// Runs cut by their length: the first n of the 37 spaces, of the 78
// underscores.
consteval Text blanks(uint16_t n) { return head(spaces, n); }
consteval Text underscores(uint16_t n) { return head(underscore_run, n); }

// The form's width, and the spaces before its title that centre it there.
inline constexpr uint16_t form_width = layout::line;
inline constexpr uint16_t title_margin =
    form_title.length + 2 <= form_width ? (form_width - form_title.length) / 2 : 1;

}  // namespace text
}  // namespace qdx
