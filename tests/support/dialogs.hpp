// Every named dialog, once: its input and what a hosted program must give
// for it (standard output, standard error, the form, the exit code), put
// together from the program's documented texts and the seller's settings
// (expected.hpp); the dialogs assume a largest order of 7 copies or more. Every
// platform's comparison runs the whole table, a test a dialog or through
// expect_every_dialog.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "expected.hpp"

namespace dialogs {

struct Dialog {
    const char* name;
    std::string input;
    std::string out, err, prn;
    int exit_code;
};

// What one run gave.
struct Outcome {
    std::string out, err, prn;
    int exit_code;
};

inline std::string times(const std::string& s, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += s;
    return all;
}

// The worked example's answers, 6 copies, 2 diskettes, Canada or the
// U.S.A., print: with CR LF line ends, as DOS has them, and with LF.
inline const std::string worked_example = "6\r\n2\r\ny\r\nY\r\n";
inline const std::string worked_example_lf = "6\n2\ny\nY\n";

// Each answer followed by `end`.
inline std::string answers(const std::vector<std::string>& lines,
                           const std::string& end = "\r\n") {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

inline std::vector<Dialog> all() {
    using namespace std::string_literals;
    using namespace expected;
    const std::string worked = screen(6, 2, 'Y');
    const std::string worked_form = form(summary(6, 2, 'Y'));
    const auto priced = [](unsigned c, unsigned d, char y) { return form(summary(c, d, y)); };
    const auto after_delivery = [](unsigned c, unsigned d, char y) {
        return crlf + summary(c, d, y) + print_question;
    };
    std::vector<Dialog> table = {
        {"worked example", worked_example, worked, "", worked_form, 0},
        {"worked example LF", worked_example_lf, worked, "", worked_form, 0},
        {"one copy printed", "1\r\nn\r\ny\r\n", screen(1, 1, 'N'), "", priced(1, 1, 'N'), 0},
        {"one copy not printed", "1\nn\nn\n", screen(1, 1, 'N'), "", "", 0},
        {"largest order", answers({most_text, most_text, "N", "Y"}), screen(most, most, 'N'), "",
         priced(most, most, 'N'), 0},
        {"largest order LF", answers({most_text, most_text, "N", "Y"}, "\n"),
         screen(most, most, 'N'), "", priced(most, most, 'N'), 0},
        {"rejected answers", "0\nabc\n3\n4\n3 3\n2\nmaybe\nn\nx\nN\n",
         start + times(copies_question, 3) + times(diskettes_question(3), 3) +
             times(delivery_question, 2) + after_delivery(3, 2, 'N') + print_question,
         "", "", 0},
        {"rejected print answers", "1\r\ny\r\nyes\r\n\r\nno\r\ny now\r\n",
         screen(1, 1, 'Y') + times(print_question, 3), "", priced(1, 1, 'Y'), 0},
        {"every copies rejection",
         "0\n" + too_many_text + "\n5 6\n5x\n-5\n\n   \n65536\n65537\n99999999999\n4294967296\n5\t6\n+5\n007\n"
         "0\n8\n65542\n7\nyes\nx\nYN\n\n   \nN whatever\nY\n",
         start + times(copies_question, 14) + times(diskettes_question(7), 4) +
             times(delivery_question, 6) + after_delivery(7, 7, 'N'),
         "", priced(7, 7, 'N'), 0},
        {"empty", "", start + copies_question, failure, "", 1},
        {"copies unfinished", "6", start + copies_question + diskettes_question(6), failure, "", 1},
        {"at diskettes", "6\n", start + copies_question + diskettes_question(6), failure, "", 1},
        {"diskettes unfinished", "6\r\n2",
         start + copies_question + diskettes_question(6) + delivery_question, failure, "", 1},
        {"at delivery", "6\n2\n",
         start + copies_question + diskettes_question(6) + delivery_question, failure, "", 1},
        {"delivery unfinished", "6\n2\ny", worked, failure, "", 1},
        {"at print", "6\n2\ny\n", worked, failure, "", 1},
        {"at print, after a refused answer", "6\n2\ny\nmaybe\n", worked + print_question, failure,
         "", 1},
        {"print unfinished", "6\n2\ny\nmaybe\nY", worked + print_question, "", worked_form, 0},
        {"N unfinished", "6\n2\ny\nN", worked, "", "", 0},
        {"Y unfinished after CR LF lines", "6\r\n2\r\ny\r\nY", worked, "", worked_form, 0},
        // Here a lone LF ends a line: "5" and "3" are two answers.
        {"lone LF inside a line", "5\n3\r\n",
         start + copies_question + diskettes_question(5) + delivery_question, failure, "", 1},
        {"lone CR is data", "5\r6\n", start + times(copies_question, 2), failure, "", 1},
        {"NUL and tab", "5\0"s "6\n5\t1\n1\ny\nn\n",
         start + copies_question + times(diskettes_question(5), 2) + delivery_question +
             after_delivery(5, 1, 'Y'),
         "", "", 0},
        {"overlong answer", std::string(124, ' ') + "1" + std::string(300, '9') + "\ny\nn\n",
         screen(1, 1, 'Y'), "", "", 0},
        // 125 characters are kept; the CR after them and the byte after
        // that are dropped, not stored past the answer.
        {"a CR past the kept length", "6" + std::string(124, ' ') + "\rx\n2\ny\nn\n", worked, "",
         "", 0},
    };
    // Orders the default schedule reaches across many rows, where the
    // seller's largest order allows them.
    if (most >= 101)
        table.push_back({"many schedule rows", "101\n50\nn\nY\n", screen(101, 50, 'N'), "",
                         priced(101, 50, 'N'), 0});
    if (most >= 201)
        table.push_back({"two hundred and one", "201\n\n201\n3\ny\ny\n",
                         start + copies_question + times(diskettes_question(201), 2) +
                             times(delivery_question, 2) + after_delivery(201, 201, 'Y'),
                         "", priced(201, 201, 'Y'), 0});
    return table;
}

// A dialog as GoogleTest shows it: by its name. With case_name.hpp, a
// platform's test of every dialog is a parameterized test over all(), a
// test a dialog:
//
//   INSTANTIATE_TEST_SUITE_P(Program, EveryDialog, testing::ValuesIn(dialogs::all()), case_name);
inline void PrintTo(const Dialog& d, std::ostream* os) { *os << d.name; }

// What the table says of a dialog, expected of one run of it.
inline void expect_outcome(const Dialog& d, const Outcome& o) {
    EXPECT_EQ(o.out, d.out) << d.name;
    EXPECT_EQ(o.err, d.err) << d.name;
    EXPECT_EQ(o.prn, d.prn) << d.name;
    EXPECT_EQ(o.exit_code, d.exit_code) << d.name;
}

// Runs every dialog of the table through `run` (a platform's way of running
// an input) and expects what the table says of each.
inline void expect_every_dialog(const std::function<Outcome(const Dialog&)>& run) {
    for (const Dialog& d : all()) expect_outcome(d, run(d));
}

// `count` dialogs made of the pieces answers are made of, and now and then
// any byte at all; line ends CR LF, or with `lone_lf` either line end. The
// same seed gives the same cases on every run.
inline std::vector<std::string> random(int count, bool lone_lf) {
    std::mt19937 random(20261222);
    const std::string end = lone_lf ? "\n" : "\r\n";
    const std::vector<std::string> tokens = {
        "0", "1", "2", "6", "9", "99", "999", "1000", "65537", "4294967296", "007", "y", "Y",
        "n", "N", "yes", "x", " ", "   ", "\t", "\r", "\n", std::string(1, '\0'), "\r\n",
        end, "\r\n", end, std::string(60, '5'), std::string(130, ' ')};
    std::vector<std::string> inputs;
    for (int i = 0; i < count; ++i) {
        std::string input;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int t = 0; t < length; ++t) {
            if (random() % 10 == 0)
                input += static_cast<char>(random() % 256);
            else
                input += tokens[random() % tokens.size()];
        }
        inputs.push_back(input);
    }
    return inputs;
}

// What the hosted layers hand the line reader for an input: every LF that
// has no CR before it made CR LF, and a last line without a line end ended
// as if an LF followed. DOS does neither.
inline std::string as_hosted(std::string input) {
    if (!input.empty() && input.back() != '\n') input += '\n';
    std::string s;
    char before = 0;
    for (char c : input) {
        if (c == '\n' && before != '\r') s += '\r';
        s += c;
        before = c;
    }
    return s;
}

}  // namespace dialogs
