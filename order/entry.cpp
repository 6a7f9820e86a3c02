// Start-up and the three order questions.
#include "console/answer.hpp"
#include "console/channel.hpp"
#include "console/decimal.hpp"
#include "console/script.hpp"
#include "order/form.hpp"
#include "order/order.hpp"
#include "order/summary.hpp"

namespace qdx {

Order order;

namespace {

constexpr Channel out = channel_output;

using namespace text;

constexpr auto start_up = script<pieces(banner, crlf, crlf, price_notice, crlf)>;

// Every attempt at a question starts on a fresh line: after an echoed
// answer that was refused, the prompt stands after a blank line.
constexpr auto copies_attempt = script<pieces(crlf, copies_prompt)>;
constexpr auto diskettes_attempt =  // the copies ordered
    script<pieces(crlf, diskettes_prompt, number(0), prompt_close)>;
constexpr auto delivery_attempt = script<pieces(crlf, delivery_prompt)>;

// One attempt at a question: the prompt, then the answer.
Answer attempt_answer(const uint8_t* attempt, const uint16_t* numbers) {
    write_pieces(out, attempt, numbers);
    return read_answer();
}

}  // namespace

uint16_t ask_number_with(const uint8_t* attempt, uint16_t most) {
    for (;;) {
        const Answer answer = attempt_answer(attempt, &most);
        if (answer.word.length == 0 || answer.rest.length != 0) continue;
        // The full 32-bit value is compared: 65537 is not taken for 1.
        const Parsed number = parse_decimal(answer_buffer + answer.word.start);
        if (number.ok && number.value >= 1 && number.value <= most)
            return static_cast<uint16_t>(number.value);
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

void run_order_dialog() {
    platform::shrink_memory();
    reset_answer_input();
    order = Order{0, 1, 0};

    write_script(out, start_up);

    order.copies = ask_number(copies_attempt, seller.max_copies);
    build_price_lines(order.copies);
    if (order.copies > 1) order.diskettes = ask_number(diskettes_attempt, order.copies);
    order.delivery = ask_letter(delivery_attempt);

    write_crlf(out);
    write_summary(out);
    ask_to_print();
}

}  // namespace qdx
