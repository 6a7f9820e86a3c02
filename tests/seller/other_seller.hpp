// A second seller, to build and test the program with settings other than
// the shipped ones (cmake -DQDX_SELLER=tests/seller/other_seller.hpp): another
// product, version and payee, a first copy below 10 dollars, other rows,
// limits and diskette prices, a payee name at its limit and a title that
// centres with an odd margin.
#pragma once

#include "order/settings.hpp"

namespace qdx {

inline constexpr Settings seller{
    // The product's name: 1 to 52 printable ASCII characters.
    .product = "Ledgerly",
    // The product's version: 1 or more characters, at most 53 with the name.
    .version = "2.0b",
    // The payee's name, at its limit of 19 characters.
    .payee_name = "Fennimore Tools Ltd",
    // The payee's street, town and postal lines: 1 to 64 characters each.
    .payee_street = "Unit 7, 12 Harbour Road",
    .payee_town = "Portside, Nova Scotia",
    .payee_postal = "B0B 1A0  CANADA",
    // The first copy's price in dollars: 1 to 99.
    .first_copy_price = 9,
    // The copies after the first, row by row; the last row is not reached.
    .schedule = {{2, 30}, {12, 14}, {60, 10}, {350, 7}, {75, 5}, {100, 3}},
    // More copies than this are negotiable: 1 to max_copies.
    .negotiable_over = 100,
    // The most copies one order takes: 1 to 999.
    .max_copies = 500,
    // The first diskette outside Canada and the U.S.A.
    .outside_delivery_charge = 15,
    // Each diskette after the first.
    .additional_diskette_price = 2,
};

}  // namespace qdx
