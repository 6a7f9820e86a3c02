#include "console/decimal.hpp"

namespace qdx {

char digit_image[digit_image_size];

Parsed parse_decimal(const char* text) {
    uint32_t value = 0;
    for (; *text != '\0'; ++text) {
        char c = *text;
        if (c < '0' || c > '9') return {false, 0};
        // value * 10 as value * 2 + value * 8. The three doublings fit
        // while the top three bits are clear; a sum that comes out smaller
        // than what was added has carried out of 32 bits.
        if (value & 0xE0000000u) return {false, 0};
        const uint32_t twice = value << 1;
        const uint32_t eight = value << 3;
        const uint32_t ten = twice + eight;
        if (ten < eight) return {false, 0};
        uint32_t next = ten + static_cast<uint8_t>(c - '0');
        if (next < ten) return {false, 0};
        value = next;
    }
    return {true, value};
}

namespace {

void put_pair(char* at, uint8_t pair) {
    at[0] = static_cast<char>('0' + pair / 10);
    at[1] = static_cast<char>('0' + pair % 10);
}

void put_group(char* at, uint16_t group) {
    put_pair(at, static_cast<uint8_t>(group / 100));
    put_pair(at + 2, static_cast<uint8_t>(group % 100));
}

}  // namespace

Text format_decimal(uint32_t value, uint16_t width, char fill) {
    constexpr uint32_t hundred_million = 100000000u;
    uint8_t hundred_millions = 0;
    // Below 0x05000000 (83,886,080) there is no hundred-million to take.
    if ((value >> 16) >= 0x0500) {
        while (value >= hundred_million) {
            value -= hundred_million;
            ++hundred_millions;
        }
    }
    put_pair(digit_image, hundred_millions);
    put_group(digit_image + 2, static_cast<uint16_t>(value / 10000));
    put_group(digit_image + 6, static_cast<uint16_t>(value % 10000));

    if (width == 0) {
        uint16_t start = 0;
        while (start < digit_image_size - 1 && digit_image[start] == '0') ++start;
        return Text{digit_image + start, static_cast<uint16_t>(digit_image_size - start)};
    }
    char* field = digit_image + (digit_image_size - width);
    for (uint16_t i = 0; i + 1 < width && field[i] == '0'; ++i) field[i] = fill;
    return Text{field, width};
}

}  // namespace qdx
