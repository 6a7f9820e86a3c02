#include "order/summary.hpp"

#include "console/channel.hpp"
#include "console/script.hpp"
#include "order/order.hpp"

namespace qdx {

PriceLine price_lines[max_price_lines];

namespace {

using namespace text;

// The widths of the summary's number fields.
constexpr uint16_t count_width = 3;
constexpr uint16_t unit_price_width = 2;
constexpr uint16_t amount_width = 4;

// The "$" of every amount stands in column 46, the amount in columns 47 to
// 50 and its ".00" in 51 to 53; rules run from column 11 to 53.
constexpr auto first_copy_line =
    script(blanks(13), first_copy, first_copy_dots, first_copy_amount, cents, crlf);
constexpr auto copies_line =  // count, unit price, amount
    script(blanks(11), number(count_width), copies_at, number(unit_price_width), each,
           copies_dots, number(amount_width), cents, crlf);
constexpr auto rule_line = script(blanks(10), rule, crlf);
constexpr auto subtotal_line =
    script(blanks(34), subt, otal, number(amount_width), cents, crlf);
constexpr auto first_diskette_label = script(blanks(28), first, diskette, label_end);
constexpr auto additional_line =  // extra diskettes, their price
    script(blanks(16), number(count_width), additional, diskette, plural, label_end,
           number(amount_width), cents, crlf);
constexpr auto total_line =
    script(total_line_start, otal, number(amount_width), taxes_included, crlf);

// ---- What the schedule and the texts must agree on ----------------------
//
// A field too narrow for its number would print only its last digits, so
// the largest order (every copy, a diskette for each, delivered outside
// Canada and the U.S.A.) is priced here as the code below prices it, and
// every number it prints is checked against its field.

consteval uint32_t field_limit(uint16_t width) {
    uint32_t limit = 1;
    for (uint16_t i = 0; i < width; ++i) limit *= 10;
    return limit;
}

struct LargestOrder {
    uint32_t count = 0;       // the largest count of a price line
    uint32_t unit_price = 0;  // the largest unit price
    uint32_t amount = 0;      // the largest amount of a line
    uint32_t unpriced = 0;    // copies no row took
    uint32_t subtotal = first_copy_price;
    uint32_t total = 0;
    bool empty_row = false;   // a row of no copies would end the list early
};

consteval LargestOrder largest_order() {
    LargestOrder o;
    uint32_t remaining = max_copies - 1;
    for (const PriceTier& tier : schedule) {
        if (tier.copies == 0) o.empty_row = true;
        const uint32_t count = remaining <= tier.copies ? remaining : tier.copies;
        const uint32_t amount = count * tier.unit_price;
        if (count > o.count) o.count = count;
        if (tier.unit_price > o.unit_price) o.unit_price = tier.unit_price;
        if (amount > o.amount) o.amount = amount;
        o.subtotal += amount;
        remaining -= count;
        if (remaining == 0) break;
    }
    o.unpriced = remaining;
    const uint32_t extra = max_copies - 1;  // one diskette a copy at most
    if (extra * additional_diskette_price > o.amount) o.amount = extra * additional_diskette_price;
    if (extra > o.count) o.count = extra;
    o.total = o.subtotal + outside_delivery_charge + extra * additional_diskette_price;
    return o;
}

constexpr LargestOrder largest = largest_order();
static_assert(!largest.empty_row, "a schedule row of no copies would end the price list");
static_assert(largest.unpriced == 0, "the schedule's last row must take all the rest");
static_assert(largest.count < field_limit(count_width), "a count does not fit its field");
static_assert(largest.unit_price < field_limit(unit_price_width),
              "a unit price does not fit its field");
static_assert(largest.amount < field_limit(amount_width), "an amount does not fit its field");
static_assert(largest.subtotal < field_limit(amount_width), "the subtotal does not fit its field");
static_assert(largest.total < field_limit(amount_width), "the total does not fit its field");

// The value of the digits that `text` holds from `at` on, after spaces; -1
// when there are none.
consteval int32_t number_in(Text t, uint16_t at) {
    while (at < t.length && t.data[at] == ' ') ++at;
    int32_t value = -1;
    for (; at < t.length && t.data[at] >= '0' && t.data[at] <= '9'; ++at)
        value = (value < 0 ? 0 : value * 10) + (t.data[at] - '0');
    return value;
}

// Prices that the pool spells out: the first copy's line, whose amount
// stands in the same four columns as every other, and the charge for the
// first diskette outside Canada and the U.S.A.
static_assert(number_in(first_copy_amount, 0) == first_copy_price,
              "the first copy's line must spell its price");
static_assert(first_copy_dots.data[first_copy_dots.length - 1] == ' ' &&
                  first_copy_dots.data[first_copy_dots.length - 2] == ' ' &&
                  first_copy_amount.length == amount_width - 2,
              "the first copy's amount must fill its four columns");
static_assert(number_in(first_diskette_charge, 0) == outside_delivery_charge &&
                  first_diskette_charge.length == amount_width + 3 &&
                  first_diskette_charge.data[amount_width] == '.',
              "the first diskette's charge must spell its price in the amount's columns");

}  // namespace

void build_price_lines(uint16_t copies) {
    uint16_t remaining = copies - 1;
    size_t row = 0;
    for (const PriceTier& tier : schedule) {
        if (remaining <= tier.copies) {
            price_lines[row++] = PriceLine{remaining, tier.unit_price};
            break;
        }
        price_lines[row++] = tier;
        remaining -= tier.copies;
    }
    // Whatever an earlier order left behind, the list ends here.
    while (row < max_price_lines) price_lines[row++] = PriceLine{0, 0};
}

void write_summary(Channel channel, const Order& order) {
    uint16_t total = first_copy_price;
    write_script(channel, first_copy_line);

    for (const PriceLine* line = price_lines; line->copies != 0; ++line) {
        const uint16_t amount = static_cast<uint16_t>(line->copies * line->unit_price);
        total = static_cast<uint16_t>(total + amount);
        write_script(channel, copies_line, {line->copies, line->unit_price, amount});
    }

    write_script(channel, rule_line);
    write_script(channel, subtotal_line, {total});

    write_script(channel, first_diskette_label);
    if (order.delivery == 'Y') {
        write_text(channel, free_of_charge);
    } else {
        write_text(channel, first_diskette_charge);
        total = static_cast<uint16_t>(total + outside_delivery_charge);
    }
    write_crlf(channel);

    if (order.diskettes > 1) {
        const uint16_t extra = order.diskettes - 1;
        const uint16_t amount = static_cast<uint16_t>(extra * additional_diskette_price);
        total = static_cast<uint16_t>(total + amount);
        write_script(channel, additional_line, {extra, amount});
    }

    write_script(channel, rule_line);
    write_script(channel, total_line, {total});
}

}  // namespace qdx
