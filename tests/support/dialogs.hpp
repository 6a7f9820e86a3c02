// Every named dialog, once: its input and what a hosted program must give
// for it (standard output, standard error, the form, the exit code), put
// together from the program's documented texts and the seller's settings
// (expected.hpp). The counts a dialog types follow the seller's largest
// order: the worked example's 6 copies, the 7 of the copies rejections and
// so on where it takes them, else as many as it takes; a dialog that needs
// an order the settings cannot make says why (`unmade`) and is skipped.
// Every platform's comparison runs the whole table, a test a dialog or
// through expect_every_dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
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
    // Why the seller's settings cannot make this dialog, when they cannot.
    const char* unmade = nullptr;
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

// The worked example's answers (expected::example_order: 6 copies, 2
// diskettes where the seller's largest order takes them), the home region,
// print: with CR LF line ends, as DOS has them, and with LF.
inline const std::string worked_example = expected::example_order("\r\n") + "y\r\nY\r\n";
inline const std::string worked_example_lf = expected::example_order("\n") + "y\nY\n";

// The worked example with an answer refused at each question: 0 copies,
// its copies; 3 diskettes past them, its diskettes (where asked); x, y;
// maybe, Y. Each must be read in turn for the order to come out right.
inline const std::string worked_example_with_refusals =
    "0\n" + expected::example_copies_text + "\n" +
    (expected::example_asks_diskettes
         ? std::to_string(expected::example_copies + 3) + "\n" + expected::example_diskettes_text + "\n"
         : "") +
    "x\ny\nmaybe\nY\n";

// The worked example's answers and then `print` to the print question,
// read in pieces that split each CR LF (and an answer from its line end).
inline std::vector<std::string> worked_example_pieces(const std::string& print) {
    using expected::example_asks_diskettes;
    const std::string c = expected::example_copies_text, d = expected::example_diskettes_text;
    if (example_asks_diskettes) return {c + "\r", "\n" + d, "\r", "\ny\n", print, "\r\n"};
    return {c + "\r", "\ny", "\r", "\n" + print, "\r\n"};
}

// Each answer followed by `end`.
inline std::string answers(const std::vector<std::string>& lines,
                           const std::string& end = "\r\n") {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// The answers to the copies, the diskettes (where asked: not for one
// copy) and the delivery questions of an order.
inline std::vector<std::string> order(unsigned copies, unsigned diskettes, const std::string& delivery) {
    const std::string c = std::to_string(copies), d = std::to_string(diskettes);
    return copies > 1 ? std::vector<std::string>{c, d, delivery} : std::vector<std::string>{c, delivery};
}
// The largest order's answers, delivered outside the home region and
// printed.
inline std::string largest_order(const std::string& end = "\r\n") {
    return answers(order(expected::most, expected::most, "N"), end) + "Y" + end;
}

inline std::vector<Dialog> all() {
    using namespace std::string_literals;
    using namespace expected;
    const std::string worked = example_screen('Y');
    const std::string worked_form = form(example_summary('Y'));
    const auto priced = [](unsigned c, unsigned d, char y) { return form(summary(c, d, y)); };
    const auto after_delivery = [](unsigned c, unsigned d, char y) {
        return crlf + summary(c, d, y) + print_question;
    };
    const auto text = [](unsigned n) { return std::to_string(n); };
    const char* no_diskettes = "an order of one copy, the seller's largest, is not asked for its diskettes";

    // Rejected answers at each question of an order of 3 copies (or the
    // most an order takes): a diskettes count past the copies, and one
    // of two numbers.
    const unsigned r = at_most(3), r_disks = r > 1 ? r - 1 : 1;
    const std::string rejected_disks =
        r > 1 ? text(r + 1) + "\n" + text(r) + " " + text(r) + "\n" + text(r_disks) + "\n" : "";
    // Every refused copies answer, then 7 copies (or the most an order
    // takes) as "007"; the diskettes refused at 0, past the copies, and at
    // 65,536 past one fewer than the copies, which a 16-bit count would take.
    const unsigned e = at_most(7);
    const std::string every_disks =
        e > 1 ? "0\n" + text(e + 1) + "\n" + text(65536 + e - 1) + "\n" + text(e) + "\n" : "";
    // A lone LF ending the copies of an order of 5 (or the most an order
    // takes), and the next answer.
    const unsigned f = at_most(5);
    const std::string lone_next = f > 1 ? text(at_most(3)) : "y";
    std::vector<Dialog> table = {
        {"worked example", worked_example, worked, "", worked_form, 0},
        {"worked example LF", worked_example_lf, worked, "", worked_form, 0},
        {"one copy printed", "1\r\nn\r\ny\r\n", screen(1, 1, 'N'), "", priced(1, 1, 'N'), 0},
        {"one copy not printed", "1\nn\nn\n", screen(1, 1, 'N'), "", "", 0},
        {"largest order", largest_order(), screen(most, most, 'N'), "", priced(most, most, 'N'), 0},
        {"largest order LF", largest_order("\n"),
         screen(most, most, 'N'), "", priced(most, most, 'N'), 0},
        {"rejected answers", "0\nabc\n" + text(r) + "\n" + rejected_disks + "maybe\nn\nx\nN\n",
         start + times(copies_question, 3) + (r > 1 ? times(diskettes_question(r), 3) : "") +
             times(delivery_question, 2) + after_delivery(r, r_disks, 'N') + print_question,
         "", "", 0},
        {"rejected print answers", "1\r\ny\r\nyes\r\n\r\nno\r\ny now\r\n",
         screen(1, 1, 'Y') + times(print_question, 3), "", priced(1, 1, 'Y'), 0},
        {"every copies rejection",
         "0\n" + too_many_text + "\n5 6\n5x\n-5\n\n   \n65536\n65537\n99999999999\n4294967296\n5\t6\n+5\n00" +
             text(e) + "\n" + every_disks + "yes\nx\nYN\n\n   \nN whatever\nY\n",
         start + times(copies_question, 14) + (e > 1 ? times(diskettes_question(e), 4) : "") +
             times(delivery_question, 6) + after_delivery(e, e, 'N'),
         "", priced(e, e, 'N'), 0},
        {"empty", "", start + copies_question, failure, "", 1},
        {"copies unfinished", example_copies_text,
         start + copies_question + question_after_copies(example_copies), failure, "", 1},
        {"at diskettes", example_copies_text + "\n",
         start + copies_question + question_after_copies(example_copies), failure, "", 1},
        {"diskettes unfinished", example_copies_text + "\r\n" + example_diskettes_text,
         start + copies_question + question_after_copies(example_copies) + delivery_question,
         failure, "", 1},
        {"at delivery", example_order("\n"), example_up_to_delivery(), failure, "", 1},
        {"delivery unfinished", example_order("\n") + "y", worked, failure, "", 1},
        {"at print", example_order("\n") + "y\n", worked, failure, "", 1},
        {"at print, after a refused answer", example_order("\n") + "y\nmaybe\n",
         worked + print_question, failure, "", 1},
        {"print unfinished", example_order("\n") + "y\nmaybe\nY", worked + print_question, "",
         worked_form, 0},
        {"N unfinished", example_order("\n") + "y\nN", worked, "", "", 0},
        {"Y unfinished after CR LF lines", example_order("\r\n") + "y\r\nY", worked, "",
         worked_form, 0},
        // Here a lone LF ends a line: "5" and "3" are two answers.
        {"lone LF inside a line", text(f) + "\n" + lone_next + "\r\n",
         start + copies_question + question_after_copies(f) +
             (f > 1 ? delivery_question : after_delivery(1, 1, 'Y')),
         failure, "", 1},
        {"lone CR is data", "5\r6\n", start + times(copies_question, 2), failure, "", 1},
        {"NUL and tab",
         f > 1 ? text(f) + "\0"s "6\n" + text(f) + "\t1\n1\ny\nn\n" : text(f) + "\0"s "6\ny\nn\n",
         start + copies_question + (f > 1 ? times(diskettes_question(f), 2) : "") +
             delivery_question + after_delivery(f, 1, 'Y'),
         "", "", 0},
        {"overlong answer", std::string(124, ' ') + "1" + std::string(300, '9') + "\ny\nn\n",
         screen(1, 1, 'Y'), "", "", 0},
        // 125 characters are kept; the CR after them and the byte after
        // that are dropped, not stored past the answer.
        {"a CR past the kept length",
         example_copies_text + std::string(125 - example_copies_text.size(), ' ') + "\rx\n" +
             (example_asks_diskettes ? example_diskettes_text + "\n" : "") + "y\nn\n",
         worked, "", "", 0},
        // Orders the default schedule reaches across many rows.
        {"many schedule rows", "101\n50\nn\nY\n", most >= 101 ? screen(101, 50, 'N') : "", "",
         most >= 101 ? priced(101, 50, 'N') : "", 0,
         most >= 101 ? nullptr : "it needs an order of 101 copies; the seller's largest is smaller"},
        {"two hundred and one", "201\n\n201\n3\ny\ny\n",
         most >= 201 ? start + copies_question + times(diskettes_question(201), 2) +
                           times(delivery_question, 2) + after_delivery(201, 201, 'Y')
                     : "",
         "", most >= 201 ? priced(201, 201, 'Y') : "", 0,
         most >= 201 ? nullptr : "it needs an order of 201 copies; the seller's largest is smaller"},
    };
    if (!example_asks_diskettes)
        for (Dialog& d : table)
            if (d.name == "at diskettes"s || d.name == "diskettes unfinished"s) d.unmade = no_diskettes;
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
    if (d.unmade) return;
    EXPECT_EQ(o.out, d.out) << d.name;
    EXPECT_EQ(o.err, d.err) << d.name;
    EXPECT_EQ(o.prn, d.prn) << d.name;
    EXPECT_EQ(o.exit_code, d.exit_code) << d.name;
}

// Runs every dialog of the table through `run` (a platform's way of running
// an input) and expects what the table says of each.
// A dialog the settings cannot make is said and passed over.
inline void expect_every_dialog(const std::function<Outcome(const Dialog&)>& run) {
    for (const Dialog& d : all()) {
        if (d.unmade) {
            std::printf("not run, \"%s\": %s\n", d.name, d.unmade);
            continue;
        }
        expect_outcome(d, run(d));
    }
}

// In a test of one dialog: skips it, saying why, when the settings cannot
// make it.
#define QDX_SKIP_UNMADE(d) \
    if ((d).unmade) GTEST_SKIP() << (d).unmade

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
