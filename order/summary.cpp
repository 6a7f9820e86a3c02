#include "order/summary.hpp"

#include "console/channel.hpp"
#include "console/decimal.hpp"
#include "order/order.hpp"

namespace qdx {

PriceLine price_lines[max_price_lines];

namespace {

// Applied in order to the copies after the first; the last row's count
// stands for all the rest.
constexpr PriceTier schedule[] = {
    {4, 22}, {5, 18}, {10, 15}, {30, 12}, {50, 10}, {65535, 8},
};

constexpr uint16_t first_copy_price = 28;

void write_spaces(Channel channel, uint16_t n) {
    write_text(channel, Text{text::spaces.data, n});
}

void write_fixed(Channel channel, uint16_t value, uint16_t width) {
    format_decimal(value);
    write_text(channel, format_fixed(width, ' '));
}

void write_amount(Channel channel, uint16_t dollars) {
    write_fixed(channel, dollars, 4);
    write_text(channel, text::cents);
}

void write_rule(Channel channel) {
    write_spaces(channel, 10);
    write_text(channel, text::rule);
    write_crlf(channel);
}

}  // namespace

void build_price_lines(uint16_t copies) {
    uint16_t remaining = copies - 1;
    uint16_t row = 0;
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

void write_summary(Channel channel) {
    uint16_t total = first_copy_price;

    write_spaces(channel, 13);
    write_text(channel, text::first_copy);
    write_text(channel, text::first_copy_dots);
    write_text(channel, text::first_copy_amount);
    write_text(channel, text::cents);
    write_crlf(channel);

    for (const PriceLine* line = price_lines; line->copies != 0; ++line) {
        uint16_t amount = static_cast<uint16_t>(line->copies * line->unit_price);
        total = static_cast<uint16_t>(total + amount);
        write_spaces(channel, 11);
        write_fixed(channel, line->copies, 3);
        write_text(channel, text::copies_at);
        write_fixed(channel, line->unit_price, 2);
        write_text(channel, text::each);
        write_text(channel, text::copies_dots);
        write_amount(channel, amount);
        write_crlf(channel);
    }

    write_rule(channel);

    write_spaces(channel, 34);
    write_text(channel, text::subt);
    write_text(channel, text::otal);
    write_amount(channel, total);
    write_crlf(channel);

    write_spaces(channel, 28);
    write_text(channel, text::first);
    write_text(channel, text::diskette);
    write_text(channel, text::label_end);
    if (order.delivery == 'Y') {
        write_text(channel, text::free_of_charge);
    } else {
        write_text(channel, text::first_diskette_charge);
        total = static_cast<uint16_t>(total + 8);
    }
    write_crlf(channel);

    if (order.diskettes > 1) {
        uint16_t extra = order.diskettes - 1;
        total = static_cast<uint16_t>(total + extra);
        write_spaces(channel, 16);
        write_fixed(channel, extra, 3);
        write_text(channel, text::additional);
        write_text(channel, text::diskette);
        write_text(channel, text::plural);
        write_text(channel, text::label_end);
        write_amount(channel, extra);
        write_crlf(channel);
    }

    write_rule(channel);

    write_text(channel, text::total_line_start);
    write_text(channel, text::otal);
    write_fixed(channel, total, 4);
    write_text(channel, text::taxes_included);
    write_crlf(channel);
}

}  // namespace qdx
