// Fixed sequences of output pieces, kept as data: each piece is a slice of
// the text pool or a number field, and each is written by its own counted
// write. Three bytes a piece cost far less than a call per piece.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/platform.hpp"
#include "text/pool.hpp"

namespace qdx {

// A script of N pieces, M of them number fields: its piece count, then
// three bytes a piece: the length of a pool slice (0 for a number field),
// and the slice's pool offset (or the field's width), low byte first. The
// number fields take the caller's M numbers in order, so a script is
// written with exactly as many numbers as it shows.
template <size_t N, size_t M>
struct Script {
    uint8_t bytes[1 + 3 * N];
};

// A number field: the next of the caller's numbers, right-aligned with
// spaces in `width` columns, or with width 0 as its significant digits.
struct NumberField {
    uint16_t width;
};

consteval NumberField number(uint16_t width) { return NumberField{width}; }

// Called only for what a script cannot hold; a compile error, since it is
// not constexpr.
void not_scriptable();

namespace script_detail {

template <typename Piece>
inline constexpr size_t is_number = 0;
template <>
inline constexpr size_t is_number<NumberField> = 1;

consteval void put(uint8_t* at, Text text) {
    if (text.length == 0 || text.length > 255) not_scriptable();
    const uint16_t offset = static_cast<uint16_t>(text.data - text::pool);
    at[0] = static_cast<uint8_t>(text.length);
    at[1] = static_cast<uint8_t>(offset & 0xFF);
    at[2] = static_cast<uint8_t>(offset >> 8);
}

consteval void put(uint8_t* at, NumberField field) {
    at[0] = 0;
    at[1] = static_cast<uint8_t>(field.width & 0xFF);
    at[2] = static_cast<uint8_t>(field.width >> 8);
}

}  // namespace script_detail

// The script of the pieces given, each a pool slice or a number field.
template <typename... Pieces>
consteval auto script(Pieces... pieces) {
    constexpr size_t n = sizeof...(Pieces);
    constexpr size_t m = (script_detail::is_number<Pieces> + ... + 0);
    static_assert(n <= 255, "a script holds at most 255 pieces");
    Script<n, m> s{};
    s.bytes[0] = static_cast<uint8_t>(n);
    size_t i = 0;
    (script_detail::put(s.bytes + 1 + 3 * i++, pieces), ...);
    return s;
}

// Writes every piece of a script; number fields take `numbers` in order.
void write_pieces(Channel channel, const uint8_t* script, const uint16_t* numbers);

template <size_t N>
inline void write_script(Channel channel, const Script<N, 0>& s) {
    write_pieces(channel, s.bytes, nullptr);
}

template <size_t N, size_t M>
inline void write_script(Channel channel, const Script<N, M>& s, const uint16_t (&numbers)[M]) {
    write_pieces(channel, s.bytes, numbers);
}

}  // namespace qdx
