// Scripts: each piece is one write, of the pool slice itself or of the
// number in its field, whatever form the piece takes in the script's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/script.hpp"
#include "fake_platform.hpp"

namespace {

using namespace qdx;
using namespace qdx::text;

constexpr Channel out = channel_output;

// A slice of the pool, as a test names it.
constexpr Text at(uint16_t offset, uint16_t length) { return Text{pool + offset, length}; }
constexpr uint16_t spaces_at = static_cast<uint16_t>(spaces.data - pool);
constexpr uint16_t crlf_at = static_cast<uint16_t>(crlf.data - pool);
constexpr uint16_t longest_run = script_code::longest_run;
constexpr uint16_t longest_slice = script_code::longest_slice;
static_assert(spaces_at + longest_run + 1 <= pool_size && longest_slice + 1 <= pool_size);

struct Expected {
    const char* data;  // where the write must come from, or null for a number
    std::string bytes;
};

Expected slice(Text t) { return Expected{t.data, std::string(t.data, t.length)}; }

void expect_writes(const std::vector<Expected>& expected) {
    const std::vector<fake::Write>& writes = fake::current().writes;
    ASSERT_EQ(writes.size(), expected.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].channel, out) << i;
        EXPECT_EQ(writes[i].bytes, expected[i].bytes) << i;
        if (expected[i].data != nullptr) EXPECT_EQ(writes[i].data, expected[i].data) << i;
    }
}

// The line end, runs of spaces up to the longest one byte holds, and slices
// that start where the spaces start but are longer than that.
TEST(Script, LineEndsAndRunsAreEachOneWriteOfThePool) {
    constexpr auto s = script<pieces(crlf, blanks(1), crlf, crlf, blanks(37), total_line_start,
                                      at(spaces_at, longest_run), at(spaces_at, longest_run + 1),
                                      crlf)>;
    fake::feed({});
    write_script(out, s);
    expect_writes({slice(crlf), slice(blanks(1)), slice(crlf), slice(crlf), slice(blanks(37)),
                   slice(total_line_start), slice(at(spaces_at, longest_run)),
                   slice(at(spaces_at, longest_run + 1)), slice(crlf)});
}

// Slices anywhere in the pool, of one byte to the longest a script holds,
// and one of the line end's two bytes alone.
TEST(Script, SlicesAreWrittenFromWhereTheyStand) {
    constexpr auto s = script<pieces(at(0, 1), at(1, longest_slice), at(crlf_at, 1),
                                      at(crlf_at + 1, 1), at(pool_size - 1, 1), rule, underline)>;
    fake::feed({});
    write_script(out, s);
    expect_writes({slice(at(0, 1)), slice(at(1, longest_slice)), slice(at(crlf_at, 1)),
                   slice(at(crlf_at + 1, 1)), slice(at(pool_size - 1, 1)), slice(rule),
                   slice(underline)});
}

// Number fields take the caller's numbers in order, between slices.
TEST(Script, NumberFieldsTakeTheNumbersInOrder) {
    constexpr auto s = script<pieces(number(0), blanks(2), number(4), crlf, number(1), number(10),
                                      number(3))>;
    fake::feed({});
    write_script(out, s, {65535, 7, 42, 1234, 0});
    expect_writes({{nullptr, "65535"}, slice(blanks(2)), {nullptr, "   7"}, slice(crlf),
                   {nullptr, "2"}, {nullptr, "      1234"}, {nullptr, "  0"}});
}

// A line end, a run of spaces and a number field take one byte each, a
// slice three, and the end one.
TEST(Script, SizeOfEachPiece) {
    EXPECT_EQ(sizeof(script<pieces(crlf)>.bytes), 2u);
    EXPECT_EQ(sizeof(script<pieces(blanks(5), number(3), crlf)>.bytes), 4u);
    EXPECT_EQ(sizeof(script<pieces(rule, crlf, underline)>.bytes), 8u);
    EXPECT_EQ(sizeof(script<pieces(total_line_start)>.bytes), 2u);
}

}  // namespace
