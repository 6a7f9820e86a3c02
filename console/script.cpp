#include "console/script.hpp"

#include "console/channel.hpp"
#include "console/decimal.hpp"

namespace qdx {

void write_pieces(Channel channel, const uint8_t* script, const uint16_t* numbers) {
    for (uint8_t count = *script++; count != 0; --count, script += 3) {
        const uint8_t length = script[0];
        const uint16_t at = static_cast<uint16_t>(script[1] | script[2] << 8);
        if (length == 0) {
            const Text digits = format_decimal(*numbers++);
            write_text(channel, at == 0 ? digits : format_fixed(at, ' '));
        } else {
            write_text(channel, Text{text::pool + at, length});
        }
    }
}

}  // namespace qdx
