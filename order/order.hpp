// The order being taken, and the dialog's shared steps.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "order/entry.hpp"

namespace qdx {

template <size_t N, size_t M>
struct Script;  // console/script.hpp

struct Order {
    uint16_t copies;     // 1 to seller.max_copies
    uint16_t diskettes;  // 1 to copies; 1 until asked, and for one copy
    char delivery;       // 'Y' Canada or U.S.A., 'N' elsewhere, 0 until asked
};

extern Order order;

// run_order_dialog(), the program's entry, is declared in order/entry.hpp.

// A question is asked until its answer is valid; every attempt writes the
// script `attempt` (CR LF and the prompt) and reads one answer.
uint16_t ask_number_with(const uint8_t* attempt, uint16_t most);
char ask_letter_with(const uint8_t* attempt);

// The answer must be exactly one number from 1 to `most`, which is
// returned. The prompt may show `most` in its one number field.
template <size_t N, size_t M>
inline uint16_t ask_number(const Script<N, M>& attempt, uint16_t most) {
    static_assert(M <= 1, "a number question's prompt shows at most its largest answer");
    return ask_number_with(attempt.bytes, most);
}

// The first word must be one letter, y or n in either case; it is returned
// in upper case. Anything after the first word is ignored.
template <size_t N>
inline char ask_letter(const Script<N, 0>& attempt) {
    return ask_letter_with(attempt.bytes);
}

}  // namespace qdx
