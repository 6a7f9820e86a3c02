// The order being taken.
#pragma once

#include <stdint.h>

namespace qdx {


struct Order {
    uint16_t copies;     // 1 to seller.max_copies
    uint16_t diskettes;  // 1 to copies; 1 until asked, and for one copy
    char delivery;       // 'Y' Canada or U.S.A., 'N' elsewhere, 0 until asked
};

}  // namespace qdx
