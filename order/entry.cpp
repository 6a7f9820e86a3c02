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

using namespace text;

constexpr auto start_up = script(banner, crlf, crlf, price_notice, crlf);

// Every attempt at a question starts on a fresh line: after an echoed
// answer that was refused, the prompt stands after a blank line.
constexpr auto copies_attempt = script(crlf, copies_prompt);
constexpr auto diskettes_attempt =  // the copies ordered
    script(crlf, diskettes_prompt, number(0), prompt_close);
constexpr auto delivery_attempt = script(crlf, delivery_prompt);

// The copies prompt spells out the largest answer it takes.
consteval int32_t limit_in_prompt() {
    const Text p = copies_prompt;
    for (uint16_t at = 0; at + 3 <= p.length; ++at) {
        if (p.data[at] != '(' || p.data[at + 1] != '1' || p.data[at + 2] != '-') continue;
        int32_t value = 0;
        for (at = static_cast<uint16_t>(at + 3); at < p.length && p.data[at] != ')'; ++at) {
            if (p.data[at] < '0' || p.data[at] > '9') return -1;
            value = value * 10 + (p.data[at] - '0');
        }
        return value;
    }
    return -1;
}
static_assert(limit_in_prompt() == max_copies, "the copies prompt must spell max_copies");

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
