// The program's entry, all that a platform layer calls of the core: it runs
// the whole dialog, from start-up to the end of the program, and never
// returns. A plain C name (run_order_dialog), so that start-up code in
// assembly or another language calls it as it is spelled here. The order
// it fills stays readable when a run has ended.
#pragma once

#include "order/order.hpp"

namespace qdx {

extern "C" [[noreturn]] void run_order_dialog();

// The run's one order, as the dialog has filled it so far; the dialog
// passes it to what prices and prints it.
extern Order order;

}  // namespace qdx
