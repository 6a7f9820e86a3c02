// The price schedule and the priced summary.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/platform.hpp"
#include "order/order.hpp"

namespace qdx {

struct PriceTier {
    uint16_t copies;
    uint16_t unit_price;
};

// The first copy's price; the schedule prices the copies after it, row by
// row in order, and the last row's count stands for all the rest.
inline constexpr uint16_t first_copy_price = 28;
inline constexpr PriceTier schedule[] = {
    {4, 22}, {5, 18}, {10, 15}, {30, 12}, {50, 10}, {65535, 8},
};
// The first diskette is free in Canada and the U.S.A. and costs this
// elsewhere; every further one costs the same everywhere.
inline constexpr uint16_t outside_delivery_charge = 8;
inline constexpr uint16_t additional_diskette_price = 1;

// One row of the order's price list; the list ends at the first row whose
// count is 0. An order takes at most one row a tier.
using PriceLine = PriceTier;

inline constexpr size_t max_price_lines = sizeof schedule / sizeof schedule[0] + 1;
extern PriceLine price_lines[max_price_lines];

// Prices the copies after the first from the schedule.
void build_price_lines(uint16_t copies);

// Writes the whole summary for the order and the price lines built for its
// copies; changes neither, so every call writes the same text.
void write_summary(Channel channel, const Order& order);

}  // namespace qdx
