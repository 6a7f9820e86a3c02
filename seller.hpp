// The seller's settings: the one file to edit to make this program take
// orders for your own product. Every text that shows one of these values
// is made from it when the program is built, and a value that cannot work
// is refused then, with a message that names this file and the setting.
//
// After an edit: build, look at the form (cmake --build build --target
// preview), then make every file you ship (cmake --build build --target
// dist). See "Make it your own" in README.md.
#pragma once

#include "order/settings.hpp"

namespace qdx {

inline constexpr Settings seller{
    // The product's name in the banner, the form's title and its last line:
    // 1 to 52 printable ASCII characters.
    .product = "QDX",
    // The product's version, after its name in the banner and on the package:
    // 1 or more characters, and at most 53 with the name.
    .version = "1.1",
    // Whom the cheque is payable to, and the first line of the address: 1 to 19
    // characters.
    .payee_name = "Maplewick Softworks",
    // The payee's street, town and postal lines: 1 to 64 characters each.
    .payee_street = "Box 1100, 404 Imaginary Lane",
    .payee_town = "Nowhereville, Ontario",
    .payee_postal = "Z9Z 9Z9  CANADA",
    // The first copy's price in dollars: 1 to 99.
    .first_copy_price = 28,
    // The copies after the first, row by row: {copies in the row, dollars each},
    // up to 12 rows, prices 1 to 99; the rows must hold max_copies - 1 copies,
    // and no row, subtotal or total of the largest order may pass 9999 dollars.
    .schedule = {{4, 22}, {5, 18}, {10, 15}, {30, 12}, {50, 10}, {65535, 8}},
    // The notice says the price of more copies than this is negotiable: 1 to
    // max_copies.
    .negotiable_over = 200,
    // The most copies one order takes: 1 to 999.
    .max_copies = 999,
    // The first diskette's price outside Canada and the U.S.A.; inside it is
    // free: 1 to 9999 dollars.
    .outside_delivery_charge = 8,
    // The price of each diskette after the first: 1 dollar or more, at most
    // 9999 for max_copies - 1 diskettes.
    .additional_diskette_price = 1,
};

}  // namespace qdx
