// The built program as a user runs it: bytes in, bytes and exit code out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "dialogs.hpp"
#include "expected.hpp"
#include "process.hpp"

namespace {

const std::string program = QDX_PROGRAM;

process::Result run(const std::string& input) {
    process::Options o;
    o.input = input;
    return process::run(o, program);
}

// Every dialog of the table, as its expected bytes have it.
class EveryDialog : public testing::TestWithParam<dialogs::Dialog> {};

TEST_P(EveryDialog, AsItsExpectedBytesHaveIt) {
    QDX_SKIP_UNMADE(GetParam());
    const process::Result r = run(GetParam().input);
    dialogs::expect_outcome(GetParam(), {r.out, r.err, r.prn, r.exit_code});
}

INSTANTIATE_TEST_SUITE_P(Program, EveryDialog, testing::ValuesIn(dialogs::all()), case_name);

TEST(Program, LineEndsSplitAcrossReads) {
    process::Options o;
    o.pieces = dialogs::worked_example_pieces("N");
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.out, expected::example_screen('Y'));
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
