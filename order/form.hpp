// The print question and the fill-in order form.
#pragma once

#include "order/order.hpp"
#include "order/summary.hpp"

namespace qdx {

// Asks whether to print; on "Y" prints the form. Ends the program.
[[noreturn]] void ask_to_print(const Order& order, const PriceLines& lines);

// Writes the whole form, with the order's summary inside it, to the
// printer.
void print_order_form(const Order& order, const PriceLines& lines);

}  // namespace qdx
