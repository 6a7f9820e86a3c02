// The price schedule and the priced summary.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/platform.hpp"
#include "order/order.hpp"
#include "settings/prices.hpp"
#include "text/pool.hpp"

namespace qdx {

// The schedule as the program carries it: the bands of the seller's price
// list (seller.hpp) that the largest order reaches, in order, pricing the
// copies after the first, each the copies from its row's copy to the next
// row's. The last of them takes all the rest of the largest order. Made
// when the program is built, they cost nothing when it runs.
inline constexpr size_t tiers_in_use = rows_in_use(seller);

struct Schedule {
    // One row of room at least; with one copy the most, that row is {0, 0}
    // and prices nothing.
    PriceTier rows[tiers_in_use > 0 ? tiers_in_use : 1];
};

consteval Schedule schedule_in_use() {
    Schedule s{};
    for (size_t i = 0; i < tiers_in_use; ++i) s.rows[i] = band(seller, i);
    return s;
}

inline constexpr Schedule schedule = schedule_in_use();

// One row of an order's price list; the list ends at the first row whose
// count is 0. An order takes at most one row a tier.
using PriceLine = PriceTier;

inline constexpr size_t max_price_lines = tiers_in_use + 1;
using PriceLines = PriceLine[max_price_lines];

// Prices the copies after the first from the schedule, into `lines`.
void build_price_lines(uint16_t copies, PriceLines& lines);

// Writes the whole summary for the order and the price lines built for its
// copies; changes neither, so every call writes the same text.
void write_summary(Channel channel, const Order& order, const PriceLines& lines);

}  // namespace qdx
