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

constexpr auto start_up = script({banner, crlf, crlf, price_notice, crlf});

// Every attempt at a question starts on a fresh line: after an echoed
// answer that was refused, the prompt stands after a blank line.
constexpr auto copies_attempt = script({crlf, copies_prompt});
constexpr auto diskettes_attempt =  // the copies ordered
    script({crlf, diskettes_prompt, number(0), prompt_close});
constexpr auto delivery_attempt = script({crlf, delivery_prompt});

}  // namespace

uint16_t ask(const uint8_t* attempt, uint16_t most) {
    for (;;) {
        write_pieces(out, attempt, &most);
        const Answer answer = read_answer();
        const char* word = answer_buffer + answer.word.start;
        if (most == 0) {
            // Anything after the first word is ignored: "y please" is "Y".
            if (answer.word.length != 1) continue;
            if (*word == 'y' || *word == 'Y') return 'Y';
            if (*word == 'n' || *word == 'N') return 'N';
            continue;
        }
        if (answer.word.length == 0 || answer.rest.length != 0) continue;
        // The full 32-bit value is compared: 65537 is not taken for 1.
        const Parsed number = parse_decimal(word);
        if (number.ok && number.value >= 1 && number.value <= most)
            return static_cast<uint16_t>(number.value);
    }
}

void run_order_dialog() {
    platform::shrink_memory();
    reset_answer_input();
    order = Order{0, 1, 0};

    write_script(out, start_up);

    order.copies = ask(copies_attempt.bytes, 999);
    build_price_lines(order.copies);
    if (order.copies > 1) order.diskettes = ask(diskettes_attempt.bytes, order.copies);
    order.delivery = ask_letter(delivery_attempt.bytes);

    write_crlf(out);
    write_summary(out);
    ask_to_print();
}

}  // namespace qdx
