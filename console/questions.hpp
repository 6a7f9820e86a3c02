// Questions asked until their answer is valid: every attempt writes the
// script `attempt` (CR LF and the prompt) to standard output and reads one
// answer; an answer that fails the question's rule is dropped silently.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/script.hpp"

namespace qdx {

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
