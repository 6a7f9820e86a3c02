// A second seller, to build and test the program with settings other than
// the shipped ones (cmake -DQDX_SELLER=tests/seller/other_seller.hpp):
// another product, version, contact and payee, a first copy below 10
// dollars, a price list of seven rows, other limits and diskette prices, a
// largest order of five digits (its amounts five columns wide), a payee
// name at its limit and a title that centres with an odd margin.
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
    // The payee's name, at its limit of 19 characters.
    .payee_name = "Fennimore Tools Ltd",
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
    // The most copies one order takes: 1 to 999.
    .max_copies = 999,
    // The first diskette outside Canada and the U.S.A.
    .outside_delivery_charge = 15,
    // Each diskette after the first: the largest order comes to $12,637.
    .additional_diskette_price = 9,
};

}  // namespace qdx
