// The one check of the seller's settings, called on settings that cannot
// work: the problem it finds first, and what its message says.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "order/settings.hpp"

namespace {

using qdx::Problem;
using qdx::Settings;

// Settings that work: the shipped ones.
constexpr Settings sound{
    .product = "QDX",
    .version = "1.1",
    .payee_name = "Maplewick Softworks",
    .payee_street = "Box 1100, 404 Imaginary Lane",
    .payee_town = "Nowhereville, Ontario",
    .payee_postal = "Z9Z 9Z9  CANADA",
    .first_copy_price = 28,
    .schedule = {{4, 22}, {5, 18}, {10, 15}, {30, 12}, {50, 10}, {65535, 8}},
    .negotiable_over = 200,
    .max_copies = 999,
    .outside_delivery_charge = 8,
    .additional_diskette_price = 1,
};

template <typename Change>
constexpr Settings with(Change change) {
    Settings s = sound;
    change(s);
    return s;
}

constexpr const char* chars_52 = "A product name of fifty-two characters, all printabl";
constexpr const char* chars_53 = "A product name of fifty-three characters, all printab";
constexpr const char* chars_64 = "A line of sixty-four characters: as long as the form has room...";
constexpr const char* chars_65 = "A line of sixty-five characters: longer than the form has room...";

struct Case {
    const char* setting;  // the setting changed, and to what
    Settings settings;
    Problem problem;
    const char* says;  // part of the message, naming the setting and its limit
};

// clang-format off
constexpr Case cases[] = {
    {"product empty", with([](Settings& s) { s.product = ""; }), Problem::product,
     "seller.hpp: .product must be 1 to 52 printable ASCII characters"},
    {"product of 53", with([](Settings& s) { s.product = chars_53; s.version = "1"; }),
     Problem::product, "1 to 52"},
    {"product with a tab", with([](Settings& s) { s.product = "Q\tX"; }), Problem::product, "printable ASCII"},
    {"product not ASCII", with([](Settings& s) { s.product = "Q\xC3\xA9X"; }), Problem::product, "printable ASCII"},
    {"product of 52, version of 2", with([](Settings& s) { s.product = chars_52; s.version = "10"; }),
     Problem::version, "seller.hpp: .version must be 1 or more printable ASCII characters, and at "
                       "most 53 with .product"},
    {"version empty", with([](Settings& s) { s.version = ""; }), Problem::version, ".version must be 1 or more"},
    {"payee_name of 20", with([](Settings& s) { s.payee_name = "A name of twenty chr"; }),
     Problem::payee_name, "seller.hpp: .payee_name must be 1 to 19 printable ASCII characters"},
    {"payee_name empty", with([](Settings& s) { s.payee_name = ""; }), Problem::payee_name, "1 to 19"},
    {"payee_street of 65", with([](Settings& s) { s.payee_street = chars_65; }), Problem::payee_street,
     "seller.hpp: .payee_street, the address's second line, must be 1 to 64"},
    {"payee_town of 65", with([](Settings& s) { s.payee_town = chars_65; }), Problem::payee_town,
     "seller.hpp: .payee_town, the address's third line, must be 1 to 64"},
    {"payee_postal of 65", with([](Settings& s) { s.payee_postal = chars_65; }), Problem::payee_postal,
     "seller.hpp: .payee_postal, the address's fourth line, must be 1 to 64"},
    {"first_copy_price 0", with([](Settings& s) { s.first_copy_price = 0; }), Problem::first_copy_price,
     "seller.hpp: .first_copy_price must be from 1 to 99"},
    {"first_copy_price 100", with([](Settings& s) { s.first_copy_price = 100; }),
     Problem::first_copy_price, "from 1 to 99"},
    {"max_copies 0", with([](Settings& s) { s.max_copies = 0; }), Problem::max_copies,
     "seller.hpp: .max_copies must be from 1 to 999"},
    {"max_copies 1000", with([](Settings& s) { s.max_copies = 1000; }), Problem::max_copies, "1 to 999"},
    {"negotiable_over 0", with([](Settings& s) { s.negotiable_over = 0; }), Problem::negotiable_over,
     "seller.hpp: .negotiable_over must be from 1 to .max_copies"},
    {"negotiable_over past max_copies",
     with([](Settings& s) { s.max_copies = 500; s.negotiable_over = 501; }), Problem::negotiable_over,
     "1 to .max_copies"},
    {"schedule's first row of no copies",
     with([](Settings& s) { s.schedule[0] = {0, 22}; }), Problem::schedule_gap,
     "seller.hpp: .schedule: a row of 0 copies may only follow every row in use"},
    {"schedule with an empty row inside",
     with([](Settings& s) { s.schedule[2] = {0, 0}; }), Problem::schedule_gap, "a row of 0 copies"},
    {"schedule price 0", with([](Settings& s) { s.schedule[3].unit_price = 0; }),
     Problem::schedule_price, "seller.hpp: .schedule: every row's price must be from 1 to 99"},
    {"schedule price 100", with([](Settings& s) { s.schedule[0] = {1, 100}; }),
     Problem::schedule_price, "from 1 to 99"},
    {"schedule short of max_copies",
     with([](Settings& s) { s.schedule[5] = {0, 0}; }), Problem::schedule_short,
     "seller.hpp: .schedule: the rows must hold .max_copies - 1 copies"},
    {"outside_delivery_charge 0", with([](Settings& s) { s.outside_delivery_charge = 0; }),
     Problem::outside_delivery_charge, "seller.hpp: .outside_delivery_charge must be from 1 to 9999"},
    {"outside_delivery_charge 10000",
     with([](Settings& s) { s.outside_delivery_charge = 10000; }), Problem::outside_delivery_charge,
     "1 to 9999"},
    {"additional_diskette_price 0", with([](Settings& s) { s.additional_diskette_price = 0; }),
     Problem::additional_diskette_price, "seller.hpp: .additional_diskette_price must be from 1"},
    {"additional_diskette_price 11 for 998 diskettes",
     with([](Settings& s) { s.additional_diskette_price = 11; }), Problem::additional_diskette_price,
     "(.max_copies - 1) times it at most 9999"},
    {"a row's amount of 5 digits", with([](Settings& s) { s.schedule[5].unit_price = 12; }),
     Problem::schedule_amount, "seller.hpp: .schedule: a row's amount in the largest order"},
    {"subtotal of 5 digits",
     with([](Settings& s) { s.schedule[0] = {100, 90}; s.schedule[1] = {65535, 9}; }),
     Problem::subtotal, "seller.hpp: the largest order's subtotal (.max_copies copies) must be at most 9999"},
    {"total of 5 digits", with([](Settings& s) { s.outside_delivery_charge = 600; }), Problem::total,
     "seller.hpp: the largest order's total"},
    // At the limits, and values that need no room elsewhere: none refused.
    {"product of 52, version of 1", with([](Settings& s) { s.product = chars_52; s.version = "1"; }),
     Problem::none, ""},
    {"address lines of 64",
     with([](Settings& s) { s.payee_street = s.payee_town = s.payee_postal = chars_64; }), Problem::none, ""},
    {"payee_name of 19", with([](Settings& s) { s.payee_name = "A name of nineteen "; }), Problem::none, ""},
    {"prices of 99 and 1", with([](Settings& s) { s.first_copy_price = 99; s.schedule[0].unit_price = 99; s.schedule[5].unit_price = 1; }),
     Problem::none, ""},
    {"one copy at most, no rows", with([](Settings& s) { s.max_copies = 1; s.negotiable_over = 1; for (auto& r : s.schedule) r = {0, 0}; }),
     Problem::none, ""},
    {"rows past the largest order's reach", with([](Settings& s) { s.max_copies = 10; s.negotiable_over = 10; }),
     Problem::none, ""},
    {"negotiable_over max_copies", with([](Settings& s) { s.negotiable_over = 999; }), Problem::none, ""},
};
// clang-format on

constexpr size_t case_count = sizeof cases / sizeof cases[0];

struct Found {
    Problem problem;
    const char* message;
};

constexpr std::array<Found, case_count> found = []() consteval {
    std::array<Found, case_count> f{};
    for (size_t i = 0; i < case_count; ++i) {
        const Problem p = qdx::first_problem(cases[i].settings);
        f[i] = Found{p, qdx::message(p)};
    }
    return f;
}();

TEST(SellerSettings, TheFirstProblemAndItsMessage) {
    for (size_t i = 0; i < case_count; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(found[i].problem, c.problem) << c.setting;
        EXPECT_NE(std::string(found[i].message).find(c.says), std::string::npos)
            << c.setting << ": " << found[i].message;
    }
}

TEST(SellerSettings, TheShippedSettingsWork) {
    static_assert(qdx::first_problem(sound) == Problem::none);
    EXPECT_STREQ(qdx::message(Problem::none), "");
}

TEST(SellerSettings, RowsInUseAreThoseTheLargestOrderReaches) {
    constexpr size_t all = qdx::rows_in_use(sound);
    constexpr size_t to_five = qdx::rows_in_use(with([](Settings& s) { s.max_copies = 5; }));
    constexpr size_t to_six = qdx::rows_in_use(with([](Settings& s) { s.max_copies = 6; }));
    constexpr size_t one = qdx::rows_in_use(with([](Settings& s) { s.max_copies = 1; }));
    EXPECT_EQ(all, 6u);
    EXPECT_EQ(to_five, 1u);
    EXPECT_EQ(to_six, 2u);
    EXPECT_EQ(one, 0u);
}

}  // namespace
