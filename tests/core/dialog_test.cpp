// The order questions, driven through the whole dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs.hpp"
#include "expected.hpp"
#include "fake_platform.hpp"
#include "order/entry.hpp"

namespace {

using expected::copies_question;
using expected::delivery_question;
using expected::diskettes_question;
using expected::failure;
using expected::start;

// Runs a dialog that stops for want of input after the given answers.
fake::Run answered(const std::vector<std::string>& answers) {
    return fake::run_dialog(dialogs::answers(answers));
}

std::string repeated(const std::string& question, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += question;
    return s;
}

// Every dialog of the table, on the input as the hosted layers hand it on,
// read as asked, byte by byte and in pieces of 7.
TEST(Dialog, EveryDialog) {
    for (size_t chunk : {128, 1, 7}) {
        dialogs::expect_every_dialog([&](const dialogs::Dialog& d) {
            const fake::Run r = fake::run_dialog(fake::Input{dialogs::as_hosted(d.input), {chunk}});
            return dialogs::Outcome{r.out, r.err, r.prn, r.exit_code};
        });
    }
}

TEST(Copies, InvalidAnswersAreAskedAgainSilently) {
    const std::vector<std::string> invalid = {
        "0", expected::too_many_text, "5 6", "5x", "-5", "", "   ", "65536", "65537", "99999999999",
        "4294967296", "5\t6", "+5", "x 5"};
    std::vector<std::string> answers = invalid;
    answers.push_back("7");
    fake::Run run = answered(answers);
    EXPECT_EQ(run.out, start + repeated(copies_question, invalid.size() + 1) +
                           diskettes_question(7));
    EXPECT_EQ(qdx::order.copies, 7);
    EXPECT_EQ(run.err, failure);
    EXPECT_EQ(run.exit_code, 1);
}

TEST(Copies, AcceptedForms) {
    struct { std::string answer; uint16_t copies; } cases[] = {
        {expected::most_text, static_cast<uint16_t>(expected::most)}, {"007", 7}, {"  12  ", 12}, {"2", 2}, {std::string("5\0" "6", 3), 5},
        {"1", 1}};
    for (const auto& c : cases) {
        answered({c.answer});
        EXPECT_EQ(qdx::order.copies, c.copies) << c.answer;
    }
}

TEST(Copies, OneCopyAsksNoDiskettes) {
    fake::Run run = answered({"1"});
    EXPECT_EQ(run.out, start + copies_question + delivery_question);
    EXPECT_EQ(qdx::order.diskettes, 1);
}

TEST(Diskettes, BoundedByTheCopies) {
    fake::Run run = answered({"6", "0", "7", "65542", "6 1", "6"});
    EXPECT_EQ(run.out, start + copies_question + repeated(diskettes_question(6), 5) +
                           delivery_question);
    EXPECT_EQ(qdx::order.diskettes, 6);
    answered({"6", "1"});
    EXPECT_EQ(qdx::order.diskettes, 1);
    answered({expected::most_text, expected::most_text});
    EXPECT_EQ(qdx::order.diskettes, expected::most);
}

TEST(Delivery, OneLetterYOrNInEitherCase) {
    struct { std::string answer; char delivery; } cases[] = {
        {"y", 'Y'}, {"Y", 'Y'}, {"n", 'N'}, {"N whatever", 'N'}, {"  y please", 'Y'}};
    for (const auto& c : cases) {
        answered({"1", c.answer});
        EXPECT_EQ(qdx::order.delivery, c.delivery) << c.answer;
    }
}

TEST(Delivery, OtherAnswersAreAskedAgain) {
    const std::vector<std::string> invalid = {"yes", "x", "YN", "", "   ", "\ty", "y\t"};
    std::vector<std::string> answers = {"1"};
    answers.insert(answers.end(), invalid.begin(), invalid.end());
    fake::Run run = answered(answers);
    EXPECT_EQ(run.out, start + copies_question + repeated(delivery_question, invalid.size() + 1));
    EXPECT_EQ(qdx::order.delivery, 0);
}

TEST(EndOfInput, AtEveryQuestionEndsWithTheMessage) {
    struct { std::string input; std::string out; } cases[] = {
        {"", start + copies_question},
        {"12", start + copies_question},  // a last line without CR LF
        {"6\r\n", start + copies_question + diskettes_question(6)},
        {"6\r\n2", start + copies_question + diskettes_question(6)},
        {"6\r\n2\r\n", start + copies_question + diskettes_question(6) + delivery_question},
        {"1\r\ny\r\n", expected::screen(1, 1, 'Y')},
        {"1\r\ny\r\nY", expected::screen(1, 1, 'Y')},
    };
    for (const auto& c : cases) {
        for (size_t chunk : {1, 7, 128}) {
            fake::Run run = fake::run_dialog(fake::Input{c.input, {chunk}});
            EXPECT_EQ(run.out, c.out) << c.input;
            EXPECT_EQ(run.err, failure);
            EXPECT_EQ(run.prn, "");
            EXPECT_EQ(run.exit_code, 1);
        }
    }
}

TEST(EndOfInput, ReadErrorIsTheSameFailure) {
    fake::Run run = fake::run_dialog(fake::Input{"6\r\n", {128}, true});
    EXPECT_EQ(run.out, start + copies_question + diskettes_question(6));
    EXPECT_EQ(run.err, failure);
    EXPECT_EQ(run.exit_code, 1);
}

TEST(StartUp, ShrinksMemoryOnceBeforeWriting) {
    fake::Run run = fake::run_dialog(dialogs::worked_example);
    EXPECT_EQ(run.shrinks, 1);
    EXPECT_EQ(run.writes_before_shrink, 0u);
    EXPECT_EQ(run.reads_before_shrink, 0u);
    EXPECT_EQ(run.out.substr(0, start.size()), start);
}

TEST(Answers, OverlongLinesAreCutNotJoined) {
    // 130 characters: only the first 125, ending in "7", are the answer.
    std::string long_answer = std::string(124, ' ') + "7" + "99999";
    answered({long_answer, "3", "n"});
    EXPECT_EQ(qdx::order.copies, 7);
    EXPECT_EQ(qdx::order.diskettes, 3);
    EXPECT_EQ(qdx::order.delivery, 'N');
    // Here the "7" is the 126th character: the kept answer is blank.
    std::string cut = std::string(125, ' ') + "7";
    fake::Run run = answered({cut, "2"});
    EXPECT_EQ(run.out, start + copies_question + copies_question + diskettes_question(2));
    EXPECT_EQ(qdx::order.copies, 2);
}

}  // namespace
