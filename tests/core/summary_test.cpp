/*
 * Tests the price lines built for a number of copies and the order summary written from an order.
 * build_price_lines fills the shared table qdx::price_lines, and each test that writes a summary
 * builds that table first for the same number of copies. The fake platform collects what is
 * written, and the tests compare it with texts from expected:: or with literal ones. Tests with
 * literal amounts are skipped unless the seller's settings are the default, while the others
 * follow whatever settings are in force.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "expected.hpp"
#include "fake_platform.hpp"
#include "order/order.hpp"
#include "order/summary.hpp"

namespace {

// Feeds empty input to start a new record, so that only this summary is in the text returned. The
// table has to be built for the same copies as the order holds.
std::string summary_of(uint16_t copies, uint16_t diskettes, char delivery) {
    fake::feed({});
    qdx::build_price_lines(copies);
    qdx::write_summary(qdx::channel_output, qdx::Order{copies, diskettes, delivery});
    return fake::current().out;
}

std::vector<std::pair<int, int>> lines_of(uint16_t copies) {
    qdx::build_price_lines(copies);
    std::vector<std::pair<int, int>> rows;
    // An entry with zero copies ends the table, so the loop needs no count of rows.
    for (const qdx::PriceLine* p = qdx::price_lines; p->copies != 0; ++p)
        rows.emplace_back(p->copies, p->unit_price);
    return rows;
}

// The price lines by the price list's rule: a line for each row the
// order's copies reach, holding the copies from its row's copy to the one
// before the next row's, or to the order's last.
std::vector<std::pair<int, int>> reference_lines(unsigned copies) {
    std::vector<std::pair<int, int>> rows;
    const std::vector<expected::Row> list = expected::price_list();
    for (size_t i = 0; i < list.size() && list[i].from <= copies; ++i) {
        // With rows from copy 2 and copy 6 and an order of 6, the first row ends at 5 and holds 5
        // - 2 + 1 = 4 copies, and the second is cut at the order's last copy and holds 1. The
        // list's last row has no successor, so copies + 1 stands in and it runs to the end of the
        // order.
        const unsigned next = i + 1 < list.size() ? list[i + 1].from : copies + 1;
        const unsigned last = next - 1 < copies ? next - 1 : copies;
        rows.emplace_back(static_cast<int>(last - list[i].from + 1), static_cast<int>(list[i].price));
    }
    return rows;
}

TEST(PriceLines, FromTheSchedule) {
    for (unsigned copies = 1; copies <= expected::most; ++copies)
        EXPECT_EQ(lines_of(static_cast<uint16_t>(copies)), reference_lines(copies)) << copies;
}

// Each pair is a number of copies and their unit price. The first copy has its own price and is in
// no row, so one copy gives an empty list and five copies give a row of 4.
TEST(PriceLines, DocumentedExamples) {
    if (!expected::default_seller()) GTEST_SKIP() << "seller.hpp is not the default";
    using Rows = std::vector<std::pair<int, int>>;
    EXPECT_EQ(lines_of(1), Rows{});
    EXPECT_EQ(lines_of(5), (Rows{{4, 22}}));
    EXPECT_EQ(lines_of(6), (Rows{{4, 22}, {1, 18}}));
    EXPECT_EQ(lines_of(100), (Rows{{4, 22}, {5, 18}, {10, 15}, {30, 12}, {50, 10}}));
    EXPECT_EQ(lines_of(999), (Rows{{4, 22}, {5, 18}, {10, 15}, {30, 12}, {50, 10}, {899, 8}}));
}

TEST(PriceLines, ALaterShorterOrderLeavesNothingBehind) {
    // Fills as many rows as an order can, so that anything the shorter order fails to clear shows
    // up below.
    lines_of(static_cast<uint16_t>(expected::most));
    EXPECT_EQ(lines_of(2), reference_lines(2));
    // Every row after the first, not only the one that ends the list.
    for (size_t row = 1; row < qdx::max_price_lines; ++row) {
        EXPECT_EQ(qdx::price_lines[row].copies, 0) << "row " << row;
        EXPECT_EQ(qdx::price_lines[row].unit_price, 0) << "row " << row;
    }
}

TEST(Summary, WorkedExample) {
    EXPECT_EQ(summary_of(6, 2, 'Y'), expected::summary(6, 2, 'Y'));
}

TEST(Summary, LargestOrder) {
    const uint16_t most = static_cast<uint16_t>(expected::most);
    EXPECT_EQ(summary_of(most, most, 'N'), expected::summary(most, most, 'N'));
    EXPECT_EQ(summary_of(most, 1, 'Y'), expected::summary(most, 1, 'Y'));
}

TEST(Summary, WorkedExampleExactly) {
    if (!expected::default_seller()) GTEST_SKIP() << "seller.hpp is not the default";
    EXPECT_EQ(summary_of(6, 2, 'Y'), expected::worked_example_summary);
}

TEST(Summary, LargestOrderExactly) {
    if (!expected::default_seller()) GTEST_SKIP() << "seller.hpp is not the default";
    // The subtotal is the first copy's 28 plus 88, 90, 150, 360, 500 and 7192 from the six rows,
    // 8408 in all. Delivery 'N' charges 8 for the first diskette, and the other 998 cost 1 each,
    // which makes 9414.
    const std::string s = summary_of(999, 999, 'N');
    for (const char* line : {
             "           899 copies @ $ 8 each ..........   $7192.00\r\n",
             "                                  Subtotal:   $8408.00\r\n",
             "                            First diskette:   $   8.00\r\n",
             "                998 additional diskette(s):   $ 998.00\r\n",
             "                                     Total:   $9414.00 (taxes included)\r\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line;
    EXPECT_EQ(s, expected::summary(999, 999, 'N'));
}

// The six lines are the copy, a rule, the subtotal, the first diskette, a rule and the total. One
// copy reaches no row of the price list, and one diskette leaves out the line for additional ones.
TEST(Summary, OneCopyHasSixLines) {
    EXPECT_EQ(expected::lines_of(summary_of(1, 1, 'Y')).size(), 6u);
    EXPECT_EQ(summary_of(1, 1, 'Y'), expected::summary(1, 1, 'Y'));
    if (!expected::default_seller()) GTEST_SKIP() << "seller.hpp is not the default";
    EXPECT_EQ(summary_of(1, 1, 'Y'),
              "             1 copy   @ $28 ...............   $  28.00\r\n"
              "           -------------------------------------------\r\n"
              "                                  Subtotal:   $  28.00\r\n"
              "                            First diskette:   $FREE\r\n"
              "           -------------------------------------------\r\n"
              "                                     Total:   $  28.00 (taxes included)\r\n");
}

// A named set of arguments for summary_of, apart from qdx::Order, which has to be written with its
// namespace here.
struct Order {
    const char* name;
    uint16_t copies, diskettes;
    char delivery;
};
void PrintTo(const Order& o, std::ostream* os) { *os << o.name; }

// On both sides of every row of the default schedule.
const Order boundaries[] = {
    {"2 copies", 2, 1, 'Y'},
    {"5 copies", 5, 1, 'N'},
    {"6 copies and diskettes", 6, 6, 'Y'},
    {"10 copies", 10, 3, 'N'},
    {"11 copies", 11, 1, 'Y'},
    {"20 copies and diskettes", 20, 20, 'N'},
    {"21 copies", 21, 2, 'Y'},
    {"50 copies", 50, 1, 'N'},
    {"51 copies", 51, 50, 'Y'},
    {"100 copies", 100, 1, 'Y'},
    {"101 copies", 101, 1, 'N'},
    {"200 copies", 200, 3, 'Y'},
    {"201 copies", 201, 1, 'Y'},
    {"999 copies", 999, 1, 'Y'},
};

class SummaryOrders : public testing::TestWithParam<Order> {};

TEST_P(SummaryOrders, AtAScheduleBoundary) {
    const Order& o = GetParam();
    // The table is fixed but the seller's limit is not, so orders above that limit are skipped,
    // not failed.
    if (o.copies > expected::most) GTEST_SKIP() << "more copies than the seller takes";
    EXPECT_EQ(summary_of(o.copies, o.diskettes, o.delivery),
              expected::summary(o.copies, o.diskettes, o.delivery));
}

INSTANTIATE_TEST_SUITE_P(Summary, SummaryOrders, testing::ValuesIn(boundaries), case_name);

// And on both sides of every boundary of the seller's own rows.
TEST(Summary, EveryBoundaryOfTheSellersRows) {
    for (const expected::Row& row : expected::price_list()) {
        // The copy before a row starts and the row's first copy: for a row from 6 these are 5,
        // which must not show the row yet, and 6, which puts one copy in it.
        for (unsigned c : {row.from - 1, row.from}) {
            if (c > expected::most) continue;
            const uint16_t copies = static_cast<uint16_t>(c);
            EXPECT_EQ(summary_of(copies, copies, 'N'), expected::summary(c, c, 'N')) << c;
        }
    }
}

TEST(Summary, SpotChecksFromTheSchedule) {
    if (!expected::default_seller()) GTEST_SKIP() << "seller.hpp is not the default";
    // The spaces before the number are part of the match, so a longer number ending in the same
    // digit, such as 14, is not taken for 4.
    EXPECT_NE(summary_of(5, 1, 'Y').find("  4 copies @ $22 each ..........   $  88.00"),
              std::string::npos);
    const std::string s101 = summary_of(101, 1, 'Y');
    EXPECT_NE(s101.find("  1 copies @ $ 8 each ..........   $   8.00"), std::string::npos);
    EXPECT_NE(s101.find("Subtotal:   $1224.00"), std::string::npos);
    // Outside Canada and the U.S.A. the 8 dollars come after the subtotal.
    const std::string n = summary_of(1, 1, 'N');
    EXPECT_NE(n.find("Subtotal:   $  28.00"), std::string::npos);
    EXPECT_NE(n.find("Total:   $  36.00"), std::string::npos);
    EXPECT_NE(summary_of(3, 3, 'Y').find("  2 additional diskette(s):   $   2.00"),
              std::string::npos);
}

TEST(Summary, ColumnsOfEveryLine) {
    const uint16_t most = static_cast<uint16_t>(expected::most);
    // Delivery 'N' matters here: with 'Y' the first diskette's line ends in "$FREE" and has no
    // ".00" to find.
    const std::string s = summary_of(most, most, 'N');
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find("\r\n", at);
        std::string line = s.substr(at, end - at);
        at = end + 2;
        // The amounts' ".00" right after their field, as wide as the
        // largest total needs; the rules end under it.
        const size_t cents_at = 47 + static_cast<size_t>(expected::amount_width());
        // Only the rules contain a dash. With amounts 4 wide, cents_at is 51 and a rule is 54
        // long: 11 spaces and 43 dashes.
        if (line.find('-') != std::string::npos) {
            EXPECT_EQ(line.find_first_not_of(' '), 11u);
            EXPECT_EQ(line.size(), cents_at + 3);
            continue;
        }
        // The search starts at 30 to pass over the unit price's own dollar sign, which stands at
        // column 24 in the lines for copies.
        EXPECT_EQ(line.find('$', 30), 46u) << line;
        EXPECT_EQ(line.substr(cents_at, 3), ".00") << line;
    }
}

TEST(Summary, WrittenTwiceIsTheSame) {
    fake::feed({});
    const qdx::Order order{51, 7, 'N'};
    // Built once for both writes, so the second also shows that writing a summary leaves the table
    // intact.
    qdx::build_price_lines(order.copies);
    qdx::write_summary(qdx::channel_output, order);
    qdx::write_summary(qdx::channel_printer, order);
    EXPECT_EQ(fake::current().out, fake::current().prn);
    EXPECT_EQ(fake::current().out, expected::summary(51, 7, 'N'));
}

TEST(Summary, EveryPieceIsItsOwnWrite) {
    // The total line: 37 spaces and "T" in one piece, then "otal:   $".
    summary_of(1, 1, 'Y');
    const auto& w = fake::current().writes;
    // Stops the test on a short record, where n - 5 would wrap round, being unsigned, and index
    // far outside it.
    ASSERT_GE(w.size(), 5u);
    const size_t n = w.size();
    EXPECT_EQ(w[n - 5].bytes, std::string(37, ' ') + "T");
    EXPECT_EQ(w[n - 4].bytes, "otal:   $");
    char first_copy[8];
    // One copy with a free first diskette totals the first copy's price, padded on the left to the
    // amount's width: 28 in a width of 4 becomes "  28".
    std::snprintf(first_copy, sizeof first_copy, "%*u", expected::amount_width(),
                  unsigned{expected::seller.first_copy_price});
    EXPECT_EQ(w[n - 3].bytes, first_copy);
    EXPECT_EQ(w[n - 2].bytes, ".00 (taxes included)");
    EXPECT_EQ(w[n - 1].bytes, "\r\n");
}

}  // namespace
