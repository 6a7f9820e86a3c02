// The built program as a user runs it: bytes in, bytes and exit code out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs.hpp"
#include "expected.hpp"
#include "process.hpp"

namespace {

using expected::copies_question;
using expected::delivery_question;
using expected::diskettes_question;
using expected::start;
using dialogs::answers;

const std::string program = QDX_PROGRAM;

process::Result run(const std::string& input) {
    process::Options o;
    o.input = input;
    return process::run(o, program);
}

struct WholeRun {
    std::vector<std::string> answers;
    unsigned copies, diskettes;
    char delivery;
    bool printed;
    size_t out_bytes;
};

const WholeRun whole_runs[] = {
    {{"6", "2", "y", "Y"}, 6, 2, 'Y', true, 748},
    {{"1", "n", "y"}, 1, 1, 'N', true, 547},
    {{"1", "n", "n"}, 1, 1, 'N', false, 547},
    {{"999", "999", "N", "Y"}, 999, 999, 'N', true, 977},
};

TEST(Program, WholeRunsWithEitherLineEnd) {
    for (const WholeRun& w : whole_runs) {
        for (const char* end : {"\r\n", "\n"}) {
            process::Result r = run(answers(w.answers, end));
            EXPECT_EQ(r.out, expected::screen(w.copies, w.diskettes, w.delivery));
            EXPECT_EQ(r.out.size(), w.out_bytes);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_EQ(r.prn, w.printed ? expected::form(expected::summary(
                                             w.copies, w.diskettes, w.delivery))
                                       : "");
        }
    }
}

TEST(Program, RejectedAnswersAreAskedAgain) {
    process::Result r = run(answers({"0", "abc", "3", "4", "3 3", "2", "maybe", "n", "x", "N"}, "\n"));
    EXPECT_EQ(r.out, start + copies_question + copies_question + copies_question +
                         diskettes_question(3) + diskettes_question(3) + diskettes_question(3) +
                         delivery_question + delivery_question + expected::crlf +
                         expected::summary(3, 2, 'N') + expected::print_question +
                         expected::print_question);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.prn, "");
}

TEST(Program, EndOfInputAtEachQuestion) {
    struct { std::string input; std::string out; } cases[] = {
        {"", start + copies_question},
        {"6\n", start + copies_question + diskettes_question(6)},
        {"6\n2\n", start + copies_question + diskettes_question(6) + delivery_question},
        {"6\n2\ny\n", expected::screen(6, 2, 'Y')},
        {"6\n2\ny\nmaybe\n", expected::screen(6, 2, 'Y') + expected::print_question},
    };
    for (const auto& c : cases) {
        process::Result r = run(c.input);
        EXPECT_EQ(r.out, c.out) << c.input;
        EXPECT_EQ(r.err, expected::failure) << c.input;
        EXPECT_EQ(r.prn, "");
        EXPECT_EQ(r.exit_code, 1);
    }
}

// A file whose last line has no line end, as some editors save it: that
// answer counts as if the line were ended.
TEST(Program, LastAnswerWithoutALineEndCounts) {
    const std::string form = expected::form(expected::worked_example_summary);
    struct { std::string input; std::string out; std::string err; std::string prn; int exit_code; }
        cases[] = {
            {"6\n2\ny\nN", expected::screen(6, 2, 'Y'), "", "", 0},
            {"6\r\n2\r\ny\r\nY", expected::screen(6, 2, 'Y'), "", form, 0},
            {"6\n2\ny\nmaybe\nY", expected::screen(6, 2, 'Y') + expected::print_question, "",
             form, 0},
            {"6", start + copies_question + diskettes_question(6), expected::failure, "", 1},
            {"6\r\n2", start + copies_question + diskettes_question(6) + delivery_question,
             expected::failure, "", 1},
        };
    for (const auto& c : cases) {
        process::Result r = run(c.input);
        EXPECT_EQ(r.out, c.out) << c.input;
        EXPECT_EQ(r.err, c.err) << c.input;
        EXPECT_EQ(r.prn, c.prn) << c.input;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.input;
    }
}

TEST(Program, LoneLineFeedsEndLinesHere) {
    // "5" LF "3" CR LF is one answer on DOS; here it is two lines, 5 and 3.
    process::Result r = run("5\n3\r\n");
    EXPECT_EQ(r.out, start + copies_question + diskettes_question(5) + delivery_question);
    EXPECT_EQ(r.exit_code, 1);
    // A CR before the LF belongs to the line end; a lone CR is data.
    EXPECT_EQ(run("5\r6\n").out, start + copies_question + copies_question);
}

TEST(Program, NulAndTabBearingAnswers) {
    process::Result r = run(std::string("5\0" "6\n5\t1\n1\ny\nn\n", 14));
    EXPECT_EQ(r.out, start + copies_question + diskettes_question(5) + diskettes_question(5) +
                         delivery_question + expected::crlf + expected::summary(5, 1, 'Y') +
                         expected::print_question);
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Program, OverlongAnswerIsCut) {
    process::Result r = run(std::string(124, ' ') + "1" + std::string(300, '9') + "\ny\nn\n");
    EXPECT_EQ(r.out, expected::screen(1, 1, 'Y'));
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Program, LineEndsSplitAcrossReads) {
    process::Options o;
    o.pieces = {"6\r", "\n2", "\r", "\ny\n", "N", "\r\n"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.out, expected::screen(6, 2, 'Y'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Program, ArgumentsAndEnvironmentChangeNothing) {
    process::Options o;
    o.input = "1\ny\nn\n";
    o.env = {"LANG=de_DE.UTF-8", "QDX=1", "LPDEST=nowhere"};
    o.args = {"--help", "-v", "5", "order.txt"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.out, expected::screen(1, 1, 'Y'));
    EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
