/*
 * Tests qdx::read_line on input that the fake platform hands over in reads of chosen sizes. A line
 * ends only at CR LF, bytes past the capacity are dropped up to that line end, and input that
 * stops before a line end yields no line. read_all resets the reader and gathers lines until a
 * status other than ok, which it keeps. Other tests look at the recorded read requests or at the
 * bytes behind the destination.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "console/line_reader.hpp"
#include "fake_platform.hpp"

namespace {

using qdx::LineReader;
using qdx::LineStatus;

struct Outcome {
    std::vector<std::string> lines;
    LineStatus last;
};

// Reads lines until the reader reports anything but a line.
Outcome read_all(const fake::Input& input, uint16_t capacity = 125) {
    fake::feed(input);
    static LineReader reader;
    // The reader is static, so without this reset bytes buffered from an earlier input could turn
    // up in the next one.
    qdx::reset(reader, 0);
    Outcome outcome;
    char dest[200];
    for (;;) {
        qdx::LineResult r = qdx::read_line(reader, dest, capacity);
        if (r.status != LineStatus::ok) {
            outcome.last = r.status;
            return outcome;
        }
        // The count gives the length, not a terminator, so a zero byte stays in the line.
        outcome.lines.emplace_back(dest, r.count);
    }
}

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

const std::string a125(125, 'a');

// With 124 bytes before it, a CR is the 125th byte and stays in the line; the "b" after it is the
// first byte cut.
const std::vector<Case> cases = {
    {"plain", "abc\r\n", {"abc"}},
    {"empty line", "\r\n", {""}},
    {"lone CR is data", "a\rb\r\n", {"a\rb"}},
    {"lone LF is data", "5\n6\r\n", {"5\n6"}},
    {"CR before CR LF is data", "\r\r\n", {"\r"}},
    {"two lines", "12\r\n34 56\r\n", {"12", "34 56"}},
    {"overlong line keeps 125", std::string(130, 'x') + "\r\nnext\r\n",
     {std::string(125, 'x'), "next"}},
    {"CR at the cut is dropped", std::string(124, 'a') + "\rb\r\n", {std::string(124, 'a') + "\r"}},
    {"CR after a full line is dropped", a125 + "\r\r\n", {a125}},
    {"LF after a full line is dropped", a125 + "\n\r\n", {a125}},
    {"CR then a byte after a full line are dropped", a125 + "\rx\r\n", {a125}},
    {"zero byte is data", std::string("5\0" "6\r\n", 5), {std::string("5\0" "6", 3)}},
    {"unfinished last line is lost", "12\r\nab", {"12"}},
    {"CR LF split as CR then end", "12\r", {}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LineReaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(LineReaderCases, SameLinesWhateverTheReadSizes) {
    const Case& c = GetParam();
    std::vector<std::vector<size_t>> patterns = {{1}, {7}, {128}, {2, 3}};
    // Ends the first read at each place inside the input, so every CR LF is also met cut in two:
    // for "abc\r\n" a split of 4 leaves the LF to a later read.
    for (size_t split = 1; split < c.input.size(); ++split) patterns.push_back({split, 128});
    for (const auto& chunks : patterns) {
        Outcome got = read_all({c.input, chunks});
        EXPECT_EQ(got.lines, c.lines) << "first read of " << chunks[0];
        EXPECT_EQ(got.last, LineStatus::end_of_input);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineReaderCases, ::testing::ValuesIn(cases), case_name);

TEST(LineReader, AsksForItsWholeBufferEveryTime) {
    read_all({"1\r\n22\r\n333\r\n", {1, 2}});
    for (uint16_t asked : fake::current().read_requests) EXPECT_EQ(asked, 128);
}

TEST(LineReader, ReadsOnlyWhenItsBufferIsEmpty) {
    // Two lines in one read: the second comes from the buffer.
    read_all({"12\r\n34\r\n", {128}});
    EXPECT_EQ(fake::current().read_requests.size(), 2u);  // the data, then the end
}

TEST(LineReader, ReadErrorEndsTheLine) {
    Outcome got = read_all({"ok\r\npartial", {4}, true});
    EXPECT_EQ(got.lines, std::vector<std::string>{"ok"});
    EXPECT_EQ(got.last, LineStatus::read_error);
}

TEST(LineReader, SmallCapacityCutsAndResumesAfterTheLineEnd) {
    Outcome got = read_all({"abcdef\r\ngh\r\n", {3}}, 4);
    EXPECT_EQ(got.lines, (std::vector<std::string>{"abcd", "gh"}));
}

// The line's bytes go into `dest`, and at most one byte past its capacity
// is written.
TEST(LineReader, WritesNoFurtherThanOneBytePastItsCapacity) {
    fake::feed({"abcdefgh\r\n\r\n", {128}});
    static LineReader reader;
    qdx::reset(reader, 0);
    for (const uint16_t capacity : {4, 0}) {
        std::string dest(16, '#');
        const qdx::LineResult r = qdx::read_line(reader, dest.data(), capacity);
        EXPECT_EQ(r.status, LineStatus::ok);
        EXPECT_EQ(dest.substr(0, r.count), std::string("abcd").substr(0, capacity));
        // The byte at index capacity goes unchecked. With 4, the 11 bytes from index 5 must still
        // be '#'; with 0, which reads the empty second line, the 15 from index 1.
        EXPECT_EQ(dest.substr(capacity + 1), std::string(15 - capacity, '#')) << capacity;
    }
}

}  // namespace
