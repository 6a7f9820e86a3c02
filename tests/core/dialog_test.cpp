// The order questions, driven through the whole dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "dialogs.hpp"
#include "expected.hpp"
#include "fake_platform.hpp"
#include "console/platform.hpp"
#include "order/entry.hpp"

namespace {

using expected::copies_question;
using expected::delivery_question;
using expected::diskettes_question;
using expected::failure;
using expected::start;

// Runs a dialog that stops for want of input after the given answers.
fake::Run answered(const std::vector<std::string>& answers) {
    // What the dialog accepted is still in qdx::order after the run, where the tests look at it.
    return fake::run_dialog(dialogs::answers(answers));
}

std::string repeated(const std::string& question, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += question;
    return s;
}

// Every dialog of the table, on the input as the hosted layers hand it on,
// read as asked, byte by byte and in pieces of 7.
class EveryDialog : public testing::TestWithParam<dialogs::Dialog> {};

TEST_P(EveryDialog, ReadInAnyPieces) {
    const dialogs::Dialog& d = GetParam();
    QDX_SKIP_UNMADE(d);
    for (size_t chunk : {128, 1, 7}) {
        SCOPED_TRACE("read in pieces of " + std::to_string(chunk));
        const fake::Run r = fake::run_dialog(fake::Input{dialogs::as_hosted(d.input), {chunk}});
        dialogs::expect_outcome(d, {r.out, r.err, r.prn, r.exit_code});
        // A form is closed once, right after its last byte; no form, no close.
        long last_printer_write = -1;
        for (size_t i = 0; i < r.writes.size(); ++i)
            if (r.writes[i].channel == qdx::channel_printer)
                last_printer_write = static_cast<long>(i);
        EXPECT_EQ(r.printer_closed_after, r.prn.empty() ? -1 : last_printer_write + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialog, EveryDialog, testing::ValuesIn(dialogs::all()), case_name);

TEST(Copies, InvalidAnswersAreAskedAgainSilently) {
    const std::vector<std::string> invalid = {
        "0", expected::too_many_text, "5 6", "5x", "-5", "", "   ", "65536", "65537", "99999999999",
        "4294967296", "5\t6", "+5", "x 5"};
    // Then 7 copies, or the most an order takes.
    const unsigned copies = expected::at_most(7);
    std::vector<std::string> answers = invalid;
    answers.push_back(std::to_string(copies));
    fake::Run run = answered(answers);
    EXPECT_EQ(run.out, start + repeated(copies_question, invalid.size() + 1) +
                           expected::question_after_copies(copies));
    EXPECT_EQ(qdx::order.copies, copies);
    EXPECT_EQ(run.err, failure);
    EXPECT_EQ(run.exit_code, 1);
}

struct CopiesAnswer {
    const char* name;
    // A std::string, not a pointer, because one of the answers holds a zero byte.
    std::string answer;
    uint16_t copies;
};
void PrintTo(const CopiesAnswer& c, std::ostream* os) { *os << c.name; }

// The counts these answers spell (7, 12, 2 and 5), or the most an order
// takes where that is fewer.
uint16_t copies_up_to(unsigned n) { return static_cast<uint16_t>(expected::at_most(n)); }
const CopiesAnswer accepted_copies[] = {
    {"the most", expected::most_text, static_cast<uint16_t>(expected::most)},
    {"leading zeros", "00" + std::to_string(copies_up_to(7)), copies_up_to(7)},
    {"between spaces", "  " + std::to_string(copies_up_to(12)) + "  ", copies_up_to(12)},
    {"one digit", std::to_string(copies_up_to(2)), copies_up_to(2)},
    {"a zero byte ends the number", std::to_string(copies_up_to(5)) + std::string("\0" "6", 2),
     copies_up_to(5)},
    {"one copy", "1", 1},
};

class CopiesAccepted : public testing::TestWithParam<CopiesAnswer> {};

TEST_P(CopiesAccepted, AsTheNumberItSpells) {
    answered({GetParam().answer});
    EXPECT_EQ(qdx::order.copies, GetParam().copies);
}

INSTANTIATE_TEST_SUITE_P(Copies, CopiesAccepted, testing::ValuesIn(accepted_copies), case_name);

// A single copy can only go on one diskette, so the dialog fills in the 1 itself and goes straight
// to the delivery question.
TEST(Copies, OneCopyAsksNoDiskettes) {
    fake::Run run = answered({"1"});
    EXPECT_EQ(run.out, start + copies_question + delivery_question);
    EXPECT_EQ(qdx::order.diskettes, 1);
}

TEST(Diskettes, BoundedByTheCopies) {
    // The worked example's 6 copies, or the most an order takes: refused
    // are 0, one past the copies, 65,536 past the copies (which a 16-bit
    // count would take) and two numbers.
    const unsigned copies = expected::example_copies;
    if (copies < 2) GTEST_SKIP() << "an order of one copy, the seller's largest, is not asked for its diskettes";
    const std::string c = std::to_string(copies);
    fake::Run run = answered({c, "0", std::to_string(copies + 1), std::to_string(65536 + copies), c + " 1", c});
    EXPECT_EQ(run.out, start + copies_question + repeated(diskettes_question(copies), 5) +
                           delivery_question);
    EXPECT_EQ(qdx::order.diskettes, copies);
    answered({c, "1"});
    EXPECT_EQ(qdx::order.diskettes, 1);
    answered({expected::most_text, expected::most_text});
    EXPECT_EQ(qdx::order.diskettes, expected::most);
}

struct DeliveryAnswer {
    const char* name;
    const char* answer;
    // The letter as the order keeps it, a capital whichever case was typed.
    char delivery;
};
void PrintTo(const DeliveryAnswer& c, std::ostream* os) { *os << c.name; }

const DeliveryAnswer deliveries[] = {
    {"small y", "y", 'Y'},
    {"capital Y", "Y", 'Y'},
    {"small n", "n", 'N'},
    {"N and more words", "N whatever", 'N'},
    {"y after spaces and before a word", "  y please", 'Y'},
};

class DeliveryAccepted : public testing::TestWithParam<DeliveryAnswer> {};

TEST_P(DeliveryAccepted, OneLetterYOrNInEitherCase) {
    // The answer 1 skips the diskettes question, so the case's answer is the one that meets the
    // delivery question.
    answered({"1", GetParam().answer});
    EXPECT_EQ(qdx::order.delivery, GetParam().delivery);
}

INSTANTIATE_TEST_SUITE_P(Delivery, DeliveryAccepted, testing::ValuesIn(deliveries), case_name);

TEST(Delivery, OtherAnswersAreAskedAgain) {
    // The letter must stand alone as the first word, so "yes" and "YN" are refused although "N
    // whatever" is taken. Only spaces separate words here: a tab next to the y spoils it.
    const std::vector<std::string> invalid = {"yes", "x", "YN", "", "   ", "\ty", "y\t"};
    std::vector<std::string> answers = {"1"};
    answers.insert(answers.end(), invalid.begin(), invalid.end());
    fake::Run run = answered(answers);
    EXPECT_EQ(run.out, start + copies_question + repeated(delivery_question, invalid.size() + 1));
    // Still 0, because a refused answer must leave nothing behind in the order.
    EXPECT_EQ(qdx::order.delivery, 0);
}

struct Ended {
    const char* name;
    std::string input;
    std::string out;
    // Why the seller's settings cannot make the case, when they cannot.
    const char* unmade = nullptr;
};
void PrintTo(const Ended& c, std::ostream* os) { *os << c.name; }

const char* const no_diskettes = "an order of one copy, the seller's largest, is not asked for its diskettes";
const Ended ends[] = {
    {"at the copies", "", start + copies_question},
    {"in a last line without CR LF", "12", start + copies_question},
    {"at the diskettes", expected::example_copies_text + "\r\n",
     start + copies_question + expected::question_after_copies(expected::example_copies),
     expected::example_asks_diskettes ? nullptr : no_diskettes},
    {"in the diskettes", expected::example_copies_text + "\r\n" + expected::example_diskettes_text,
     start + copies_question + expected::question_after_copies(expected::example_copies),
     expected::example_asks_diskettes ? nullptr : no_diskettes},
    {"at the delivery", expected::example_order("\r\n"),
     expected::example_up_to_delivery()},
    {"at the print question", "1\r\ny\r\n", expected::screen(1, 1, 'Y')},
    {"in the print question", "1\r\ny\r\nY", expected::screen(1, 1, 'Y')},
};

class EndOfInputCases : public testing::TestWithParam<Ended> {};

TEST_P(EndOfInputCases, EndsWithTheMessage) {
    if (GetParam().unmade) GTEST_SKIP() << GetParam().unmade;
    for (size_t chunk : {1, 7, 128}) {
        fake::Run run = fake::run_dialog(fake::Input{GetParam().input, {chunk}});
        EXPECT_EQ(run.out, GetParam().out) << "read in pieces of " << chunk;
        EXPECT_EQ(run.err, failure);
        EXPECT_EQ(run.prn, "");
        EXPECT_EQ(run.printer_closed_after, -1);
        EXPECT_EQ(run.exit_code, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EndOfInput, EndOfInputCases, testing::ValuesIn(ends), case_name);

TEST(EndOfInput, ReadErrorIsTheSameFailure) {
    fake::Run run = fake::run_dialog(fake::Input{expected::example_copies_text + "\r\n", {128}, true});
    EXPECT_EQ(run.out, start + copies_question + expected::question_after_copies(expected::example_copies));
    EXPECT_EQ(run.err, failure);
    EXPECT_EQ(run.exit_code, 1);
}

TEST(StartUp, ShrinksMemoryOnceBeforeWriting) {
    fake::Run run = fake::run_dialog(dialogs::worked_example);
    // The count matters beside the two zeros below, which would say little if memory had not been
    // shrunk at all.
    EXPECT_EQ(run.shrinks, 1);
    EXPECT_EQ(run.writes_before_shrink, 0u);
    EXPECT_EQ(run.reads_before_shrink, 0u);
    EXPECT_EQ(run.out.substr(0, start.size()), start);
}

TEST(Answers, OverlongLinesAreCutNotJoined) {
    // 130 characters: only the first 125, ending in "7" (or the most an
    // order takes, where that is fewer), are the answer; then 3 diskettes
    // (as many as the copies, where fewer; none asked for one copy).
    const unsigned copies = expected::at_most(7), diskettes = copies < 3 ? copies : 3;
    std::string long_answer = std::string(124, ' ') + std::to_string(copies) + "99999";
    std::vector<std::string> answers = {long_answer};
    if (copies > 1) answers.push_back(std::to_string(diskettes));
    answers.push_back("n");
    answered(answers);
    EXPECT_EQ(qdx::order.copies, copies);
    EXPECT_EQ(qdx::order.diskettes, diskettes);
    EXPECT_EQ(qdx::order.delivery, 'N');
    // Here the "7" is the 126th character: the kept answer is blank; then
    // 2 copies (or the one an order takes).
    const unsigned next = expected::at_most(2);
    std::string cut = std::string(125, ' ') + "7";
    fake::Run run = answered({cut, std::to_string(next)});
    EXPECT_EQ(run.out, start + copies_question + copies_question + expected::question_after_copies(next));
    EXPECT_EQ(qdx::order.copies, next);
}

}  // namespace
