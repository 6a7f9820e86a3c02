// Decimal text to unsigned integers and back.
#pragma once

#include <stdint.h>

#include "text/text.hpp"

namespace qdx {

// The last value converted, ten digits, zero-padded on the left. Slices
// handed out below point into it and are good until the next conversion.
inline constexpr uint16_t digit_image_size = 10;
extern char digit_image[digit_image_size];

struct Parsed {
    bool ok;
    uint32_t value;
};

// Parses the digits of a zero-terminated text. Anything but "0" to "9", or
// a value above 4,294,967,295, fails. An empty text gives 0.
Parsed parse_decimal(const char* text);

// Fills the digit image with `value` and returns its significant digits;
// or, given a `width` (1 to 10), its last `width` digits right-aligned,
// their leading zeros made `fill` (never the last character). The
// conversion and its padding are one call, so that no other number can
// come into the image between them.
Text format_decimal(uint32_t value, uint16_t width = 0, char fill = ' ');
inline Text format_decimal(uint16_t value) { return format_decimal(uint32_t{value}); }
inline Text format_decimal(uint8_t value) { return format_decimal(uint32_t{value}); }

// The fixed-width form by its name: `value` right-aligned in `width`
// columns (1 to 10) of `fill`.
inline Text format_fixed(uint32_t value, uint16_t width, char fill) {
    return format_decimal(value, width, fill);
}

}  // namespace qdx
