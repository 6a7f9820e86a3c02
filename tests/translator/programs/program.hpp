// What a test program of the translator has: put() for its output, from
// the DOS or the native harness, and numbers printed through it. Its types
// have the same width on both (no plain int), so it prints the same bytes
// on both where its C++ is well defined.
#pragma once

#include <stdint.h>

void put(char c);
void program();

inline void print(const char* s) {
    while (*s) put(*s++);
}

inline void print_number(int32_t v) {
    char digits[12];
    uint8_t n = 0;
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0) put('-');
    while (n) put(digits[--n]);
    put(' ');
}

inline void print_hex(uint32_t v) {
    for (int8_t shift = 28; shift >= 0; shift -= 4) put("0123456789abcdef"[(v >> shift) & 15]);
    put(' ');
}
