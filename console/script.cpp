#include "console/script.hpp"

#include "console/channel.hpp"
#include "console/decimal.hpp"

namespace qdx {

namespace {

// Kept out of the loop below, which mostly writes plain slices.
[[gnu::noinline]] void write_number(Channel channel, uint16_t width, uint16_t value) {
    const Text digits = format_decimal(value);
    write_text(channel, width == 0 ? digits : format_fixed(width, ' '));
}

}  // namespace

void write_pieces(Channel channel, const uint8_t* script, const uint16_t* numbers) {
    for (uint8_t count = *script++; count != 0; --count, script += 3) {
        const uint8_t length = script[0];
        const uint16_t at = static_cast<uint16_t>(script[1] | script[2] << 8);
        if (length != 0)
            write_text(channel, Text{text::pool + at, length});
        else
            write_number(channel, at, *numbers++);
    }
}

}  // namespace qdx
