/*
 * Runs whole dialogs on the in-memory platform and checks what reaches standard output and the
 * printer: byte counts, columns, the page's end and the order of writes. Each test feeds its
 * answers to fake::run_dialog and examines the captured run, with expected.hpp supplying full
 * texts where a byte-for-byte match is wanted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs.hpp"
#include "expected.hpp"
#include "fake_platform.hpp"

namespace {

// Pushes what follows the last CR LF too, even when empty, so the result has one more element than
// there are separators.
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = s.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(s.substr(at, end - at));
    lines.push_back(s.substr(at));
    return lines;
}

// The whole runs whose standard output is counted byte by byte; the bytes
// themselves are the table's (dialogs.hpp), on every platform.
TEST(OrderForm, WholeRunsWriteTheirCountedBytes) {
    // The second and third runs differ just in the print answer and both count 547: the form adds
    // nothing to standard output.
    const struct { std::string input; size_t out_bytes; } runs[] = {
        {dialogs::worked_example, 748}, {"1\r\nn\r\ny\r\n", 547}, {"1\r\nn\r\nn\r\n", 547},
        {"999\r\n999\r\nN\r\nY\r\n", 977}};
    for (const auto& r : runs) {
        const fake::Run run = fake::run_dialog(r.input);
        EXPECT_EQ(run.out.size(), r.out_bytes) << r.input;
        EXPECT_EQ(run.err, "") << r.input;
        EXPECT_EQ(run.exit_code, 0) << r.input;
    }
}

TEST(OrderForm, FieldsLineUpByColumn) {
    fake::Run run = fake::run_dialog(dialogs::worked_example);
    std::vector<std::string> line = split_lines(run.prn);
    // Takes the form's line numbers, counted from 1; the index is not range-checked.
    auto at = [&](int number) { return line[static_cast<size_t>(number - 1)]; };
    EXPECT_EQ(at(1).find("QDX"), 26u);
    EXPECT_EQ(at(15).find('_'), 11u);
    // Starts at 30 to get past the first field, which fills columns 11 to 28.
    EXPECT_EQ(at(15).find('_', 30), 34u);
    EXPECT_EQ(at(16).find("Postal"), 11u);
    EXPECT_EQ(at(16).find("Department"), 34u);
    for (size_t column : {11u, 34u, 59u}) {
        EXPECT_EQ(at(18).substr(column, 5), "(___)");
        EXPECT_EQ(at(19).substr(column, 3), column == 59 ? "Fax" : "Tel");
    }
    EXPECT_EQ(at(22).find('_'), 17u);
    EXPECT_EQ(at(22).find('_', 28), 34u);
    EXPECT_EQ(at(23).find("5.25"), 17u);
    EXPECT_EQ(at(23).find("3.5\""), 34u);
    for (const std::string& l : line) EXPECT_LE(l.size(), 79u) << l;
    for (int full : {5, 7, 9, 12, 15, 18, 25, 27, 29, 32, 34, 36}) EXPECT_EQ(at(full).size(), 79u);
}

TEST(OrderForm, OneCopyFormHasTheSixLineSummary) {
    // One copy skips the diskettes question, so the first "y" answers delivery and the second
    // printing.
    fake::Run run = fake::run_dialog("1\r\ny\r\ny\r\n");
    EXPECT_EQ(run.prn, expected::form(expected::summary(1, 1, 'Y')));
    // 38 lines before the summary and 10 after it (the last ends in CR FF).
    EXPECT_EQ(split_lines(run.prn).size(), 38u + 6u + 10u);
}

TEST(OrderForm, EndsWithAPageEject) {
    fake::Run run = fake::run_dialog("999\r\n999\r\nN\r\nY\r\n");
    // Must stop the test here: on a shorter text size() - 6 would wrap and substr would throw.
    ASSERT_GE(run.prn.size(), 6u);
    EXPECT_EQ(run.prn.substr(run.prn.size() - 6), "QDX.\r\f");
}

// After "N" the run is over: a "Y" after it prints nothing.
TEST(PrintQuestion, NoEndsTheRunWithNothingPrinted) {
    fake::Run run = fake::run_dialog("1\r\nn\r\nN\r\nY\r\n");
    EXPECT_EQ(run.out, expected::screen(1, 1, 'N'));
    EXPECT_EQ(run.prn, "");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(OrderForm, NothingReachesThePrinterBeforeTheAnswer) {
    fake::Run run = fake::run_dialog(dialogs::worked_example);
    // The search has no bound, so it relies on this dialog printing a form.
    size_t first_printer_write = 0;
    while (run.writes[first_printer_write].channel != 4) ++first_printer_write;
    // Once printing starts, no write to another channel may follow, which puts the print question
    // before the form.
    for (size_t i = first_printer_write; i < run.writes.size(); ++i)
        EXPECT_EQ(run.writes[i].channel, 4);
}

}  // namespace
