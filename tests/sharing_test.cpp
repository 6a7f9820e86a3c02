// Every byte written is a slice of the one text pool or of the digit
// image, and the fills and labels lines have in common are one slice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/decimal.hpp"
#include "fake_platform.hpp"
#include "text/pool.hpp"

namespace {

bool within(const char* p, size_t n, const char* start, size_t size) {
    return p >= start && p + n <= start + size;
}

fake::Run printed_order() {
    const std::string most = std::to_string(qdx::seller.max_copies);
    return fake::run_dialog("0\r\n" + most + "\r\n" + most + "\r\nN\r\nY\r\n");
}

TEST(Sharing, EveryWriteIsASliceOfThePoolOrTheDigitImage) {
    for (const fake::Write& w : printed_order().writes) {
        const bool pool = within(w.data, w.bytes.size(), qdx::text::pool, qdx::text::pool_size);
        const bool digits =
            within(w.data, w.bytes.size(), qdx::digit_image, qdx::digit_image_size);
        EXPECT_TRUE(pool || digits) << '"' << w.bytes << '"';
    }
}

TEST(Sharing, OneRunOfSpacesOneOfUnderscoresOneRule) {
    std::set<const char*> space_runs, underscore_runs, rules;
    for (const fake::Write& w : printed_order().writes) {
        if (w.bytes.find_first_not_of(' ') == std::string::npos) space_runs.insert(w.data);
        if (w.bytes.find_first_not_of('_') == std::string::npos ||
            (w.bytes[0] == ' ' && w.bytes.size() > 1 &&
             w.bytes.find_first_not_of('_', 1) == std::string::npos))
            underscore_runs.insert(w.data);
        if (w.bytes.find("---") != std::string::npos) rules.insert(w.data);
    }
    // Every run of spaces starts where the one run starts.
    EXPECT_EQ(space_runs, std::set<const char*>{qdx::text::pool});
    // Underlines start at the run's leading space or at its first underscore.
    const std::set<const char*> underline_starts = {qdx::text::underline.data,
                                                    qdx::text::underline.data + 1};
    EXPECT_EQ(underscore_runs, underline_starts);
    EXPECT_EQ(rules.size(), 1u);
}

TEST(Sharing, LabelsShareTheirTails) {
    const fake::Run run = printed_order();
    std::set<const char*> otal, label_end, diskette, telephone, phone_field;
    const char* total_start = nullptr;
    for (const fake::Write& w : run.writes) {
        if (w.bytes == "otal:   $") otal.insert(w.data);
        if (w.bytes == ":   $") label_end.insert(w.data);
        if (w.bytes == " diskette") diskette.insert(w.data);
        if (w.bytes == "Telephone") telephone.insert(w.data);
        if (w.bytes.rfind("(___)", 0) == 0) phone_field.insert(w.data);
        if (w.bytes == std::string(37, ' ') + "T") total_start = w.data;
    }
    EXPECT_EQ(otal.size(), 1u);
    EXPECT_EQ(label_end.size(), 1u);
    EXPECT_EQ(diskette.size(), 1u);
    EXPECT_EQ(telephone.size(), 1u);
    EXPECT_EQ(phone_field.size(), 1u);
    // The total line's 37 spaces and "T" are the start of the one run.
    EXPECT_EQ(total_start, qdx::text::pool);
    ASSERT_EQ(otal.size(), 1u);
    EXPECT_EQ(*otal.begin(), qdx::text::pool + 38);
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
