// Checksums over bytes: a CRC-16 bit by bit, a table-driven CRC-8, an
// Adler-like sum, and parsing decimal numbers from text into words.
#include "program.hpp"

// Runs one message through two CRCs and a pair of running sums, then picks the decimal numbers out
// of it and prints each, their count and their total.
volatile char message[] = "6 copies, 2 diskettes, to Canada: 123, 4567, 89, 65535, 0";

uint16_t crc16(const volatile char* s) {
    uint16_t crc = 0xFFFF;
    while (*s) {
        crc ^= static_cast<uint16_t>(static_cast<uint8_t>(*s++) << 8);
        // The top bit is tested before the shift pushes it out, and decides whether the polynomial
        // is applied.
        for (uint8_t k = 0; k < 8; ++k) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

uint8_t table[256];

uint8_t crc8(const volatile char* s) {
    // The table is filled before the loop that reads it. Entry 1 becomes 0x80 after seven shifts
    // and 0x07 after the eighth. A byte counter could not reach 256 to end this loop.
    for (uint16_t i = 0; i < 256; ++i) {
        uint8_t c = static_cast<uint8_t>(i);
        for (uint8_t k = 0; k < 8; ++k) c = (c & 0x80) ? static_cast<uint8_t>((c << 1) ^ 0x07) : static_cast<uint8_t>(c << 1);
        table[i] = c;
    }
    uint8_t crc = 0;
    while (*s) crc = table[static_cast<uint8_t>(crc ^ static_cast<uint8_t>(*s++))];
    return crc;
}

void program() {
    print_hex(crc16(message));
    print_number(crc8(message));
    uint16_t a = 1, b = 0;
    for (const volatile char* s = message; *s; ++s) {
        a = static_cast<uint16_t>((a + static_cast<uint8_t>(*s)) % 251);
        b = static_cast<uint16_t>((b + a) % 251);
    }
    print_hex(static_cast<uint32_t>(b) << 16 | a);
    uint16_t value = 0;
    bool in_number = false;
    uint8_t count = 0;
    int32_t total = 0;
    // The NUL is handled in the body, so that the number ending the text is still printed. The
    // message gives 7 numbers with a total of 70322, too large for 16 bits.
    for (const volatile char* s = message;; ++s) {
        const char c = *s;
        if (c >= '0' && c <= '9') {
            value = static_cast<uint16_t>(value * 10 + static_cast<uint8_t>(c - '0'));
            in_number = true;
        } else {
            // `value` can't tell the number 0 from no number at all, so the flag does.
            if (in_number) {
                print_number(value);
                total += value;
                ++count;
            }
            value = 0;
            in_number = false;
            if (c == 0) break;
        }
    }
    print_number(count);
    print_number(total);
    put('\n');
}
