// Bytes and words mixed: signed and unsigned bytes widened, counters of
// one byte over tables of words, bit fields, and 32-bit values built from
// bytes.
#include "program.hpp"

// Prints what each signed byte becomes when widened, shifted, and split into bit fields and
// rebuilt. It then packs four bytes into a 32-bit value and surveys a table of words by their
// unsigned and signed readings.
struct Flags {
    uint8_t low : 3;
    uint8_t middle : 2;
    uint8_t high : 3;
};

volatile int8_t bytes[] = {-128, -1, 0, 1, 127, 64, -65};
volatile uint16_t words[] = {0, 255, 256, 0x7FFF, 0x8000, 0xFFFF};

// `b` is sign-extended and `u` zero-extended: for the byte -1 this is -3 + 255 = 252.
int16_t widen(int8_t b, uint8_t u) { return static_cast<int16_t>(b * 3 + u); }

void program() {
    for (uint8_t i = 0; i < sizeof bytes; ++i) {
        const int8_t b = bytes[i];
        const uint8_t u = static_cast<uint8_t>(b);
        print_number(widen(b, u));
        print_number(b < 0 ? -b : b);
        // Multiplying by 257 copies the byte into both halves: 0x80 gives 0x8080, and 255 just
        // fits as 65535.
        print_number(static_cast<uint16_t>(u) * 257u);
        print_number(static_cast<int8_t>(b >> 2));
        print_number(static_cast<uint8_t>(u >> 3));
        Flags f;
        f.low = static_cast<uint8_t>(u & 7);
        f.middle = static_cast<uint8_t>((u >> 3) & 3);
        f.high = static_cast<uint8_t>(u >> 5);
        // Wraps within two bits: for 127 `middle` goes from 3 to 0, and the rebuilt value is 103.
        f.middle = static_cast<uint8_t>(f.middle + 1);
        print_number(f.low + f.middle * 8 + f.high * 32);
    }
    put('\n');
    uint32_t packed = 0;
    // Takes 0, 1, 127 and 64, first byte highest, giving 0x00017F40.
    for (uint8_t i = 0; i < 4; ++i) packed = packed << 8 | static_cast<uint8_t>(bytes[i + 2]);
    print_hex(packed);
    uint8_t above = 0;
    int16_t lowest = 0x7FFF;
    for (uint8_t i = 0; i < sizeof words / sizeof words[0]; ++i) {
        const uint16_t w = words[i];
        if (w > 0x00FF) ++above;
        const int16_t s = static_cast<int16_t>(w);
        // Compared as signed, 0x8000 is the lowest, -32768.
        if (s < lowest) lowest = s;
        print_number(static_cast<uint8_t>(w));
        print_number(static_cast<uint8_t>(w >> 8));
        print_number(static_cast<int8_t>(w));
    }
    print_number(above);
    print_number(lowest);
    put('\n');
}
