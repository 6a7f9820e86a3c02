#include "console/questions.hpp"

#include "console/answer.hpp"
#include "console/decimal.hpp"

namespace qdx {

namespace {

// One attempt at a question: the prompt, then the answer.
Answer attempt_answer(const uint8_t* attempt, const uint16_t* numbers) {
    write_pieces(channel_output, attempt, numbers);
    return read_answer();
}

}  // namespace

uint16_t ask_number_with(const uint8_t* attempt, uint16_t most) {
    for (;;) {
        const Answer answer = attempt_answer(attempt, &most);
        if (answer.word.length == 0 || answer.rest.length != 0) continue;
        // The full 32-bit value is looked at: 65537 is not taken for 1. And
        // 0, less 1, wraps to 65535, which no limit is above.
        const Parsed number = parse_decimal(answer_buffer + answer.word.start);
        const uint16_t low = static_cast<uint16_t>(number.value);
        if (number.ok && (number.value >> 16) == 0 && static_cast<uint16_t>(low - 1) < most)
            return low;
    }
}

char ask_letter_with(const uint8_t* attempt) {
    for (;;) {
        const Answer answer = attempt_answer(attempt, nullptr);
        if (answer.word.length != 1) continue;
        // Clearing bit 5 makes y and n upper case, and nothing else Y or N.
        const char letter = static_cast<char>(answer_buffer[answer.word.start] & 0xDF);
        if (letter == 'Y' || letter == 'N') return letter;
    }
}

}  // namespace qdx
