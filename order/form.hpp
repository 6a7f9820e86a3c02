// The print question and the fill-in order form.
#pragma once

namespace qdx {

// Asks whether to print; on "Y" prints the form. Ends the program.
[[noreturn]] void ask_to_print();

// Writes the whole form, with the summary inside it, to the printer.
void print_order_form();

}  // namespace qdx
