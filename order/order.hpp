// The order being taken, and the dialog's shared steps.
#pragma once

#include <stdint.h>

#include "text/pool.hpp"

namespace qdx {

struct Order {
    uint16_t copies;     // 1 to 999
    uint16_t diskettes;  // 1 to copies; 1 until asked, and for one copy
    char delivery;       // 'Y' Canada or U.S.A., 'N' elsewhere, 0 until asked
};

extern Order order;

// Runs the whole dialog from start-up to the end of the program.
[[noreturn]] void run_order_dialog();

// Asks a Y/N question until the answer's first word is one letter, y or n
// in either case; returns it in upper case. `attempt` is the script each
// attempt writes: CR LF and the prompt.
char ask_letter(const uint8_t* attempt);

}  // namespace qdx
