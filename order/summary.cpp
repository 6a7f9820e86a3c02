#include "order/summary.hpp"

#include "console/channel.hpp"
#include "console/script.hpp"
#include "order/order.hpp"

namespace qdx {

namespace {

using namespace text;

// The widths of the summary's number fields; the unit prices' and the
// amounts' are those of the pool's prices (text/pool.hpp).
constexpr uint16_t count_width = layout::count_width;
constexpr uint16_t unit_price_width = pool_detail::unit_price_width;
constexpr uint16_t amount_width = pool_detail::amount_width;
constexpr uint16_t first_copy_price = seller.first_copy_price;
constexpr uint16_t outside_delivery_charge = seller.outside_delivery_charge;
constexpr uint16_t additional_diskette_price = seller.additional_diskette_price;

// The "$" of every amount stands in column 46, the amount in the
// amount_width columns after it (47 to 50 with four) and then its ".00";
// rules run from column 11 to 53. Each line as the shipped settings print
// it (6 copies, 3 diskettes, delivered outside Canada and the U.S.A.):

// The first copy's line, its price the setting's ("__" here):
//              1 copy   @ $__ ...............   $  __.00
constexpr auto first_copy_line =
    script<pieces(blanks(13), first_copy, first_copy_dots, first_copy_amount, cents, crlf)>;

// A line a price row: its count, unit price and amount.
//              4 copies @ $22 each ..........   $  88.00
constexpr auto copies_line =
    script<pieces(blanks(11), number(count_width), copies_at, number(unit_price_width), each,
                  copies_dots, number(amount_width), cents, crlf)>;

//            -------------------------------------------
constexpr auto rule_line = script<pieces(blanks(10), rule, crlf)>;

//                                   Subtotal:   $ 134.00
constexpr auto subtotal_line = script<pieces(blanks(34), subtotal_head, total_label_tail,
                                             number(amount_width), cents, crlf)>;

// Its amount, or "FREE" in the amount's place, is written after it.
//                             First diskette:   $   8.00
constexpr auto first_diskette_label =
    script<pieces(blanks(28), first_word, diskette, label_end)>;

// The diskettes after the first, and their price.
//                   2 additional diskette(s):   $   2.00
constexpr auto additional_line =
    script<pieces(blanks(16), number(count_width), additional, diskette, plural, label_end,
                  number(amount_width), cents, crlf)>;

//                                      Total:   $ 144.00 (taxes included)
constexpr auto total_line = script<pieces(total_line_start, total_label_tail,
                                          number(amount_width), taxes_included, crlf)>;

// The lines of the largest order's summary but its price rows, as the
// page's count has them (settings/layout.hpp).
static_assert(line_ends(first_copy_line) + 2 * line_ends(rule_line) + line_ends(subtotal_line) +
                  1 + line_ends(additional_line) + line_ends(total_line) ==
              layout::summary_but_rows);

}  // namespace

void build_price_lines(uint16_t copies, PriceLines& lines) {
    uint16_t remaining = copies - 1;
    size_t row = 0;
    for (const PriceTier& tier : schedule.rows) {
        if (remaining <= tier.copies) {
            lines[row++] = PriceLine{remaining, tier.unit_price};
            break;
        }
        lines[row++] = tier;
        remaining -= tier.copies;
    }
    // Whatever an earlier order left behind, the list ends here.
    while (row < max_price_lines) lines[row++] = PriceLine{0, 0};
}

void write_summary(Channel channel, const Order& order, const PriceLines& lines) {
    uint16_t total = first_copy_price;
    write_script(channel, first_copy_line);

    for (const PriceLine* line = lines; line->copies != 0; ++line) {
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
