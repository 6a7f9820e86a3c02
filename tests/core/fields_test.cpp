/*
 * Tests qdx::split_fields, which cuts a line at spaces and reports each piece as a start and
 * length within that line. The last field asked for takes the rest of the line, inner spaces kept.
 * The table's cases ask for two fields, the two tests after it for one and for four. field_text
 * turns a zero length into a visible mark before texts are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "case_name.hpp"
#include "console/fields.hpp"

namespace {

std::string field_text(const std::string& s, qdx::Field f) {
    return f.length == 0 ? "<absent>" : s.substr(f.start, f.length);
}

struct Case {
    const char* name;
    std::string line;
    const char* first;
    const char* rest;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case cases[] = {
    {"one word", "abc", "abc", "<absent>"},
    {"one word between spaces", "  12   ", "12", "<absent>"},
    {"three words", "12 34 56", "12", "34 56"},
    {"the rest without its outer spaces", "5   x  y  ", "5", "x  y"},
    {"empty", "", "<absent>", "<absent>"},
    {"only spaces", "     ", "<absent>", "<absent>"},
    {"a tab is no space", "5\t6", "5\t6", "<absent>"},
    {"two words", "y please", "y", "please"},
    {"a space after one word", "a ", "a", "<absent>"},
    {"a space before two words", " a b", "a", "b"},
};

class SplitFieldsCases : public testing::TestWithParam<Case> {};

TEST_P(SplitFieldsCases, FirstWordAndRest) {
    const Case& c = GetParam();
    // Starting from {9, 9} exposes a field left unset: for "abc" a start of 9 makes substr throw,
    // and for the ten bytes of "5   x  y  " it picks the last space.
    qdx::Field f[2] = {{9, 9}, {9, 9}};
    qdx::split_fields(c.line.data(), static_cast<uint16_t>(c.line.size()), f, 2);
    EXPECT_EQ(field_text(c.line, f[0]), c.first);
    EXPECT_EQ(field_text(c.line, f[1]), c.rest);
}

INSTANTIATE_TEST_SUITE_P(SplitFields, SplitFieldsCases, testing::ValuesIn(cases), case_name);

TEST(SplitFields, OneFieldIsTheLineWithoutOuterSpaces) {
    std::string line = "  a  b c  ";
    qdx::Field f{9, 9};
    qdx::split_fields(line.data(), static_cast<uint16_t>(line.size()), &f, 1);
    EXPECT_EQ(field_text(line, f), "a  b c");
}

TEST(SplitFields, UnusedFieldsAreCleared) {
    std::string line = "one two";
    qdx::Field f[4] = {{9, 9}, {9, 9}, {9, 9}, {9, 9}};
    qdx::split_fields(line.data(), static_cast<uint16_t>(line.size()), f, 4);
    EXPECT_EQ(field_text(line, f[0]), "one");
    EXPECT_EQ(field_text(line, f[1]), "two");
    EXPECT_EQ(f[2].length, 0);
    EXPECT_EQ(f[3].length, 0);
}

}  // namespace
