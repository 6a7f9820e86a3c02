// The seller's price list as the program carries it, and the largest order
// it prices: worked out from the settings when the program is built.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "settings/layout.hpp"
#include "settings/settings.hpp"

namespace qdx {

// A band of the schedule as the program prices it: the next `copies`
// copies at `unit_price` each. The price list is turned into these when
// the program is built.
struct PriceTier {
    uint16_t copies;
    uint16_t unit_price;
};

// The rows of the price list given: up to the last that is not {0, 0}.
constexpr size_t rows_given(const Settings& s) {
    size_t n = 0;
    for (size_t i = 0; i < schedule_capacity; ++i)
        if (s.schedule[i].from != 0 || s.schedule[i].price != 0) n = i + 1;
    return n;
}

// The rows of the price list the largest order reaches: the bands a
// program with these settings carries. 0 when it takes one copy at most.
constexpr size_t rows_in_use(const Settings& s) {
    size_t n = 0;
    while (n < rows_given(s) && s.schedule[n].from != 0 && s.schedule[n].from <= s.max_copies.value)
        ++n;
    return n;
}

// Band `i` of the price list: the copies from its row's copy to the one
// before the next row's, the last band in use taking every copy after it.
constexpr PriceTier band(const Settings& s, size_t i) {
    const bool last = i + 1 >= rows_in_use(s);
    const uint16_t copies =
        last ? uint16_t{65535} : static_cast<uint16_t>(s.schedule[i + 1].from - s.schedule[i].from);
    return PriceTier{copies, s.schedule[i].price};
}

// The largest order, priced as the summary prices it: every copy, a
// diskette for each, delivered outside the home region.
struct LargestOrder {
    uint32_t copies_amount;    // the first copy's and every band's
    uint32_t diskettes_amount;  // the diskettes after the first
    uint32_t total;
};

constexpr LargestOrder largest_order(const Settings& s) {
    uint32_t remaining = s.max_copies.value > 0 ? s.max_copies.value - 1u : 0u;
    uint32_t amount = s.first_copy_price.value;
    for (size_t i = 0; i < rows_in_use(s) && remaining > 0; ++i) {
        const PriceTier b = band(s, i);
        const uint32_t count = remaining < b.copies ? remaining : b.copies;
        amount += count * b.unit_price;
        remaining -= count;
    }
    const uint32_t extra = s.max_copies.value > 0 ? s.max_copies.value - 1u : 0u;
    const uint32_t diskettes = extra * s.additional_diskette_price.value;
    return LargestOrder{amount, diskettes, amount + s.outside_delivery_charge.value + diskettes};
}

// The width of the summary's amount fields: the digits of the largest
// total, four at least.
constexpr uint16_t amount_width(const Settings& s) {
    uint16_t width = 1;
    for (uint32_t v = largest_order(s).total; v >= 10; v /= 10) ++width;
    return width > layout::narrowest_amount ? width : layout::narrowest_amount;
}

}  // namespace qdx
