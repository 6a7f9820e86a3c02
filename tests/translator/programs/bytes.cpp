// Byte operations: strings, character classes, byte arithmetic that wraps,
// and bytes in and out of words.
#include "program.hpp"

// Folds a text to upper case while counting its letters and digits, then combines each octet with
// its neighbour, the last with the first.
volatile char text[] = "Hello, World 0123 qdx!";
volatile uint8_t octets[] = {0, 1, 127, 128, 200, 255};

void program() {
    char upper[sizeof text];
    uint8_t letters = 0, digits = 0;
    // `sizeof` includes the final NUL, so `upper` is terminated when it is printed.
    for (uint8_t i = 0; i < sizeof text; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z')) ++letters;
        if (c >= '0' && c <= '9') ++digits;
        upper[i] = c;
    }
    print(upper);
    put(' ');
    print_number(letters);
    print_number(digits);
    for (uint8_t i = 0; i < sizeof octets; ++i) {
        const uint8_t a = octets[i];
        const uint8_t b = octets[(i + 1) % sizeof octets];
        // The casts wrap the results to a byte: 200 and 255 give 199 here and 201 for the
        // difference.
        print_number(static_cast<uint8_t>(a + b));
        print_number(static_cast<uint8_t>(a - b));
        print_number(static_cast<int8_t>(a));
        print_number(static_cast<uint8_t>(a ^ b));
        print_number(static_cast<uint8_t>(a & ~b));
        print_hex(static_cast<uint16_t>(a << 8 | b));
        print_number(a > b);
        // Signedness can reverse the order: 127 > 128 is false, but as signed bytes 127 > -128 is
        // true.
        print_number(static_cast<int8_t>(a) > static_cast<int8_t>(b));
    }
    put('\n');
}
