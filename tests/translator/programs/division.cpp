// Division and remainder, 16 and 32 bits, signed and unsigned, by
// variables and by constants.
#include "program.hpp"

// Divides every value in a table by every other and by itself, first in 16 and then in 32 bits,
// both as signed and as unsigned numbers.
volatile int16_t narrow[] = {0, 1, -1, 7, -7, 100, -300, 12345, INT16_MAX, INT16_MIN};
volatile int32_t wide[] = {0, 1, -1, 7, -7, 100000, -300000, 123456789, INT32_MAX, INT32_MIN};

void program() {
    for (uint8_t i = 0; i < 10; ++i) {
        for (uint8_t j = 0; j < 10; ++j) {
            const int16_t a = narrow[i], b = narrow[j];
            // Leaves out the two undefined cases: a zero divisor, and the lowest value over -1,
            // whose quotient doesn't fit.
            if (b == 0 || (a == INT16_MIN && b == -1)) continue;
            print_number(a / b);
            // The remainder takes the dividend's sign: -300 by 7 gives -42 and -6.
            print_number(a % b);
            print_number(static_cast<uint16_t>(a) / static_cast<uint16_t>(b));
            print_number(static_cast<uint16_t>(a) % static_cast<uint16_t>(b));
        }
        put('\n');
    }
    for (uint8_t i = 0; i < 10; ++i) {
        for (uint8_t j = 0; j < 10; ++j) {
            const int32_t a = wide[i], b = wide[j];
            if (b == 0 || (a == INT32_MIN && b == -1)) continue;
            print_number(a / b);
            print_number(a % b);
            print_hex(static_cast<uint32_t>(a) / static_cast<uint32_t>(b));
            print_hex(static_cast<uint32_t>(a) % static_cast<uint32_t>(b));
        }
        // Constant divisors, once per value: 123456789 gives 12345678 and then 789.
        print_number(wide[i] / 10);
        print_number(wide[i] % 1000);
        put('\n');
    }
}
