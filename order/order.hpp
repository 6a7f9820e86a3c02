// The order being taken.
#pragma once

#include <stdint.h>

namespace qdx {

// The most copies one order takes; the copies question spells it out.
inline constexpr uint16_t max_copies = 999;

struct Order {
    uint16_t copies;     // 1 to max_copies
    uint16_t diskettes;  // 1 to copies; 1 until asked, and for one copy
    char delivery;       // 'Y' Canada or U.S.A., 'N' elsewhere, 0 until asked
};

}  // namespace qdx
