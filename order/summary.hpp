// The price schedule and the priced summary.
#pragma once

#include <stdint.h>

#include "console/platform.hpp"

namespace qdx {

struct PriceTier {
    uint16_t copies;
    uint16_t unit_price;
};

// One row of the order's price list; the list ends at the first row whose
// count is 0.
using PriceLine = PriceTier;

inline constexpr uint16_t max_price_lines = 7;
extern PriceLine price_lines[max_price_lines];

// Prices the copies after the first from the schedule.
void build_price_lines(uint16_t copies);

// Writes the whole summary for the order and its price lines; changes
// neither, so every call writes the same text.
void write_summary(Channel channel);

}  // namespace qdx
