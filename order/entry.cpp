// Start-up and the three order questions.
#include "console/answer.hpp"
#include "console/channel.hpp"
#include "console/questions.hpp"
#include "console/script.hpp"
#include "order/entry.hpp"
#include "order/form.hpp"
#include "order/order.hpp"
#include "order/summary.hpp"

namespace qdx {

Order order;

namespace {

constexpr Channel out = channel_output;
constexpr uint16_t max_copies = seller.max_copies;

using namespace text;

constexpr auto start_up = script<pieces(banner, crlf, crlf, price_notice, crlf)>;

// Every attempt at a question starts on a fresh line: after an echoed
// answer that was refused, the prompt stands after a blank line.
constexpr auto copies_attempt = script<pieces(crlf, copies_prompt)>;
constexpr auto diskettes_attempt =  // the copies ordered
    script<pieces(crlf, diskettes_prompt, number(0), prompt_close)>;
constexpr auto delivery_attempt = script<pieces(crlf, delivery_prompt)>;

}  // namespace

void run_order_dialog() {
    platform::shrink_memory();
    reset_answer_input();
    order = Order{0, 1, 0};

    write_script(out, start_up);

    order.copies = ask_number(copies_attempt, max_copies);
    build_price_lines(order.copies);
    if (order.copies > 1) order.diskettes = ask_number(diskettes_attempt, order.copies);
    order.delivery = ask_letter(delivery_attempt);

    write_crlf(out);
    write_summary(out, order);
    ask_to_print(order);
}

}  // namespace qdx
