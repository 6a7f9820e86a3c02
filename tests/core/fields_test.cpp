#include <gtest/gtest.h>

#include <string>

#include "console/fields.hpp"

namespace {

std::string field_text(const std::string& s, qdx::Field f) {
    return f.length == 0 ? "<absent>" : s.substr(f.start, f.length);
}

struct Case {
    std::string line;
    const char* first;
    const char* rest;
};

TEST(SplitFields, FirstWordAndRest) {
    const Case cases[] = {
        {"abc", "abc", "<absent>"},
        {"  12   ", "12", "<absent>"},
        {"12 34 56", "12", "34 56"},
        {"5   x  y  ", "5", "x  y"},
        {"", "<absent>", "<absent>"},
        {"     ", "<absent>", "<absent>"},
        {"5\t6", "5\t6", "<absent>"},
        {"y please", "y", "please"},
        {"a ", "a", "<absent>"},
        {" a b", "a", "b"},
    };
    for (const Case& c : cases) {
        qdx::Field f[2] = {{9, 9}, {9, 9}};
        qdx::split_fields(c.line.data(), static_cast<uint16_t>(c.line.size()), f, 2);
        EXPECT_EQ(field_text(c.line, f[0]), c.first) << '"' << c.line << '"';
        EXPECT_EQ(field_text(c.line, f[1]), c.rest) << '"' << c.line << '"';
    }
}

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
