// Start-up and the three order questions.
#include "console/answer.hpp"
#include "console/channel.hpp"
#include "console/decimal.hpp"
#include "order/form.hpp"
#include "order/order.hpp"
#include "order/summary.hpp"

namespace qdx {

Order order;

namespace {

constexpr Channel out = channel_output;

void write_copies_prompt() { write_text(out, text::copies_prompt); }

void write_diskettes_prompt() {
    write_text(out, text::diskettes_prompt);
    write_text(out, format_decimal(order.copies));
    write_text(out, text::prompt_close);
}

// Asks until the answer is exactly one number from 1 to `most`. The full
// 32-bit value is compared, so 65537 is not taken for 1.
uint16_t ask_count(void (*write_prompt)(), uint16_t most) {
    for (;;) {
        write_crlf(out);
        write_prompt();
        Answer answer = read_answer();
        if (answer.word.length == 0 || answer.rest.length != 0) continue;
        Parsed number = parse_decimal(answer_buffer + answer.word.start);
        if (number.ok && number.value >= 1 && number.value <= most)
            return static_cast<uint16_t>(number.value);
    }
}

}  // namespace

char ask_letter(Text prompt) {
    for (;;) {
        write_crlf(out);
        write_text(out, prompt);
        Answer answer = read_answer();
        if (answer.word.length != 1) continue;
        char letter = answer_buffer[answer.word.start];
        if (letter == 'y' || letter == 'Y') return 'Y';
        if (letter == 'n' || letter == 'N') return 'N';
    }
}

void run_order_dialog() {
    platform::shrink_memory();
    reset_answer_input();
    order = Order{0, 1, 0};

    write_text(out, text::banner);
    write_crlf(out);
    write_crlf(out);
    write_text(out, text::price_notice);
    write_crlf(out);

    order.copies = ask_count(write_copies_prompt, 999);
    build_price_lines(order.copies);
    if (order.copies > 1) order.diskettes = ask_count(write_diskettes_prompt, order.copies);
    order.delivery = ask_letter(text::delivery_prompt);

    write_crlf(out);
    write_summary(out);
    ask_to_print();
}

}  // namespace qdx
