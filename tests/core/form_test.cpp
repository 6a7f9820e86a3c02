#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs.hpp"
#include "expected.hpp"
#include "fake_platform.hpp"

namespace {

std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = s.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(s.substr(at, end - at));
    lines.push_back(s.substr(at));
    return lines;
}

// The documented runs' bytes, which hold for the default settings only.
TEST(OrderForm, DocumentedRunsByteForByte) {
    if (!expected::default_seller()) GTEST_SKIP() << "seller.hpp is not the default";
    EXPECT_EQ(expected::summary(6, 2, 'Y'), expected::worked_example_summary);
    fake::Run run = fake::run_dialog(dialogs::worked_example);
    EXPECT_EQ(run.prn, expected::form(expected::worked_example_summary));
    EXPECT_EQ(run.out.size(), 748u);
    EXPECT_EQ(fake::run_dialog("1\r\nn\r\nn\r\n").out.size(), 547u);
    EXPECT_EQ(fake::run_dialog("999\r\n999\r\nN\r\nY\r\n").out.size(), 977u);
    const std::vector<std::string> line = split_lines(run.prn);
    EXPECT_EQ(line[0], std::string(26, ' ') + "QDX REGISTRATION/ORDER FORM");
    EXPECT_EQ(line[line.size() - 1], " Thank you for ordering QDX.\r\f");
}

TEST(OrderForm, FieldsLineUpByColumn) {
    fake::Run run = fake::run_dialog(dialogs::worked_example);
    std::vector<std::string> line = split_lines(run.prn);
    auto at = [&](int number) { return line[static_cast<size_t>(number - 1)]; };
    // The title centred: as many spaces before it as the 79 columns leave
    // after it, or one fewer.
    const size_t title = at(1).find_first_not_of(' ');
    EXPECT_EQ(at(1).substr(title), expected::product + " REGISTRATION/ORDER FORM");
    EXPECT_LE(79 - at(1).size() - title, 1u);
    EXPECT_GE(79 - at(1).size(), title);
    EXPECT_EQ(at(15).find('_'), 11u);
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
    fake::Run run = fake::run_dialog("1\r\ny\r\ny\r\n");
    EXPECT_EQ(run.prn, expected::form(expected::summary(1, 1, 'Y')));
    // 38 lines before the summary and 10 after it (the last ends in CR FF),
    // or a line more for each of the payee's own line and the contact line.
    EXPECT_EQ(split_lines(run.prn).size(), 38u + 6u + expected::lines_below_summary());
}

TEST(OrderForm, EndsWithAPageEject) {
    using expected::most;
    fake::Run run = fake::run_dialog(dialogs::largest_order());
    const std::string& end = expected::page_end;
    ASSERT_GE(run.prn.size(), end.size());
    EXPECT_EQ(run.prn.substr(run.prn.size() - end.size()), end);
    EXPECT_EQ(run.prn.substr(run.prn.size() - 2), "\r\f");
    EXPECT_EQ(run.prn, expected::form(expected::summary(most, most, 'N')));
}

// The largest order's form, the longest any order of these settings
// prints, is one sheet of 66 lines at most: 38 above the summary, its 7
// (6 for an order of one copy, on one diskette) and a line for each row
// of the price list it reaches, 10 below (11 or 12 with the payee's own
// line and the contact line).
TEST(OrderForm, TheLargestOrdersFormIsOneSheet) {
    fake::Run run = fake::run_dialog(dialogs::largest_order());
    size_t rows = 0;
    for (const expected::Row& row : expected::price_list())
        if (row.from <= expected::most) ++rows;
    const size_t lines = split_lines(run.prn).size();
    const size_t summary_lines = expected::most > 1 ? 7u : 6u;
    EXPECT_EQ(lines, 38u + summary_lines + rows + expected::lines_below_summary());
    EXPECT_LE(lines, 66u);
    EXPECT_EQ(run.prn.find('\f'), run.prn.size() - 1);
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
    size_t first_printer_write = 0;
    while (run.writes[first_printer_write].channel != 4) ++first_printer_write;
    for (size_t i = first_printer_write; i < run.writes.size(); ++i)
        EXPECT_EQ(run.writes[i].channel, 4);
}

}  // namespace
