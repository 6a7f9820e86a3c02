// 32-bit arithmetic: sums with carries, products, comparisons, signed and
// unsigned.
#include "program.hpp"

// Pairs each value with the one three places on, wrapping at the end, and prints their difference
// and comparisons, then a running sum and product.
volatile int32_t values[] = {0, 1, -1, 65535, 65536, -65536, 123456789, -987654, INT32_MAX,
                             INT32_MIN};

void program() {
    const uint8_t n = sizeof values / sizeof values[0];
    int32_t sum = 0;
    uint32_t product = 1;
    for (uint8_t i = 0; i < n; ++i) {
        const int32_t a = values[i];
        const int32_t b = values[(i + 3) % n];
        sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(a));
        // Setting bit 0 keeps every factor odd, so the wrapped product can't become 0.
        product = product * (static_cast<uint32_t>(a) | 1u);
        print_hex(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
        print_number(a < b);
        print_number(static_cast<uint32_t>(a) < static_cast<uint32_t>(b));
        print_number(a == b);
        // Halving first keeps the negation in range: INT32_MIN gives 1073741824.
        print_number(a >= 0 ? a : -(a / 2));
    }
    print_number(sum);
    print_hex(product);
    put('\n');
}
