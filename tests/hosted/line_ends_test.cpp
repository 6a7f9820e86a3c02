// Standard input with lone LFs, as the hosted layers hand it to the line
// reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "platform/hosted/hosted.hpp"
#include "platform/hosted/line_ends.hpp"

namespace {

using qdx::hosted::LoneLfTranslation;

// The raw reads: each piece is what one read delivers, then the end (or
// an error).
std::vector<std::string> pieces;
size_t next_piece;
bool fail_at_end;

}  // namespace

// The layer's raw read of standard input.
int16_t qdx::hosted::read_input(char* buffer, uint16_t count) {
    if (next_piece == pieces.size()) return fail_at_end ? -1 : 0;
    const std::string& piece = pieces[next_piece++];
    EXPECT_LE(piece.size(), count);
    piece.copy(buffer, piece.size());
    return static_cast<int16_t>(piece.size());
}

namespace {

struct Translated {
    std::string bytes;
    int16_t last;
};

// Everything translated, taken `ask` bytes at a time.
Translated translate(std::vector<std::string> raw, uint16_t ask = 128, bool fail = false) {
    pieces = std::move(raw);
    next_piece = 0;
    fail_at_end = fail;
    static LoneLfTranslation state;
    state = LoneLfTranslation{};
    Translated t{};
    char buffer[128];
    for (;;) {
        t.last = qdx::hosted::read_translated(state, buffer, ask);
        if (t.last <= 0) return t;
        EXPECT_LE(t.last, ask);
        t.bytes.append(buffer, static_cast<size_t>(t.last));
    }
}

struct Case {
    const char* name;
    std::vector<std::string> raw;  // each read's bytes
    std::string out;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case cases[] = {
    {"lone LFs", {"6\n2\ny\nY\n"}, "6\r\n2\r\ny\r\nY\r\n"},
    {"CR LF kept", {"6\r\n2\r\n"}, "6\r\n2\r\n"},
    {"two LFs", {"\n\n"}, "\r\n\r\n"},
    {"a lone CR stays as it is", {"a\rb\n"}, "a\rb\r\n"},
    {"a CR before CR LF", {"\r\r\n"}, "\r\r\n"},
    {"CR LF split across reads", {"6\r", "\n2\n"}, "6\r\n2\r\n"},
    {"a read a byte", {"6", "\n", "\r", "\n"}, "6\r\n\r\n"},
    {"nothing", {}, ""},
    // A last line without its line end is ended once at the end.
    {"a last line without its end", {"12"}, "12\r\n"},
    {"a last answer without its end", {"6\n2\ny\nN"}, "6\r\n2\r\ny\r\nN\r\n"},
    {"a last read without its end", {"6\r\n", "N"}, "6\r\nN\r\n"},
    {"a last CR taken into the line end", {"N\r"}, "N\r\n"},
    {"a lone CR in a last line", {"a\rb"}, "a\rb\r\n"},
};

class LineEnds : public testing::TestWithParam<Case> {};

TEST_P(LineEnds, AsTheLineReaderTakesThem) {
    Translated t = translate(GetParam().raw);
    EXPECT_EQ(t.bytes, GetParam().out);
    EXPECT_EQ(t.last, 0);
}

INSTANTIATE_TEST_SUITE_P(LoneLfTranslation, LineEnds, testing::ValuesIn(cases), case_name);

TEST(LoneLfTranslation, AFullReadOfLineFeedsDoublesAndIsHandedOutInPieces) {
    const std::string raw(128, '\n');
    std::string doubled;
    for (int i = 0; i < 128; ++i) doubled += "\r\n";
    for (uint16_t ask : {uint16_t{1}, uint16_t{7}, uint16_t{128}})
        EXPECT_EQ(translate({raw, "x\n"}, ask).bytes, doubled + "x\r\n") << ask;
}

TEST(LoneLfTranslation, ReadErrorIsPassedOn) {
    Translated t = translate({"5\n"}, 128, true);
    EXPECT_EQ(t.bytes, "5\r\n");
    EXPECT_LT(t.last, 0);
    // An error is no end of input: an unfinished line stays unfinished.
    t = translate({"5\n6"}, 128, true);
    EXPECT_EQ(t.bytes, "5\r\n6");
    EXPECT_LT(t.last, 0);
}

}  // namespace
