// A second seller, to build and test the program with settings other than
// the shipped ones (tests/run_all.sh puts it in place of seller.hpp in a
// copy of the tree, and builds it with cmake -DQDX_SELLER=...): another
// product, version, contact and payee, a first copy below 10 dollars, a
// price list of seven rows, other limits and diskette prices, some values
// equal to the shipped ones (the most copies, the charge for delivery), a
// largest order of five digits (its amounts five columns wide), a payee's
// name at its limit of 40 (on a line of its own on the form), a contact
// line for buyers, another home region, and a title that centres with an
// odd margin.
#pragma once

#include "settings/settings.hpp"

namespace qdx {

inline constexpr Settings seller{
    // The product's name: 1 to 52 printable ASCII characters.
    .product = "Ledgerly",
    // The product's version: a digit, then A-Za-z0-9.+~, at most 53 with the name.
    .version = "2.0b",
    // Who answers for the package.
    .contact = "Fennimore Tools <orders@fennimore.example>",
    // How buyers reach the seller.
    .buyer_contact = "Questions? orders@fennimore.example or (902) 555-0142",
    // The payee's name, at its limit of 40 characters.
    .payee_name = "Fennimore Tools and Ledger Works Limited",
    // The payee's street, town and postal lines: 1 to 64 characters each.
    .payee_street = "Unit 7, 12 Harbour Road",
    .payee_town = "Portside, Nova Scotia",
    .payee_postal = "B0B 1A0  CANADA",
    // The first copy's price in dollars: 1 to 99.
    .first_copy_price = 9,
    // Seven rows, {from copy, dollars each}.
    .schedule = {{2, 9}, {4, 8}, {10, 7}, {25, 6}, {60, 5}, {150, 4}, {400, 3}},
    // More copies than this are negotiable: 1 to max_copies.
    .negotiable_over = 100,
    // The most copies one order takes, as shipped.
    .max_copies = 999,
    // Where the first diskette is free.
    .home_region = "the Maritimes",
    // The first diskette delivered elsewhere, as shipped.
    .outside_delivery_charge = 8,
    // Each diskette after the first: the largest order comes to $12,630.
    .additional_diskette_price = 9,
};

}  // namespace qdx
