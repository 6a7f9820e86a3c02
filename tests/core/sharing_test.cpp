// Every byte written is a slice of the one text pool or of the digit
// image, and the fills and labels lines have in common are one slice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/decimal.hpp"
#include "dialogs.hpp"
#include "expected.hpp"
#include "fake_platform.hpp"
#include "text/pool.hpp"

namespace {

bool within(const char* p, size_t n, const char* start, size_t size) {
    return p >= start && p + n <= start + size;
}

fake::Run printed_order() {
    return fake::run_dialog("0\r\n" + dialogs::largest_order());
}

TEST(Sharing, EveryWriteIsASliceOfThePoolOrTheDigitImage) {
    for (const fake::Write& w : printed_order().writes) {
        const bool pool = within(w.data, w.bytes.size(), qdx::text::pool, qdx::text::pool_size);
        const bool digits =
            within(w.data, w.bytes.size(), qdx::digit_image, qdx::digit_image_size);
        EXPECT_TRUE(pool || digits) << '"' << w.bytes << '"';
    }
}

// Where the writes of exactly these bytes come from, and how many there are.
struct Sources {
    std::set<const char*> at;
    int writes = 0;
};

Sources sources_of(const fake::Run& run, const std::string& bytes) {
    Sources s;
    for (const fake::Write& w : run.writes)
        if (w.bytes == bytes) {
            s.at.insert(w.data);
            ++s.writes;
        }
    return s;
}

TEST(Sharing, OneRunOfSpacesOneOfUnderscoresOneRule) {
    const fake::Run run = printed_order();
    const std::string rule_text = " " + std::string(39 + size_t(expected::amount_width()), '-');
    std::set<const char*> space_runs, underscore_runs;
    for (const fake::Write& w : run.writes) {
        if (w.bytes.find_first_not_of(' ') == std::string::npos) space_runs.insert(w.data);
        if (w.bytes.find_first_not_of('_') == std::string::npos ||
            (w.bytes[0] == ' ' && w.bytes.size() > 1 &&
             w.bytes.find_first_not_of('_', 1) == std::string::npos))
            underscore_runs.insert(w.data);
        // A run of dashes is only ever the whole rule: a space and 43 of
        // them, or more under wider amounts.
        if (w.bytes.find("--") != std::string::npos) EXPECT_EQ(w.bytes, rule_text);
    }
    // Every run of spaces starts where the one run starts.
    EXPECT_EQ(space_runs, std::set<const char*>{qdx::text::pool});
    // Underlines start at the run's leading space or at its first underscore.
    const std::set<const char*> underline_starts = {qdx::text::underline.data,
                                                    qdx::text::underline.data + 1};
    EXPECT_EQ(underscore_runs, underline_starts);
    // Two rules in each of the two summaries, from one slice.
    const Sources rule = sources_of(run, rule_text);
    EXPECT_EQ(rule.at.size(), 1u);
    EXPECT_EQ(rule.writes, 4);
}

TEST(Sharing, LabelsShareTheirTails) {
    const fake::Run run = printed_order();
    // Each piece is written whole wherever its lines have it in common, and
    // always from one place: the subtotal and total lines share "otal:   $",
    // both diskette lines " diskette" and ":   $" (in each of the two
    // summaries; an order of one copy, the most these settings take, has
    // the first diskette's line alone), the telephone labels "Telephone"
    // and the three telephone fields one text.
    const int diskette_lines = expected::most > 1 ? 2 : 1;
    const struct { std::string bytes; int writes; } shared[] = {
        {"otal:   $", 4},  {":   $", 2 * diskette_lines}, {" diskette", 2 * diskette_lines},
        {"Telephone", 2},  {"(___)_______________", 2}};
    for (const auto& piece : shared) {
        const Sources s = sources_of(run, piece.bytes);
        EXPECT_EQ(s.writes, piece.writes) << piece.bytes;
        EXPECT_EQ(s.at.size(), 1u) << piece.bytes;
    }
    // The first telephone field is the first 18 characters of the same text.
    const Sources field = sources_of(run, "(___)_______________");
    const Sources first_field = sources_of(run, "(___)_____________");
    EXPECT_EQ(first_field.writes, 1);
    EXPECT_EQ(first_field.at, field.at);
    // The total line's 37 spaces and "T" are the start of the one run, and
    // its "otal:   $" follows them.
    const Sources total_start = sources_of(run, std::string(37, ' ') + "T");
    EXPECT_EQ(total_start.at, std::set<const char*>{qdx::text::pool});
    EXPECT_EQ(sources_of(run, "otal:   $").at, std::set<const char*>{qdx::text::pool + 38});
}

TEST(Sharing, TheFirstCopyAmountIsTheEndOfItsLabel) {
    const fake::Run run = printed_order();
    const char* label = nullptr;
    const char* amount = nullptr;
    for (const fake::Write& w : run.writes) {
        if (w.bytes.rfind("1 copy   @ $", 0) == 0) label = w.data;
        if (label != nullptr && amount == nullptr && w.bytes.size() == 2 && w.data != label)
            amount = w.data;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(amount, label + 12);
}

}  // namespace
