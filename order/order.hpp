// The order being taken, and the dialog's shared steps.
#pragma once

#include <stdint.h>

namespace qdx {

struct Order {
    uint16_t copies;     // 1 to 999
    uint16_t diskettes;  // 1 to copies; 1 until asked, and for one copy
    char delivery;       // 'Y' Canada or U.S.A., 'N' elsewhere, 0 until asked
};

extern Order order;

// Runs the whole dialog from start-up to the end of the program.
[[noreturn]] void run_order_dialog();

// Asks a question until its answer is valid; every attempt writes the
// script `attempt` (CR LF and the prompt) and reads one answer.
//
// With `most` above 0 the answer must be exactly one number from 1 to
// `most`, which is returned (and shown by a number field in the prompt).
// With `most` 0 it is a Y/N question: the first word must be one letter, y
// or n in either case, and the letter is returned in upper case.
uint16_t ask(const uint8_t* attempt, uint16_t most);

inline char ask_letter(const uint8_t* attempt) { return static_cast<char>(ask(attempt, 0)); }

}  // namespace qdx
