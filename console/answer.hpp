// Reading one answer from standard input.
#pragma once

#include <stdint.h>

#include "console/fields.hpp"

namespace qdx {

inline constexpr uint16_t answer_capacity = 125;

// The stored answer line and a byte more, which the line reader may write
// past the line; a zero byte follows the first word.
extern char answer_buffer[answer_capacity + 1];

struct Answer {
    Field word;  // the first word
    Field rest;  // everything after it, without outer spaces
};

// Starts a run: nothing of earlier input is kept.
void reset_answer_input();

// Reads the next answer line. If standard input fails or runs out, writes
// the failure message to standard error and ends the program with exit
// code 1.
Answer read_answer();

}  // namespace qdx
