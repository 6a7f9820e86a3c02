/*
 * Checks the conversions between decimal text and 32-bit numbers at the values where their
 * arithmetic could go wrong. Tables of named rows drive the parameterised tests, one for text that
 * parses, one for text that is refused, and one each for plain and fixed-width formatting. The
 * formatting tests share state: a conversion leaves its ten digits in `digit_image`, so a test
 * reads the image right after the call it is about and before the next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "case_name.hpp"
#include "console/decimal.hpp"

namespace {

// Copies by the slice's own length, so a zero byte after the digits is not needed, and the copy
// outlives the next conversion.
std::string str(qdx::Text t) { return std::string(t.data, t.length); }
std::string image() { return std::string(qdx::digit_image, qdx::digit_image_size); }

struct Parse {
    const char* name;
    const char* text;
    uint32_t value;
};
// gtest finds this by argument-dependent lookup and shows the row's name in a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const Parse& c, std::ostream* os) { *os << c.name; }

const Parse fitting[] = {
    {"zero", "0", 0},
    {"leading zeros", "007", 7},
    {"no digits is zero", "", 0},
    {"three digits", "999", 999},
    {"past 16 bits", "65536", 65536},
    {"the largest", "4294967295", 4294967295u},
    {"the largest after zeros", "0004294967295", 4294967295u},
    {"nine digits", "429496729", 429496729u},
    {"ten digits", "1000000000", 1000000000u},
};

class ParseDecimalFits : public testing::TestWithParam<Parse> {};

TEST_P(ParseDecimalFits, IsAccepted) {
    const qdx::Parsed p = qdx::parse_decimal(GetParam().text);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.value, GetParam().value);
}

// gtest requires distinct test names within an instantiation, so two rows of a table must not
// share a name.
INSTANTIATE_TEST_SUITE_P(ParseDecimal, ParseDecimalFits, testing::ValuesIn(fitting), case_name);

// Each overflow path of value * 10 + digit, where it first shows, and far
// too many digits; then what is not a digit.
struct NotANumber {
    const char* name;
    const char* text;
};
void PrintTo(const NotANumber& c, std::ostream* os) { *os << c.name; }

// The numeric rows overflow at different steps. 600000000 still fits when multiplied by 4 but not
// by 8; 500000000 fits eightfold, and adding its double makes 5000000000, past 4294967295.
// 429496729 fits even tenfold, as 4294967290, so only the digit 6 carries it over.
const NotANumber refused[] = {
    {"the value itself 2147483648 then a digit", "21474836480"},
    {"its double 1073741824 then a digit", "10737418240"},
    {"its eightfold 600000000 then a digit", "6000000000"},
    {"the tenfold sum 429496730 then a digit", "4294967300"},
    {"the tenfold sum 500000000 then a digit", "5000000000"},
    {"the digit 6 after 429496729", "4294967296"},
    {"eleven digits", "42949672950"},
    {"eleven nines", "99999999999"},
    {"a letter after digits", "12a"},
    {"a minus sign", "-1"},
    {"a plus sign", "+1"},
    {"a space before", " 1"},
    {"a space after", "1 "},
    {"a letter", "5x"},
    {"a decimal point", "1.0"},
};

class ParseDecimalRefuses : public testing::TestWithParam<NotANumber> {};

TEST_P(ParseDecimalRefuses, OverflowAndNonDigits) {
    EXPECT_FALSE(qdx::parse_decimal(GetParam().text).ok);
}

INSTANTIATE_TEST_SUITE_P(ParseDecimal, ParseDecimalRefuses, testing::ValuesIn(refused), case_name);

TEST(ParseDecimal, StopsAtTheZeroByte) {
    // Spelled as an array so that a digit follows the zero byte: reading on past it would give 56
    // or a refusal, not 5.
    const char text[] = {'5', '\0', '6', '\0'};
    qdx::Parsed p = qdx::parse_decimal(text);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.value, 5u);
}

struct Format {
    const char* name;
    uint32_t value;
    const char* image;
    const char* digits;
};
void PrintTo(const Format& c, std::ostream* os) { *os << c.name; }

const Format formats[] = {
    {"zero", 0, "0000000000", "0"},
    {"one digit", 7, "0000000007", "7"},
    {"three digits", 135, "0000000135", "135"},
    {"four digits", 9414, "0000009414", "9414"},
    {"five digits", 10000, "0000010000", "10000"},
    {"the largest 16 bits", 65535, "0000065535", "65535"},
    {"below 5 times 2 to the 24th", 83886079, "0083886079", "83886079"},
    {"5 times 2 to the 24th", 83886080, "0083886080", "83886080"},
    {"eight nines", 99999999, "0099999999", "99999999"},
    {"nine digits", 100000000, "0100000000", "100000000"},
    {"nine nines", 999999999, "0999999999", "999999999"},
    {"ten digits", 1000000000, "1000000000", "1000000000"},
    {"the largest", 4294967295u, "4294967295", "4294967295"},
};

class FormatDecimalCases : public testing::TestWithParam<Format> {};

TEST_P(FormatDecimalCases, ImageAndSignificantDigits) {
    // The conversion has to run before `image()` is read; swapped, the next check would see the
    // digits of an earlier conversion.
    EXPECT_EQ(str(qdx::format_decimal(GetParam().value)), GetParam().digits);
    EXPECT_EQ(image(), GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(FormatDecimal, FormatDecimalCases, testing::ValuesIn(formats), case_name);

TEST(FormatDecimal, NarrowFormsWidenWithZeros) {
    EXPECT_EQ(str(qdx::format_decimal(uint8_t{255})), "255");
    EXPECT_EQ(image(), "0000000255");
    EXPECT_EQ(str(qdx::format_decimal(uint16_t{65535})), "65535");
    EXPECT_EQ(str(qdx::format_decimal(uint8_t{0})), "0");
}

struct Fixed {
    const char* name;
    uint32_t value;
    uint16_t width;
    const char* field;
};
void PrintTo(const Fixed& c, std::ostream* os) { *os << c.name; }

// A field is the last `width` digits of the image, higher ones being dropped without notice: 1005
// in three is "005", then "  5" once its leading zeros are blanked.
const Fixed fixed[] = {
    {"one digit in two", 8, 2, " 8"},
    {"one digit in four", 8, 4, "   8"},
    {"zero in four", 0, 4, "   0"},
    {"four digits in four", 7192, 4, "7192"},
    {"the last two of 100", 100, 2, " 0"},
    {"two digits in two", 22, 2, "22"},
    {"three digits in three", 899, 3, "899"},
    {"one digit in three", 1, 3, "  1"},
    {"one digit in one", 5, 1, "5"},
    {"zero in one", 0, 1, "0"},
    {"the largest in ten", 4294967295u, 10, "4294967295"},
    {"zero in ten", 0, 10, "         0"},
    {"the last three of 1005", 1005, 3, "  5"},
};

class FormatFixedCases : public testing::TestWithParam<Fixed> {};

TEST_P(FormatFixedCases, BlanksLeadingZerosButNeverTheLastCharacter) {
    EXPECT_EQ(str(qdx::format_fixed(GetParam().value, GetParam().width, ' ')), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(FormatFixed, FormatFixedCases, testing::ValuesIn(fixed), case_name);

// Whatever was converted last, the field holds its own value.
TEST(FormatFixed, PadsItsOwnValueNotTheLastConverted) {
    // Called only for the digits it leaves behind: a field cut from them would read "4321" instead
    // of "  42".
    qdx::format_decimal(uint32_t{987654321});
    EXPECT_EQ(str(qdx::format_fixed(42, 4, ' ')), "  42");
    qdx::format_decimal(uint32_t{7});
    EXPECT_EQ(str(qdx::format_fixed(1005, 3, ' ')), "  5");
}

TEST(FormatFixed, WorksInPlaceOnTheImage) {
    // Four of the ten characters start at offset 6. The padding overwrites the zeros inside the
    // field, while the six before it stay as they were.
    qdx::Text t = qdx::format_fixed(42, 4, '*');
    EXPECT_EQ(str(t), "**42");
    EXPECT_EQ(image(), "000000**42");
    EXPECT_EQ(t.data, qdx::digit_image + 6);
}

}  // namespace
