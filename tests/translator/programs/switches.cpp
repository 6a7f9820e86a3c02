// Switches dense enough for a jump table, and sparse ones.
#include "program.hpp"

// Runs each code through both switches, printing the number and the word, then the sum of the
// numbers; volatile keeps the compiler from settling the cases beforehand.
volatile uint8_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 40, 200};

int16_t dense(uint8_t c) {
    switch (c) {
    case 0: return 10;
    case 1: return -3;
    case 2: return 77;
    case 3: return 1000;
    case 4: return 5;
    case 5: return -600;
    case 6: return 2;
    case 7: return 31;
    case 8: return 4;
    default: return 0;
    }
}

const char* sparse(uint8_t c) {
    switch (c) {
    case 1: return "one";
    case 12: return "twelve";
    case 40: return "forty";
    case 200: return "many";
    default: return "-";
    }
}

void program() {
    int32_t total = 0;
    // sizeof is the element count only because each element is one byte.
    for (uint8_t i = 0; i < sizeof codes; ++i) {
        const int16_t d = dense(codes[i]);
        total += d;
        print_number(d);
        print(sparse(codes[i]));
        put(' ');
    }
    // Codes 9, 12, 40 and 200 add 0, so this is 526.
    print_number(total);
    put('\n');
}
