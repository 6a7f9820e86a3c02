// The one read-only text pool and its named slices.
//
// Every byte the program writes is a counted slice of this pool or of the
// digit image. Pieces are shared wherever lines have them in common: one
// run of spaces, one run of underscores, one rule of dashes, one telephone
// field, shared label tails. A slice is located in the pool at compile
// time, so a slice that is not in the pool does not compile.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "text/text.hpp"

namespace qdx {

namespace text {

// The seller's name and postal address.
#include "payee.inc"

// The layout below is deliberate where slices must be adjacent: the run of
// 37 spaces is followed by "Total:   $" so the total line starts with one
// 38-byte slice, and "Total:   $" ends in the "otal:   $" that "Subt" uses.
inline constexpr char pool[] =
    "                                     Total:   $"
    "Subt"
    ".00 (taxes included)"
    "1 copy   @ $28"
    " ...............   $  "
    " copies @ $"
    " each"
    " ..........   $"
    " -------------------------------------------"
    "First diskette:   $"
    "FREE"
    "   8.00"
    " additional"
    "(s)"
    "QDX 1.1 Order processing program"
    "Over 200 copies price is negotiable"
    "Enter number of copies you want to order (1-999) : "
    "Enter number of diskettes (1-"
    "Deliver to Canada or U.S.A? (Y/N) : "
    "Print Order Form? (Y/N) : "
    "Cannot read from standard input. Program aborted."
    "\r\n"
    "\r\f"
    "QDX REGISTRATION/ORDER FORM"
    " Name:"
    " Company:"
    " Address:"
    " Street "
    "City/Town , Province/State/Country"
    "Postal/ZIP Code"
    "Department"
    "(___)_______________"
    "Telephone"
    " (home)"
    " (business)"
    "Fax number"
    " Media Required:"
    "5.25\" disk"
    "3.5\" disk"
    " Special Requirements:"
    " Comments and/or Suggestions:"
    " ______________________________________________________________________________"
    " Please attach Check or Money order payable to "
    QDX_PAYEE_NAME
    " and mail to:"
    QDX_PAYEE_STREET
    QDX_PAYEE_TOWN
    QDX_PAYEE_POSTAL
    " Thank you for ordering QDX.";

inline constexpr uint16_t pool_size = sizeof(pool) - 1;

// Called only when a slice is missing from the pool; not being constexpr,
// it turns that mistake into a compile error.
void slice_not_in_pool();

// The first place `s` stands in the pool.
template <size_t N>
consteval Text piece(const char (&s)[N]) {
    constexpr size_t length = N - 1;
    for (size_t at = 0; at + length <= pool_size; ++at) {
        size_t i = 0;
        while (i < length && pool[at + i] == s[i]) ++i;
        if (i == length) return Text{pool + at, static_cast<uint16_t>(length)};
    }
    slice_not_in_pool();
    return Text{pool, 0};
}

consteval Text head(Text t, uint16_t n) { return Text{t.data, n}; }
consteval Text tail(Text t, uint16_t n) {
    return Text{t.data + (t.length - n), n};
}

// Fills and shared runs. `spaces` is the 37-space run; callers take its
// first n bytes (n <= 37).
inline constexpr Text total_line_start =
    head(piece("                                     Total:   $"), 38);
inline constexpr Text spaces = head(total_line_start, 37);
inline constexpr Text underline = piece(
    " ______________________________________________________________________________");
inline constexpr Text underscores = tail(underline, 78);
inline constexpr Text rule = piece(" -------------------------------------------");
inline constexpr Text crlf = piece("\r\n");

consteval Text blanks(uint16_t n) { return head(spaces, n); }
consteval Text underscores_n(uint16_t n) { return head(underscores, n); }
inline constexpr Text page_end = piece("\r\f");

// Start-up, questions and the one message.
inline constexpr Text banner = piece("QDX 1.1 Order processing program");
inline constexpr Text price_notice = piece("Over 200 copies price is negotiable");
inline constexpr Text copies_prompt =
    piece("Enter number of copies you want to order (1-999) : ");
inline constexpr Text diskettes_prompt = piece("Enter number of diskettes (1-");
inline constexpr Text prompt_close = tail(copies_prompt, 4);  // ") : "
inline constexpr Text delivery_prompt = piece("Deliver to Canada or U.S.A? (Y/N) : ");
inline constexpr Text print_prompt = piece("Print Order Form? (Y/N) : ");
inline constexpr Text input_failure =
    piece("Cannot read from standard input. Program aborted.");

// Summary pieces.
inline constexpr Text first_copy = piece("1 copy   @ $28");
inline constexpr Text first_copy_amount = tail(first_copy, 2);  // "28"
inline constexpr Text first_copy_dots = piece(" ...............   $  ");
inline constexpr Text copies_at = piece(" copies @ $");
inline constexpr Text each = piece(" each");
inline constexpr Text copies_dots = piece(" ..........   $");
inline constexpr Text taxes_included = piece(".00 (taxes included)");
inline constexpr Text cents = head(taxes_included, 3);  // ".00"
inline constexpr Text subt = piece("Subt");
inline constexpr Text otal = tail(piece("Total:   $"), 9);  // "otal:   $"
inline constexpr Text first = piece("First");
inline constexpr Text diskette = piece(" diskette");
inline constexpr Text label_end = piece(":   $");
inline constexpr Text free_of_charge = piece("FREE");
inline constexpr Text first_diskette_charge = piece("   8.00");
inline constexpr Text additional = piece(" additional");
inline constexpr Text plural = piece("(s)");

// Order form pieces.
inline constexpr Text form_title = piece("QDX REGISTRATION/ORDER FORM");
inline constexpr Text name_label = piece(" Name:");
inline constexpr Text company_label = piece(" Company:");
inline constexpr Text address_label = piece(" Address:");
inline constexpr Text street_label = piece(" Street ");
inline constexpr Text town_label = piece("City/Town , Province/State/Country");
inline constexpr Text postal_label = piece("Postal/ZIP Code");
inline constexpr Text department_label = piece("Department");
inline constexpr Text telephone_field = piece("(___)_______________");
inline constexpr Text telephone = piece("Telephone");
inline constexpr Text home = piece(" (home)");
inline constexpr Text business = piece(" (business)");
inline constexpr Text fax_label = piece("Fax number");
inline constexpr Text media_label = piece(" Media Required:");
inline constexpr Text disk_525 = piece("5.25\" disk");
inline constexpr Text disk_35 = piece("3.5\" disk");
inline constexpr Text special_label = piece(" Special Requirements:");
inline constexpr Text comments_label = piece(" Comments and/or Suggestions:");
inline constexpr Text payment = piece(" Please attach Check or Money order payable to ");
inline constexpr Text payee_name = piece(QDX_PAYEE_NAME);
inline constexpr Text mail_to = piece(" and mail to:");
inline constexpr Text payee_street = piece(QDX_PAYEE_STREET);
inline constexpr Text payee_town = piece(QDX_PAYEE_TOWN);
inline constexpr Text payee_postal = piece(QDX_PAYEE_POSTAL);
inline constexpr Text thank_you = piece(" Thank you for ordering QDX.");

// A payee line is 15 spaces plus its text, the payment sentence 60
// characters plus the name; both must fit the form's 79 columns.
static_assert(payee_name.length <= 19, "the payee's name must fit the payment line");
static_assert(payee_street.length <= 64 && payee_town.length <= 64 &&
                  payee_postal.length <= 64,
              "each payee address line must fit the form's 79 columns");
static_assert(underline.length == 79 && rule.length == 44 &&
              telephone_field.length == 20);

}  // namespace text
}  // namespace qdx
