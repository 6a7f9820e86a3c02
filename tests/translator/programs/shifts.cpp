// Shifts by variable and constant counts, 16 and 32 bits, logical and
// arithmetic, and rotations built from them.
#include "program.hpp"

// Prints each value under a range of shift counts; the arrays are volatile, so the values are
// loaded at run time and the shifts cannot be folded.
volatile uint16_t words[] = {0, 1, 0x8001, 0x1234, 0xFFFF};
volatile uint32_t longs[] = {0, 1, 0x80000001u, 0x12345678u, 0xFFFFFFFFu};

void program() {
    for (uint8_t i = 0; i < 5; ++i) {
        const uint16_t w = words[i];
        for (uint8_t k = 0; k < 16; ++k) {
            print_hex(static_cast<uint16_t>(w << k));
            print_hex(static_cast<uint16_t>(w >> k));
            print_number(static_cast<int16_t>(w) >> k);
        }
        // Rotates left by 3: 0x8001 gives 0x0008 | 0x0004, that is 0x000C.
        print_hex(static_cast<uint16_t>((w << 3) | (w >> 13)));
        put('\n');
    }
    for (uint8_t i = 0; i < 5; ++i) {
        const uint32_t l = longs[i];
        // The last count is 30; a shift by 32 would be undefined.
        for (uint8_t k = 0; k < 32; k += 3) {
            print_hex(l << k);
            print_hex(l >> k);
            print_number(static_cast<int32_t>(l) >> k);
        }
        print_hex(l << 8);
        print_hex(l >> 16);
        print_number(static_cast<int32_t>(l) >> 1);
        put('\n');
    }
}
