#include <gtest/gtest.h>

#include <string>

#include "console/decimal.hpp"

namespace {

std::string str(qdx::Text t) { return std::string(t.data, t.length); }
std::string image() { return std::string(qdx::digit_image, qdx::digit_image_size); }

TEST(ParseDecimal, AcceptsDigitsThatFitIn32Bits) {
    struct { const char* text; uint32_t value; } cases[] = {
        {"0", 0}, {"007", 7}, {"", 0}, {"999", 999}, {"65536", 65536},
        {"4294967295", 4294967295u}, {"0004294967295", 4294967295u},
        {"429496729", 429496729u}, {"1000000000", 1000000000u},
    };
    for (const auto& c : cases) {
        qdx::Parsed p = qdx::parse_decimal(c.text);
        EXPECT_TRUE(p.ok) << c.text;
        EXPECT_EQ(p.value, c.value) << c.text;
    }
}

TEST(ParseDecimal, RejectsOverflowAndNonDigits) {
    // Each overflow path of value * 10 + digit, where it first shows: the
    // value itself (2147483648, then a digit), its double (1073741824), its
    // eightfold (600000000), the tenfold sum (429496730 and 500000000), the
    // digit (4294967290 + 6); and far too many digits.
    for (const char* text : {"21474836480", "10737418240", "6000000000", "4294967300",
                             "5000000000", "4294967296", "42949672950", "99999999999", "12a",
                             "-1", "+1", " 1", "1 ", "5x", "1.0"}) {
        EXPECT_FALSE(qdx::parse_decimal(text).ok) << text;
    }
}

TEST(ParseDecimal, StopsAtTheZeroByte) {
    const char text[] = {'5', '\0', '6', '\0'};
    qdx::Parsed p = qdx::parse_decimal(text);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.value, 5u);
}

TEST(FormatDecimal, ImageAndSignificantDigits) {
    struct { uint32_t value; const char* image; const char* digits; } cases[] = {
        {0, "0000000000", "0"},
        {7, "0000000007", "7"},
        {135, "0000000135", "135"},
        {9414, "0000009414", "9414"},
        {10000, "0000010000", "10000"},
        {65535, "0000065535", "65535"},
        {83886079, "0083886079", "83886079"},
        {83886080, "0083886080", "83886080"},
        {99999999, "0099999999", "99999999"},
        {100000000, "0100000000", "100000000"},
        {999999999, "0999999999", "999999999"},
        {1000000000, "1000000000", "1000000000"},
        {4294967295u, "4294967295", "4294967295"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str(qdx::format_decimal(c.value)), c.digits) << c.value;
        EXPECT_EQ(image(), c.image) << c.value;
    }
}

TEST(FormatDecimal, NarrowFormsWidenWithZeros) {
    EXPECT_EQ(str(qdx::format_decimal(uint8_t{255})), "255");
    EXPECT_EQ(image(), "0000000255");
    EXPECT_EQ(str(qdx::format_decimal(uint16_t{65535})), "65535");
    EXPECT_EQ(str(qdx::format_decimal(uint8_t{0})), "0");
}

TEST(FormatFixed, BlanksLeadingZerosButNeverTheLastCharacter) {
    struct { uint32_t value; uint16_t width; const char* field; } cases[] = {
        {8, 2, " 8"}, {8, 4, "   8"}, {0, 4, "   0"}, {7192, 4, "7192"},
        {100, 2, " 0"}, {22, 2, "22"}, {899, 3, "899"}, {1, 3, "  1"},
        {5, 1, "5"}, {0, 1, "0"}, {4294967295u, 10, "4294967295"}, {0, 10, "         0"},
        {1005, 3, "  5"},
    };
    for (const auto& c : cases) {
        qdx::format_decimal(c.value);
        EXPECT_EQ(str(qdx::format_fixed(c.width, ' ')), c.field)
            << c.value << " width " << c.width;
    }
}

TEST(FormatFixed, WorksInPlaceOnTheImage) {
    qdx::format_decimal(uint32_t{42});
    qdx::Text t = qdx::format_fixed(4, '*');
    EXPECT_EQ(str(t), "**42");
    EXPECT_EQ(image(), "000000**42");
    EXPECT_EQ(t.data, qdx::digit_image + 6);
}

}  // namespace
