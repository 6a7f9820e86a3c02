// Fixed sequences of output pieces, kept as data: each piece is a slice of
// the text pool or a number field, and each is written by its own counted
// write. Three bytes a piece cost far less than a call per piece.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/platform.hpp"
#include "text/pool.hpp"

namespace qdx {

// A script is its piece count, then three bytes a piece: the length of a
// pool slice (0 for a number field), and the slice's pool offset (or the
// field's width), low byte first.
template <size_t N>
struct Script {
    uint8_t bytes[1 + 3 * N];
};

// One entry of a script's piece list: a slice of the pool, or a number.
struct Piece {
    Text text;
    uint16_t width = 0;
    bool is_number = false;
    constexpr Piece(Text t) : text(t) {}
    constexpr Piece(uint16_t number_width, bool) : text{}, width(number_width), is_number(true) {}
};

// The next of the caller's numbers, right-aligned with spaces in `width`
// columns, or with width 0 as its significant digits.
consteval Piece number(uint16_t width) { return Piece{width, true}; }

// Called only for what a script cannot hold; a compile error, since it is
// not constexpr.
void not_scriptable();

template <size_t N>
consteval Script<N> script(const Piece (&pieces)[N]) {
    if (N > 255) not_scriptable();
    Script<N> s{};
    s.bytes[0] = static_cast<uint8_t>(N);
    for (size_t i = 0; i < N; ++i) {
        uint16_t at = pieces[i].width;
        uint8_t length = 0;
        if (!pieces[i].is_number) {
            if (pieces[i].text.length == 0 || pieces[i].text.length > 255) not_scriptable();
            at = static_cast<uint16_t>(pieces[i].text.data - text::pool);
            length = static_cast<uint8_t>(pieces[i].text.length);
        }
        s.bytes[1 + 3 * i] = length;
        s.bytes[2 + 3 * i] = static_cast<uint8_t>(at & 0xFF);
        s.bytes[3 + 3 * i] = static_cast<uint8_t>(at >> 8);
    }
    return s;
}

// Writes every piece of a script; number fields take `numbers` in order.
void write_pieces(Channel channel, const uint8_t* script, const uint16_t* numbers);

template <size_t N>
inline void write_script(Channel channel, const Script<N>& s, const uint16_t* numbers = nullptr) {
    write_pieces(channel, s.bytes, numbers);
}

}  // namespace qdx
