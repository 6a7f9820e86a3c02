// A seller whose largest order is one copy, to build and test the program
// with the smallest order the settings allow (tests/seller/small_seller.sh
// builds the core's, the Linux program's and qdx.com's tests with it, by
// cmake -DQDX_SELLER=...): no price list, no diskettes question, and every
// test that types an order types one it takes. The other settings are the
// shipped ones.
#pragma once

#include "settings/settings.hpp"

namespace qdx {

inline constexpr Settings seller{
    // The product's name in the banner, the form's title and last line: 1 to 52 characters.
    .product = "QDX",
    // The version, in the banner and file names: a digit, then A-Za-z0-9.+~ (53 with the name).
    .version = "1.1",
    // Who answers for the package: its Maintainer, as "Name <address>".
    .contact = "QDX order program authors <qdx@example.org>",
    // How buyers reach you, a line on the form, the page and the READMEs, as "Questions?
    // orders@example.org or 555-0100": none ("") or 1 to 78 characters.
    .buyer_contact = "",
    // Whom the cheque is payable to (the legal name), the address's first line: 1 to 40
    // characters; past 19 the form gives it a line of its own.
    .payee_name = "Maplewick Softworks",
    // The payee's street, town and postal lines: 1 to 64 characters each.
    .payee_street = "Box 1100, 404 Imaginary Lane",
    .payee_town = "Nowhereville, Ontario",
    .payee_postal = "Z9Z 9Z9  CANADA",
    // The first copy's price in dollars: 1 to 99.
    .first_copy_price = 28,
    // The price list, up to 11 {from copy, dollars each} rows (*), a row less for each line
    // the payee's own line or the buyer's contact adds to the form: {2, 22} prices the 2nd
    // copy on at $22 each, {6, 18} the 6th on at $18 (so copies 2 to 5 at $22), and so on.
    .schedule = {},
    // The notice says the price of more copies than this is negotiable: 1 to max_copies.
    .negotiable_over = 1,
    // The most copies one order takes: 1 to 999.
    .max_copies = 1,
    // Where the first diskette is delivered free, as the delivery question names it:
    // "Deliver to Canada or U.S.A? (Y/N)". 1 to 58 characters.
    .home_region = "Canada or U.S.A",
    // The first diskette delivered outside .home_region (inside, it is free): 1 dollar or more (*).
    .outside_delivery_charge = 8,
    // Each diskette after the first: 1 dollar or more (*).
    .additional_diskette_price = 1,
};

// (*) The first row is from copy 2; each row is from a later copy than the
// one before, at a price of 1 to 99 dollars no higher than the one before
// (or the first copy's). The largest order (every copy, a diskette each,
// delivered outside .home_region) may come to at most 65,535 dollars; its
// amounts are shown as wide as its total needs. Texts are printable ASCII,
// and not spaces alone.

}  // namespace qdx
