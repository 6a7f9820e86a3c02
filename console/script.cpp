/*
 * Plays a script back: one loop decodes each code byte into a text slice or a number and writes it
 * before decoding the next.
 */
#include "console/script.hpp"

#include "console/channel.hpp"
#include "console/decimal.hpp"

namespace qdx {

// A wider field would make format_decimal start before the digit image.
static_assert(script_code::widest_field <= digit_image_size &&
              script_code::number_code + script_code::widest_field <= 0xFF);

namespace {

// Kept out of the loop below, which mostly writes plain slices.
[[gnu::noinline]] void write_number(Channel channel, uint16_t width, uint16_t value) {
    write_text(channel, format_decimal(value, width));
}

}  // namespace

void write_pieces(Channel channel, const uint8_t* codes, const uint16_t* numbers) {
    using namespace script_code;
    for (;;) {
        const uint8_t code = *codes++;
        Text slice;
        if (code <= longest_slice) {
            if (code == end_of_script) return;
            slice = Text{text::pool + (codes[0] | static_cast<uint16_t>(codes[1]) << 8), code};
            codes += 2;
        } else if (code < number_code) {
            // line_end has the same value as run_code, so it is tested first; 0x85 gives five
            // bytes from text::spaces.
            slice = code == line_end
                        ? text::crlf
                        : Text{text::spaces.data, static_cast<uint16_t>(code - run_code)};
        } else {
            // Only a number field advances numbers, so a script without one may pass null.
            write_number(channel, static_cast<uint16_t>(code - number_code), *numbers++);
            continue;
        }
        write_text(channel, slice);
    }
}

}  // namespace qdx
