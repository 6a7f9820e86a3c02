// The built program as a user runs it: bytes in, bytes and exit code out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs.hpp"
#include "expected.hpp"
#include "process.hpp"

namespace {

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
    size_t out_bytes;  // as documented, for the default settings
};

const WholeRun whole_runs[] = {
    {{"6", "2", "y", "Y"}, 6, 2, 'Y', true, 748},
    {{"1", "n", "y"}, 1, 1, 'N', true, 547},
    {{"1", "n", "n"}, 1, 1, 'N', false, 547},
    {{expected::most_text, expected::most_text, "N", "Y"}, expected::most, expected::most, 'N',
     true, 977},
};

TEST(Program, WholeRunsWithEitherLineEnd) {
    for (const WholeRun& w : whole_runs) {
        for (const char* end : {"\r\n", "\n"}) {
            process::Result r = run(answers(w.answers, end));
            EXPECT_EQ(r.out, expected::screen(w.copies, w.diskettes, w.delivery));
            if (expected::default_seller()) EXPECT_EQ(r.out.size(), w.out_bytes);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_EQ(r.prn, w.printed ? expected::form(expected::summary(
                                             w.copies, w.diskettes, w.delivery))
                                       : "");
        }
    }
}

// Every dialog of the table, as its expected bytes have it.
TEST(Program, EveryDialog) {
    dialogs::expect_every_dialog([](const dialogs::Dialog& d) {
        const process::Result r = run(d.input);
        return dialogs::Outcome{r.out, r.err, r.prn, r.exit_code};
    });
}

TEST(Program, LineEndsSplitAcrossReads) {
    process::Options o;
    o.pieces = {"6\r", "\n2", "\r", "\ny\n", "N", "\r\n"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.out, expected::screen(6, 2, 'Y'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
}

// Options, a locale or a printer named for lp change nothing: the form still
// goes to fd 4, byte for byte.
TEST(Program, ArgumentsAndEnvironmentChangeNothing) {
    process::Options o;
    o.input = "1\ny\ny\n";
    o.env = {"LANG=de_DE.UTF-8", "QDX=1", "LPDEST=nowhere", "PRINTER=nowhere"};
    o.args = {"--help", "-v", "5", "order.txt"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.out, expected::screen(1, 1, 'Y'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.prn, expected::form(expected::summary(1, 1, 'Y')));
    EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
