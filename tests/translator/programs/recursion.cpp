// Recursion: functions that call themselves and each other, keeping values
// across the calls in callee-saved registers.
#include "program.hpp"

volatile int16_t inputs[] = {10, 7, 3, 5, -4};

int16_t fib(int16_t n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

// Keeps four values alive across its recursive calls.
int32_t mix(int16_t a, int16_t b, int16_t c, int16_t d) {
    if (a <= 0) return b ^ c ^ d;
    int32_t x = mix(a - 1, c, d, b);
    int32_t y = mix(a - 2, d, b, c);
    return x * 3 + y + a * b - c + d;
}

bool is_odd(int16_t n);
bool is_even(int16_t n) { return n == 0 ? true : is_odd(n - 1); }
bool is_odd(int16_t n) { return n == 0 ? false : is_even(n - 1); }

int16_t ackermann(int16_t m, int16_t n) {
    if (m == 0) return n + 1;
    if (n == 0) return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

void program() {
    print_number(fib(inputs[0]));
    print_number(mix(inputs[1], inputs[2], inputs[3], inputs[4]));
    print_number(is_even(inputs[1]));
    print_number(is_odd(inputs[0]));
    print_number(ackermann(2, inputs[2]));
}
