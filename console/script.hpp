// Fixed sequences of output pieces, kept as data: each piece is a slice of
// the text pool or a number field, and each is written by its own counted
// write. A byte or three a piece cost far less than a call per piece.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/platform.hpp"
#include "text/pool.hpp"

namespace qdx {

// How a script is written down, one code byte a piece:
//   end_of_script                   the script ends;
//   1 to longest_slice              a pool slice of that length, its pool
//                                   offset in the next two bytes, low first;
//   line_end (run_code + 0)         the line end, text::crlf;
//   run_code + n, n = 1 to longest_run
//                                   the n pool bytes from text::spaces on:
//                                   a run of spaces, or a slice that starts
//                                   where they do;
//   number_code + w, w = 0 to widest_field
//                                   a number field of width w.
// Line ends, runs of spaces and number fields are most of the pieces, and
// take one byte each.
namespace script_code {
inline constexpr uint8_t end_of_script = 0x00;
inline constexpr uint8_t longest_slice = 0x7F;
inline constexpr uint8_t line_end = 0x80;
inline constexpr uint8_t run_code = 0x80;
inline constexpr uint8_t number_code = 0xF0;
inline constexpr uint8_t longest_run = number_code - run_code - 1;
inline constexpr uint8_t widest_field = 10;  // the digit image holds ten digits
}  // namespace script_code

// A script with M number fields, written down in N bytes, the end byte
// last. The number fields take the caller's M numbers in order, so a
// script is written with exactly as many numbers as it shows.
template <size_t N, size_t M>
struct Script {
    uint8_t bytes[N];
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

// The pieces of a script as given, written down in `size` bytes of room
// for N pieces of three bytes and the end: what script<> below trims to
// its size. Only ever a compile-time value.
template <size_t N, size_t M>
struct PieceList {
    uint8_t bytes[3 * N + 1];
    size_t size;
    static constexpr size_t numbers = M;
};

namespace script_detail {

template <typename Piece>
inline constexpr size_t is_number = 0;
template <>
inline constexpr size_t is_number<NumberField> = 1;

consteval size_t put(uint8_t* at, Text text) {
    using namespace script_code;
    if (text.data == text::crlf.data && text.length == text::crlf.length) {
        at[0] = line_end;
        return 1;
    }
    if (text.data == text::spaces.data && text.length >= 1 && text.length <= longest_run) {
        at[0] = static_cast<uint8_t>(run_code + text.length);
        return 1;
    }
    if (text.length == 0 || text.length > longest_slice) not_scriptable();
    const uint16_t offset = static_cast<uint16_t>(text.data - text::pool);
    at[0] = static_cast<uint8_t>(text.length);
    at[1] = static_cast<uint8_t>(offset & 0xFF);
    at[2] = static_cast<uint8_t>(offset >> 8);
    return 3;
}

consteval size_t put(uint8_t* at, NumberField field) {
    if (field.width > script_code::widest_field) not_scriptable();
    at[0] = static_cast<uint8_t>(script_code::number_code + field.width);
    return 1;
}

template <auto list>
consteval Script<list.size, decltype(list)::numbers> trimmed() {
    Script<list.size, decltype(list)::numbers> s{};
    for (size_t i = 0; i < list.size; ++i) s.bytes[i] = list.bytes[i];
    return s;
}

}  // namespace script_detail

// The pieces given, each a pool slice or a number field, for script<>.
template <typename... Piece>
consteval auto pieces(Piece... given) {
    constexpr size_t n = sizeof...(Piece);
    constexpr size_t m = (script_detail::is_number<Piece> + ... + 0);
    PieceList<n, m> list{};
    size_t at = 0;
    ((at += script_detail::put(list.bytes + at, given)), ...);
    list.bytes[at++] = script_code::end_of_script;
    list.size = at;
    return list;
}

// The script of a list of pieces, in as many bytes as it takes:
//   constexpr auto greeting = script<pieces(banner, crlf)>;
template <auto list>
inline constexpr auto script = script_detail::trimmed<list>();

// The line ends a script writes: what a page's count of lines is made of.
template <size_t N, size_t M>
consteval uint16_t line_ends(const Script<N, M>& s) {
    uint16_t n = 0;
    for (size_t i = 0; s.bytes[i] != script_code::end_of_script;) {
        const uint8_t code = s.bytes[i];
        if (code == script_code::line_end) ++n;
        i += code <= script_code::longest_slice ? 3 : 1;
    }
    return n;
}

// Writes every piece of a script; number fields take `numbers` in order.
void write_pieces(Channel channel, const uint8_t* codes, const uint16_t* numbers);

template <size_t N>
inline void write_script(Channel channel, const Script<N, 0>& s) {
    write_pieces(channel, s.bytes, nullptr);
}

template <size_t N, size_t M>
inline void write_script(Channel channel, const Script<N, M>& s, const uint16_t (&numbers)[M]) {
    write_pieces(channel, s.bytes, numbers);
}

}  // namespace qdx
