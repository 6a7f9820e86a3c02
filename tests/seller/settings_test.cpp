// The one check of the seller's settings, called on settings that cannot
// work: the problem it finds first, what its message says with its
// figures, and the line it names; and settings at each limit, which work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/checks.hpp"

namespace {

using qdx::Problem;
using qdx::Settings;

// Settings that work: the shipped ones, written out here.
constexpr unsigned sound_line = __LINE__ + 1;
constexpr Settings sound{
    .product = "QDX",
    .version = "1.1",
    .contact = "QDX order program authors <qdx@example.org>",
    .payee_name = "Maplewick Softworks",
    .payee_street = "Box 1100, 404 Imaginary Lane",
    .payee_town = "Nowhereville, Ontario",
    .payee_postal = "Z9Z 9Z9  CANADA",
    .first_copy_price = 28,
    .schedule = {{2, 22}, {6, 18}, {11, 15}, {21, 12}, {51, 10}, {101, 8}},
    .negotiable_over = 200,
    .max_copies = 999,
    .outside_delivery_charge = 8,
    .additional_diskette_price = 1,
};

// Builds one test's settings: copies the sound ones, lets the callable alter the copy and returns
// it, so a case states just what differs. A value assigned inside the lambda counts as written on
// the lambda's line. That is why the refused cases put __LINE__ on the same line as the assignment
// it should match, and why wrapping such a row over two lines would make its line check fail.
template <typename Change>
constexpr Settings with(Change change) {
    // Works on a copy because sound is a constant shared by every case, so one case's change can't
    // reach another.
    Settings s = sound;
    // The callable gets a reference and may set several fields, as the cases that need a product
    // and a version of certain lengths do. Whatever it returns is ignored.
    change(s);
    return s;
}

// The longest product name there is room for: 79 columns less 25, a space and a version of one
// character leave 52. With a version of two characters the same name is refused, as just 51 are
// left.
constexpr const char* chars_52 = "A product name of fifty-two characters, all printabl";
// One character too long even beside the shortest version, since 25 + 1 + 53 + 1 = 80 columns.
constexpr const char* chars_53 = "A product name of fifty-three characters, all printab";
// Exactly fills a payee's address line: 15 spaces and 64 characters make 79 columns.
constexpr const char* chars_64 = "A line of sixty-four characters: as long as the form has room...";
// One past the limit of an address line. Its tail also serves the home region, whose limit is 79 -
// 21 = 58: chars_65 + 6 leaves 59 characters, which is refused, and chars_65 + 7 leaves 58, which
// is accepted. Changing this text's length moves both of those cases.
constexpr const char* chars_65 = "A line of sixty-five characters: longer than the form has room...";
// The longest payee's name accepted. Being over 19 characters, it also takes a line of its own on
// the form, so cases use it to lower the number of schedule rows that fit by one.
constexpr const char* chars_40 = "Orchard Lane Software and Data Works Inc";
// The same name with a comma added, which takes it one past the limit of 40.
constexpr const char* chars_41 = "Orchard Lane Software and Data Works, Inc";
// The longest line for buyers: it follows one space, so 78 characters reach column 79.
constexpr const char* chars_78 =
    "Questions? Write to orders@orchard-lane.example or call (250) 555-0199, 9 to 5";
// The line above with a full stop added, which takes it one past the limit.
constexpr const char* chars_79 =
    "Questions? Write to orders@orchard-lane.example or call (250) 555-0199, 9 to 5.";

// "N <a@b.example>" padded to 201 characters; one past its start, 200.
constexpr const char* contact_of_201 =
    "NN <orders@a.long.address.for.the.package.maintainer.of.this.program.example."
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa>";

// One row of the refused or accepted table. Both tables share the type, and each is handed to its
// own fixture, so that a refused row goes through the full comparison of problem, message and
// line, while an accepted one must give no problem at all.
struct Case {
    // It becomes part of the GoogleTest name, so it has to be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;  // the test's name: the setting changed, and to what
    // Rows use 0 where the value blamed was not written on the row itself. Such a value comes from
    // largest_order_of, is an emptied schedule row, or stands in the sound settings, as
    // .max_copies does when an order made too large by its copies is reported against it.
    unsigned line;     // where the value refused was set, or 0 to not check it
    // Held whole, already changed. The schedule cases write rows by index, up to index 12 for the
    // case of 13 rows, so the array in Settings needs at least that much room.
    Settings settings;
    Problem problem;
    // Compared in full, so a change to a message's wording, or to a limit quoted in it, has to be
    // made here too.
    const char* says;  // the message, whole
};

// The shipped settings with their largest order made to come to `total`
// dollars: its copies' $8,408 and 998 diskettes at $1, the charge for
// delivery making up the rest.
constexpr Settings largest_order_of(uint32_t total) {
    // The $8,408 is the sound price list applied to 999 copies: 28 for the first, then 4 x 22, 5 x
    // 18, 10 x 15, 30 x 12, 50 x 10 and 899 x 8, which is 28 + 88 + 90 + 150 + 360 + 500 + 7,192.
    // Changing a price, a row's first copy or max_copies in the sound settings means working out
    // this figure again.
    Settings s = sound;
    // Fixes the diskettes' share at 998 x $1, the amount taken off on the next line, whatever
    // price the sound settings have.
    s.additional_diskette_price = 1;
    // The total has to be above 9,406. The subtraction is unsigned, so a smaller one would wrap to
    // a huge charge, and 9,406 itself would give a charge of 0, which the checks refuse. For
    // example, 65,536 gives 65,536 - 8,408 - 998 = 56,130, and 9,414 gives the shipped charge of
    // 8.
    s.outside_delivery_charge = total - 8408 - 998;
    return s;
}

// clang-format off
const Case refused[] = {
    {"ProductEmpty", __LINE__, with([](Settings& s) { s.product = ""; }), Problem::product,
     ".product: empty; 1 to 50 fit the banner's 79 columns with a space, .version's 3 characters and 25 more"},
    {"ProductOf53", __LINE__, with([](Settings& s) { s.product = chars_53; s.version = "1"; }), Problem::product,
     ".product: 53 characters; 1 to 52 fit the banner's 79 columns with a space, .version's 1 character and 25 more"},
    {"ProductWithATab", __LINE__, with([](Settings& s) { s.product = "Q\tX"; }), Problem::product,
     ".product: character 2 is not printable ASCII; texts are printable ASCII, from space to '~'"},
    {"ProductWithADelete", __LINE__, with([](Settings& s) { s.product = "QD\x7f"; }), Problem::product,
     ".product: character 3 is not printable ASCII; texts are printable ASCII, from space to '~'"},
    {"PayeeNameWithAUnitSeparator", __LINE__, with([](Settings& s) { s.payee_name = "Maplewick\x1fSoft"; }), Problem::payee_name,
     ".payee_name: character 10 is not printable ASCII; texts are printable ASCII, from space to '~'"},
    {"ProductNotAscii", __LINE__, with([](Settings& s) { s.product = "Harbor L\xC3\xA9" "dger"; }), Problem::product,
     ".product: character 9 is not printable ASCII; texts are printable ASCII, from space to '~'"},
    {"ProductOf52VersionOf2", __LINE__, with([](Settings& s) { s.product = chars_52; s.version = "10"; }), Problem::product,
     ".product: 52 characters; 1 to 51 fit the banner's 79 columns with a space, .version's 2 characters and 25 more"},
    {"ProductOf50VersionOf4", __LINE__, with([](Settings& s) { s.product = chars_52; s.product.text += 2; s.version = "10.1"; }),
     Problem::product, ".product: 50 characters; 1 to 49 fit the banner's 79 columns with a space, .version's 4 characters and 25 more"},
    {"VersionOf53", __LINE__, with([](Settings& s) { s.version = "1.234567890123456789012345678901234567890123456789012"; }),
     Problem::version, ".version: 53 characters; 1 to 52 fit the banner's 79 columns with .product, a space and 25 more"},
    {"VersionEmpty", __LINE__, with([](Settings& s) { s.version = ""; }), Problem::version,
     ".version: empty; 1 to 52 fit the banner's 79 columns with .product, a space and 25 more"},
    {"VersionNotFromADigit", __LINE__, with([](Settings& s) { s.version = "v1"; }), Problem::version,
     ".version: \"v1\"; a version starts with a digit and holds only A-Z, a-z, 0-9, '.', '+' and '~' "
     "(it names the package and the zip)"},
    {"VersionWithASpace", __LINE__, with([](Settings& s) { s.version = "1 b"; }), Problem::version,
     ".version: \"1 b\"; a version starts with a digit and holds only A-Z, a-z, 0-9, '.', '+' and '~' "
     "(it names the package and the zip)"},
    {"ContactWithoutAddress", __LINE__, with([](Settings& s) { s.contact = "Fenwick Data Works"; }), Problem::contact,
     ".contact: \"Fenwick Data Works\"; a name, a space and an address in <>, as \"Name <orders@example.org>\""},
    {"ContactWithoutASpace", __LINE__, with([](Settings& s) { s.contact = "Fenwick<orders@fenwick.example>"; }), Problem::contact,
     ".contact: \"Fenwick<orders@fenwick.example>\"; a name, a space and an address in <>, as \"Name <orders@example.org>\""},
    {"ContactWithoutName", __LINE__, with([](Settings& s) { s.contact = "<orders@fenwick.example>"; }), Problem::contact,
     ".contact: \"<orders@fenwick.example>\"; a name, a space and an address in <>, as \"Name <orders@example.org>\""},
    {"ContactWithoutMailbox", __LINE__, with([](Settings& s) { s.contact = "Fenwick <@fenwick.example>"; }), Problem::contact,
     ".contact: \"Fenwick <@fenwick.example>\"; a name, a space and an address in <>, as \"Name <orders@example.org>\""},
    {"PayeeNameOf41", __LINE__, with([](Settings& s) { s.payee_name = chars_41; }), Problem::payee_name,
     ".payee_name: 41 characters; 1 to 40 fit a cheque's payee (up to 19 on the payment line, longer on a line of its own)"},
    {"PayeeNameOfSpaces", __LINE__, with([](Settings& s) { s.payee_name = "   "; }), Problem::payee_name,
     ".payee_name: only spaces; 1 to 40 fit a cheque's payee (up to 19 on the payment line, longer on a line of its own)"},
    {"PayeeStreetOfASpace", __LINE__, with([](Settings& s) { s.payee_street = " "; }), Problem::payee_street,
     ".payee_street: only spaces; 1 to 64 fit 79 columns after 15 spaces"},
    {"PayeeTownOfSpaces", __LINE__, with([](Settings& s) { s.payee_town = "      "; }), Problem::payee_town,
     ".payee_town: only spaces; 1 to 64 fit 79 columns after 15 spaces"},
    {"PayeePostalOfSpaces", __LINE__, with([](Settings& s) { s.payee_postal = "  "; }), Problem::payee_postal,
     ".payee_postal: only spaces; 1 to 64 fit 79 columns after 15 spaces"},
    {"BuyerContactOf79", __LINE__, with([](Settings& s) { s.buyer_contact = chars_79; }), Problem::buyer_contact,
     ".buyer_contact: 79 characters; 0 to 78 fit a line of the form after a space (0 for none)"},
    {"BuyerContactOfSpaces", __LINE__, with([](Settings& s) { s.buyer_contact = "  "; }), Problem::buyer_contact,
     ".buyer_contact: only spaces; 0 to 78 fit a line of the form after a space (0 for none)"},
    {"HomeRegionEmpty", __LINE__, with([](Settings& s) { s.home_region = ""; }), Problem::home_region,
     ".home_region: empty; 1 to 58 fit the delivery question's 79 columns with its 21 more"},
    {"HomeRegionOf59", __LINE__, with([](Settings& s) { s.home_region = chars_65 + 6; }), Problem::home_region,
     ".home_region: 59 characters; 1 to 58 fit the delivery question's 79 columns with its 21 more"},
    {"HomeRegionWithATab", __LINE__, with([](Settings& s) { s.home_region = "EU\tUK"; }), Problem::home_region,
     ".home_region: character 3 is not printable ASCII; texts are printable ASCII, from space to '~'"},
    {"PayeeStreetOf65", __LINE__, with([](Settings& s) { s.payee_street = chars_65; }), Problem::payee_street,
     ".payee_street: 65 characters; 1 to 64 fit 79 columns after 15 spaces"},
    {"PayeeTownOf65", __LINE__, with([](Settings& s) { s.payee_town = chars_65; }), Problem::payee_town,
     ".payee_town: 65 characters; 1 to 64 fit 79 columns after 15 spaces"},
    {"PayeePostalOf65", __LINE__, with([](Settings& s) { s.payee_postal = chars_65; }), Problem::payee_postal,
     ".payee_postal: 65 characters; 1 to 64 fit 79 columns after 15 spaces"},
    {"FirstCopyPrice0", __LINE__, with([](Settings& s) { s.first_copy_price = 0; }), Problem::first_copy_price,
     ".first_copy_price: 0 dollars; from 1 to 99 dollars fit (two columns on the summary)"},
    {"FirstCopyPrice100", __LINE__, with([](Settings& s) { s.first_copy_price = 100; }), Problem::first_copy_price,
     ".first_copy_price: 100 dollars; from 1 to 99 dollars fit (two columns on the summary)"},
    {"MaxCopies0", __LINE__, with([](Settings& s) { s.max_copies = 0; }), Problem::max_copies,
     ".max_copies: 0 copies; from 1 to 999 copies fit (three columns on the summary)"},
    {"MaxCopies1000", __LINE__, with([](Settings& s) { s.max_copies = 1000; }), Problem::max_copies,
     ".max_copies: 1000 copies; from 1 to 999 copies fit (three columns on the summary)"},
    {"NegotiableOver0", __LINE__, with([](Settings& s) { s.negotiable_over = 0; }), Problem::negotiable_over,
     ".negotiable_over: 0 copies; from 1 to 999 copies fit (at most .max_copies)"},
    {"NegotiableOverPastMaxCopies", __LINE__, with([](Settings& s) { s.max_copies = 500; s.negotiable_over = 501; }),
     Problem::negotiable_over, ".negotiable_over: 501 copies; from 1 to 500 copies fit (at most .max_copies)"},
    {"ScheduleFirstRowFromCopy3", __LINE__, with([](Settings& s) { s.schedule[0] = {3, 22}; }), Problem::schedule,
     ".schedule, row 1 {3, 22}: from copy 3; the first row is from copy 2, the copy after the first"},
    {"ScheduleAsCopiesPerRow", __LINE__, with([](Settings& s) { for (uint16_t i = 0; i < 6; ++i) s.schedule[i] = {uint16_t(i == 5 ? 65535 : (i + 1) * 4), 8}; }),
     Problem::schedule, ".schedule, row 1 {4, 8}: from copy 4; the first row is from copy 2, the copy after the first"},
    {"ScheduleRowBeforeTheOneAbove", __LINE__, with([](Settings& s) { s.schedule[3] = {9, 12}; }), Problem::schedule,
     ".schedule, row 4 {9, 12}: from copy 9, not after row 3's copy 11; each row is from a later copy than the row before"},
    {"ScheduleRowFromTheSameCopy", __LINE__, with([](Settings& s) { s.schedule[2] = {6, 15}; }), Problem::schedule,
     ".schedule, row 3 {6, 15}: from copy 6, not after row 2's copy 6; each row is from a later copy than the row before"},
    {"ScheduleRowAfterAnEmptyOne", 0, with([](Settings& s) { s.schedule[2] = {}; }), Problem::schedule,
     ".schedule, row 3 {0, 0}: from copy 0, not after row 2's copy 6; each row is from a later copy than the row before"},
    {"SchedulePrice0", __LINE__, with([](Settings& s) { s.schedule[3] = {21, 0}; }), Problem::schedule,
     ".schedule, row 4 {21, 0}: 0 dollars each; from 1 to 99 dollars fit (two columns on the summary)"},
    {"SchedulePrice100", __LINE__, with([](Settings& s) { s.schedule[0] = {2, 100}; }), Problem::schedule,
     ".schedule, row 1 {2, 100}: 100 dollars each; from 1 to 99 dollars fit (two columns on the summary)"},
    {"SchedulePriceRising", __LINE__, with([](Settings& s) { s.schedule[2] = {11, 19}; }), Problem::schedule,
     ".schedule, row 3 {11, 19}: $19 each, above row 2's $18; a row's price is at most the one before it"},
    {"ScheduleAboveTheFirstCopy", __LINE__, with([](Settings& s) { s.schedule[0] = {2, 29}; }), Problem::schedule,
     ".schedule, row 1 {2, 29}: $29 each, above the first copy's $28; a row's price is at most the one before it"},
    {"ScheduleOf12Rows", __LINE__, with([](Settings& s) { for (uint16_t i = 6; i < 12; ++i) s.schedule[i] = {static_cast<uint16_t>(101 + i), 8}; }),
     Problem::schedule, ".schedule, row 12 {112, 8}: 12 rows; at most 11 fit: the largest order's form, a line a row, "
     "fills its one sheet of 66 lines with 11"},
    {"ScheduleOf13Rows", __LINE__, with([](Settings& s) { for (uint16_t i = 6; i < 13; ++i) s.schedule[i] = {static_cast<uint16_t>(101 + i), 8}; }),
     Problem::schedule, ".schedule, row 12 {112, 8}: 13 rows; at most 11 fit: the largest order's form, a line a row, "
     "fills its one sheet of 66 lines with 11"},
    {"ScheduleEmpty", 0, with([](Settings& s) { for (auto& r : s.schedule) r = {}; }), Problem::schedule,
     ".schedule: no rows; the copies after the first of an order of up to 999 need a row from copy 2"},
    {"ScheduleEmptyForTwoCopies", 0, with([](Settings& s) { s.max_copies = 2; s.negotiable_over = 2; for (auto& r : s.schedule) r = {}; }),
     Problem::schedule, ".schedule: no rows; the copies after the first of an order of up to 2 need a row from copy 2"},
    {"OutsideDeliveryCharge0", __LINE__, with([](Settings& s) { s.outside_delivery_charge = 0; }), Problem::outside_delivery_charge,
     ".outside_delivery_charge: 0 dollars; from 1 to 65535 dollars fit (the program's amounts)"},
    {"OutsideDeliveryCharge65536", __LINE__, with([](Settings& s) { s.outside_delivery_charge = 65536; }),
     Problem::outside_delivery_charge,
     ".outside_delivery_charge: 65536 dollars; from 1 to 65535 dollars fit (the program's amounts)"},
    {"AdditionalDiskettePrice65536", __LINE__, with([](Settings& s) { s.additional_diskette_price = 65536; }),
     Problem::additional_diskette_price,
     ".additional_diskette_price: 65536 dollars; from 1 to 65535 dollars fit (the program's amounts)"},
    {"ContactOf201", __LINE__, with([](Settings& s) { s.contact = contact_of_201; }), Problem::contact,
     ".contact: more than 200 characters; 1 to 200 fit the package's Maintainer field"},
    {"AdditionalDiskettePrice0", __LINE__, with([](Settings& s) { s.additional_diskette_price = 0; }),
     Problem::additional_diskette_price,
     ".additional_diskette_price: 0 dollars; from 1 to 65535 dollars fit (the program's amounts)"},
    {"LargestOrderOf65536", 0, largest_order_of(65536), Problem::largest_order,
     ".outside_delivery_charge: the largest order comes to $65,536: 999 copies for $8,408, 998 more diskettes "
     "for $998 and delivery outside Canada or U.S.A for $56,130; at most $65,535 fits"},
    {"LargestOrderTippedByTheDiskettes", __LINE__, with([](Settings& s) { s.additional_diskette_price = 115; }),
     Problem::largest_order,
     ".additional_diskette_price: the largest order comes to $123,186: 999 copies for $8,408, 998 more diskettes "
     "for $114,770 and delivery outside Canada or U.S.A for $8; at most $65,535 fits"},
    {"LargestOrderOfItsCopies", 0, with([](Settings& s) { s.first_copy_price = 99; for (size_t i = 0; i < 6; ++i) s.schedule[i].price = 99; }),
     Problem::largest_order,
     ".max_copies: the largest order comes to $99,907: 999 copies for $98,901, 998 more diskettes "
     "for $998 and delivery outside Canada or U.S.A for $8; at most $65,535 fits"},
    {"LargestOrderOfBothChargesNeitherAlone", 0, with([](Settings& s) { s.home_region = "Elsewhere"; s.outside_delivery_charge = 40000; s.additional_diskette_price = 30; }),
     Problem::largest_order,
     ".max_copies: the largest order comes to $78,348: 999 copies for $8,408, 998 more diskettes "
     "for $29,940 and delivery outside Elsewhere for $40,000; at most $65,535 fits"},
    {"ScheduleOf11RowsAndAPayeeOnItsOwnLine", 0, with([](Settings& s) { s.payee_name = chars_40; for (uint16_t i = 6; i < 11; ++i) s.schedule[i] = {static_cast<uint16_t>(101 + i), 8}; }),
     Problem::schedule, ".schedule, row 11 {111, 8}: 11 rows; at most 10 fit: the largest order's form, a line a row, "
     "fills its one sheet of 66 lines with 10, .payee_name on a line of its own"},
    {"ScheduleOf11RowsAndABuyerContact", 0, with([](Settings& s) { s.buyer_contact = "Questions? 555-0100"; for (uint16_t i = 6; i < 11; ++i) s.schedule[i] = {static_cast<uint16_t>(101 + i), 8}; }),
     Problem::schedule, ".schedule, row 11 {111, 8}: 11 rows; at most 10 fit: the largest order's form, a line a row, "
     "fills its one sheet of 66 lines with 10, .buyer_contact's line"},
    {"ScheduleOf10RowsAPayeeOnItsOwnLineAndABuyerContact", 0, with([](Settings& s) { s.payee_name = chars_40; s.buyer_contact = "Questions? 555-0100"; for (uint16_t i = 6; i < 10; ++i) s.schedule[i] = {static_cast<uint16_t>(101 + i), 8}; }),
     Problem::schedule, ".schedule, row 10 {110, 8}: 10 rows; at most 9 fit: the largest order's form, a line a row, "
     "fills its one sheet of 66 lines with 9, .payee_name on a line of its own and .buyer_contact's line"},
};

// At the limits, and values that need no room elsewhere: none refused.
const Case accepted[] = {
    {"TheShippedSettings", 0, sound, Problem::none, ""},
    {"ProductOf52VersionOf1", 0, with([](Settings& s) { s.product = chars_52; s.version = "1"; }), Problem::none, ""},
    {"AddressLinesOf64", 0, with([](Settings& s) { s.payee_street = s.payee_town = s.payee_postal = chars_64; }),
     Problem::none, ""},
    {"PayeeNameOf19", 0, with([](Settings& s) { s.payee_name = "A name of nineteen "; }), Problem::none, ""},
    {"PayeeNameOf40", 0, with([](Settings& s) { s.payee_name = chars_40; }), Problem::none, ""},
    {"PayeeNameWithASpaceAround", 0, with([](Settings& s) { s.payee_name = " Q "; }), Problem::none, ""},
    {"BuyerContactOf78", 0, with([](Settings& s) { s.buyer_contact = chars_78; }), Problem::none, ""},
    {"BuyerContactOf1", 0, with([](Settings& s) { s.buyer_contact = "Q"; }), Problem::none, ""},
    {"HomeRegionOf58", 0, with([](Settings& s) { s.home_region = chars_65 + 7; }), Problem::none, ""},
    {"HomeRegionOf1", 0, with([](Settings& s) { s.home_region = "Q"; }), Problem::none, ""},
    {"ScheduleOf10RowsAndAPayeeOnItsOwnLine", 0, with([](Settings& s) { s.payee_name = chars_40; for (uint16_t i = 6; i < 10; ++i) s.schedule[i] = {static_cast<uint16_t>(101 + i), 8}; }),
     Problem::none, ""},
    {"ScheduleOf9RowsAPayeeOnItsOwnLineAndABuyerContact", 0, with([](Settings& s) { s.payee_name = chars_40; s.buyer_contact = chars_78; for (uint16_t i = 6; i < 9; ++i) s.schedule[i] = {static_cast<uint16_t>(101 + i), 8}; }),
     Problem::none, ""},
    {"VersionOf52WithAProductOf1", 0, with([](Settings& s) { s.product = "Q"; s.version = "1.23456789012345678901234567890123456789012345678901"; }),
     Problem::none, ""},
    {"TextsOfOneCharacter", 0, with([](Settings& s) { s.product = s.payee_name = s.payee_street = s.payee_town = s.payee_postal = "Q"; s.version = "1"; }),
     Problem::none, ""},
    {"ContactOf200", 0, with([](Settings& s) { s.contact = contact_of_201 + 1; }), Problem::none, ""},
    {"PricesAndChargesOf1", 0, with([](Settings& s) { s.first_copy_price = 1; for (size_t i = 0; i < 6; ++i) s.schedule[i].price = 1; s.outside_delivery_charge = 1; }),
     Problem::none, ""},
    {"VersionOfEveryKind", 0, with([](Settings& s) { s.version = "3.1b+dfsg~rc1"; }), Problem::none, ""},
    {"PricesOf99And1", 0, with([](Settings& s) { s.first_copy_price = 99; s.schedule[0] = {2, 99}; s.schedule[5] = {101, 1}; }),
     Problem::none, ""},
    {"EqualPrices", 0, with([](Settings& s) { s.schedule[1] = {6, 22}; }), Problem::none, ""},
    {"OneCopyAtMostNoRows", 0, with([](Settings& s) { s.max_copies = 1; s.negotiable_over = 1; for (auto& r : s.schedule) r = {}; }),
     Problem::none, ""},
    {"RowsPastTheLargestOrdersReach", 0, with([](Settings& s) { s.max_copies = 10; s.negotiable_over = 10; }), Problem::none, ""},
    {"NegotiableOverMaxCopies", 0, with([](Settings& s) { s.negotiable_over = 999; }), Problem::none, ""},
    {"ScheduleOf11Rows", 0, with([](Settings& s) { for (uint16_t i = 6; i < 11; ++i) s.schedule[i] = {static_cast<uint16_t>(101 + i), 8}; }),
     Problem::none, ""},
    {"LargestOrderOf9999", 0, largest_order_of(9999), Problem::none, ""},
    {"LargestOrderOf10000", 0, largest_order_of(10000), Problem::none, ""},
    {"LargestOrderOf65535", 0, largest_order_of(65535), Problem::none, ""},
};
// clang-format on

class Refused : public testing::TestWithParam<Case> {};

// One mistake, said once.
TEST_P(Refused, NamesTheSettingItsFiguresAndItsLine) {
    // Runs once for each row of the refused table. It asks for the whole list of problems first,
    // to prove there is just one, and then compares the first problem's kind, message and line
    // with the row.
    const Case& c = GetParam();
    const qdx::Findings all = qdx::every_problem(c.settings);
    // A mistake must not set off a second message. With max_copies at 0, for instance, the sound
    // negotiable_over of 200 is above it as well, yet just max_copies may be reported. The
    // assertion ends the test here, since the comparisons below assume a single problem, and
    // prints the first message to show what was found.
    ASSERT_EQ(all.count, 1u) << all.at[0].says.c;
    // Goes through the other entry point, so both functions are held to the same cases. With one
    // problem in the list, there is no doubt about which one should come first.
    const qdx::Finding found = qdx::first_problem(c.settings);
    EXPECT_EQ(found.problem, c.problem);
    // The kind alone does not show which setting is blamed. Problem::largest_order is reported
    // against .outside_delivery_charge, .additional_diskette_price or .max_copies, depending on
    // what makes the order too large. With delivery at $40,000 and diskettes at $30 the total is
    // 8,408 + 29,940 + 40,000 = 78,348, but either charge alone would fit, so .max_copies is
    // named.
    EXPECT_STREQ(found.says.c, c.says);
    if (c.line != 0) EXPECT_EQ(found.line, c.line);
}

// Makes one test of each row of the table. The lambda returns the row's name, so a failure shows
// up as, say, ProductEmpty instead of an index, and a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(SellerSettings, Refused, testing::ValuesIn(refused),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A type of its own, because GoogleTest runs each TEST_P of a fixture on all the values given to
// that fixture. Sharing Refused would send the refused rows through this test too.
class Accepted : public testing::TestWithParam<Case> {};

// Covers the near side of the limits that the refused table oversteps. The sheet of 66 lines shows
// how they combine: 11 schedule rows fit alone, 10 when the payee's name takes a line of its own,
// and 9 when there is a line for buyers as well. One more row in each of these three arrangements
// is a refused case.
TEST_P(Accepted, Works) {
    const qdx::Finding found = qdx::first_problem(GetParam().settings);
    // On failure this prints the message, which tells which setting was refused and why.
    EXPECT_EQ(found.problem, Problem::none) << found.says.c;
    // No problem has to mean no message either, so the text must be empty and not left over from a
    // check that passed.
    EXPECT_STREQ(found.says.c, "");
}

// Named by row as for the refused table. The prefix can be the same because the fixture's name
// tells the two sets apart.
INSTANTIATE_TEST_SUITE_P(SellerSettings, Accepted, testing::ValuesIn(accepted),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Several mistakes at once: each said once, down the file, and none that
// only follows from another.
struct Several {
    // Becomes part of the test's name, so it follows the same rule as a Case's name: unique in the
    // table, with letters, digits and underscores only.
    const char* name;
    Settings settings;
    // Entries a row leaves out are null because aggregate initialization zeroes them, and the test
    // stops short of comparing those. A case with more than four messages needs a larger array.
    const char* says[4];  // every message, in order; the rest null
};

// clang-format off
const Several several[] = {
    {"LongProductAndABadVersion", with([](Settings& s) {
         // The two assignments are on separate lines so that their order in the source is certain:
         // the product is written first and must be reported first.
         s.product = chars_53;
         // Although this version is refused, its length still counts against the product's room:
         // 79 - 25 - 1 - 2 = 51, the limit in the first message.
         s.version = "v1"; }),
     {".product: 53 characters; 1 to 51 fit the banner's 79 columns with a space, .version's 2 characters and 25 more",
      ".version: \"v1\"; a version starts with a digit and holds only A-Z, a-z, 0-9, '.', '+' and '~' "
      "(it names the package and the zip)"}},
    {"SaidDownTheFileWhateverTheirOrderHere", with([](Settings& s) {
         // These three are written in the reverse of the order they have in the sound settings.
         // The messages must come in the order of the lines here, which shows that problems are
         // sorted by where a value was written and not by the field's place in Settings. Joining
         // or reordering these lines would undo the case.
         s.additional_diskette_price = 0;
         s.payee_town = "";
         s.product = "Q\tX"; }),
     {".additional_diskette_price: 0 dollars; from 1 to 65535 dollars fit (the program's amounts)",
      ".payee_town: empty; 1 to 64 fit 79 columns after 15 spaces",
      ".product: character 2 is not printable ASCII; texts are printable ASCII, from space to '~'"}},
    {"TwoRowsEachAgainstTheLastSoundOne", with([](Settings& s) { s.schedule[1] = {6, 23}; s.schedule[3] = {5, 12}; }),
     {".schedule, row 2 {6, 23}: $23 each, above row 1's $22; a row's price is at most the one before it",
      ".schedule, row 4 {5, 12}: from copy 5, not after row 3's copy 11; each row is from a later copy than the row before"}},
    {"AFirstRowRefusedBoundsNone", with([](Settings& s) { s.schedule[0] = {3, 100}; }),
     {".schedule, row 1 {3, 100}: from copy 3; the first row is from copy 2, the copy after the first"}},
    {"AFirstCopyRefusedBoundsNoRow", with([](Settings& s) { s.first_copy_price = 0; }),
     {".first_copy_price: 0 dollars; from 1 to 99 dollars fit (two columns on the summary)"}},
    {"MaxCopiesRefusedIsNotPricedAgain", with([](Settings& s) { s.max_copies = 5000; s.additional_diskette_price = 20; }),
     {".max_copies: 5000 copies; from 1 to 999 copies fit (three columns on the summary)"}},
    {"MaxCopiesRefusedBoundsNoNotice", with([](Settings& s) { s.max_copies = 0; }),
     {".max_copies: 0 copies; from 1 to 999 copies fit (three columns on the summary)"}},
    {"AProductOf53BesideAnEmptyVersion", with([](Settings& s) { s.product = chars_53; s.version = ""; }),
     {".product: 53 characters; 1 to 52 fit the banner's 79 columns with a space, the version and 25 more",
      ".version: empty; 1 to 52 fit the banner's 79 columns with .product, a space and 25 more"}},
    {"EmptyVersionIsNotAlsoMisformed", with([](Settings& s) { s.version = ""; s.contact = ""; }),
     {".version: empty; 1 to 52 fit the banner's 79 columns with .product, a space and 25 more",
      ".contact: empty; 1 to 200 fit the package's Maintainer field"}},
};
// clang-format on

class SeveralRefused : public testing::TestWithParam<Several> {};

// Compares the complete list of messages with the row's, then checks that the lines they name
// never go back up the file.
TEST_P(SeveralRefused, EachOnceDownTheFile) {
    const qdx::Findings all = qdx::every_problem(GetParam().settings);
    std::vector<std::string> said, wanted;
    // Copied into strings so that the lists are compared by their text. Comparing the character
    // pointers would compare addresses instead.
    for (uint16_t i = 0; i < all.count; ++i) said.emplace_back(all.at[i].says.c);
    // The null entries have to be skipped, as a std::string can't be made from a null pointer.
    for (const char* w : GetParam().says)
        if (w != nullptr) wanted.emplace_back(w);
    // Equality of the two vectors covers count, order and wording at once. An extra message that
    // merely follows from another mistake fails here, such as a schedule row judged against a
    // first copy's price that was itself refused.
    EXPECT_EQ(said, wanted);
    // Equal lines are allowed, because several rows make all their mistakes on one source line.
    // Starting from 1 gives each problem one before it to compare with, and leaves nothing to do
    // for a list of one.
    for (uint16_t i = 1; i < all.count; ++i) EXPECT_LE(all.at[i - 1].line, all.at[i].line);
}

// Gives the fixture one test for each row of the table, again named by the row.
INSTANTIATE_TEST_SUITE_P(SellerSettings, SeveralRefused, testing::ValuesIn(several),
                         [](const testing::TestParamInfo<Several>& info) { return info.param.name; });

// Both checks are made by the compiler, so a failure stops the build before any test runs. They
// also prove that first_problem and amount_width can be evaluated in constant expressions, which
// calls at run time would not show.
TEST(SellerSettings, TheShippedSettingsWorkWhenBuilt) {
    static_assert(qdx::first_problem(sound).problem == Problem::none);
    // The sound settings' largest order is 8,408 + 998 + 8 = $9,414, which has four digits.
    static_assert(qdx::amount_width(sound) == 4);
}

// A figure's line is where it was written: the field's own line above.
TEST(SellerSettings, ALineIsWhereTheValueWasWritten) {
    // The offsets count lines down from the one that opens the sound settings. They hold only
    // while sound_line, defined as the line after its own, stands directly above that opening
    // line, and while each field keeps its place with one field to a line. A line inserted there,
    // even a comment, or a field added near the top means changing these numbers.
    EXPECT_EQ(sound.product.line, sound_line + 1);
    EXPECT_EQ(sound.contact.line, sound_line + 3);
    EXPECT_EQ(sound.first_copy_price.line, sound_line + 8);
    EXPECT_EQ(sound.max_copies.line, sound_line + 11);
}

// A total for the largest order and the number of columns its amounts should then take.
struct Width {
    const char* name;
    // Passed to largest_order_of, so it has to be above 9,406 and, to be an order the checks
    // accept, at most 65,535.
    uint32_t total;
    uint16_t width;
};

// Takes Width values instead of Case, which is why it can't share a fixture with the tables above.
class AmountWidth : public testing::TestWithParam<Width> {};

// As wide as the largest order's total, four columns at least.
TEST_P(AmountWidth, IsTheLargestTotalsDigits) {
    // Checks the helper before relying on it: if the sound prices change and its fixed $8,408 no
    // longer holds, this line shows it, and a wrong width below is not mistaken for a fault in
    // amount_width.
    EXPECT_EQ(qdx::largest_order(largest_order_of(GetParam().total)).total, GetParam().total);
    EXPECT_EQ(qdx::amount_width(largest_order_of(GetParam().total)), GetParam().width);
}

// The values sit on both sides of the step from four digits to five, 9,999 and 10,000, with the
// shipped total and the largest one that fits, 65,535, at the ends.
INSTANTIATE_TEST_SUITE_P(SellerSettings, AmountWidth,
                         testing::Values(Width{"Shipped9414", 9414, 4}, Width{"At9999", 9999, 4},
                                         Width{"At10000", 10000, 5}, Width{"At65535", 65535, 5}),
                         [](const testing::TestParamInfo<Width>& info) { return info.param.name; });

// A limit on copies and the number of schedule rows an order of that size gets to.
struct Reach {
    const char* name;
    uint16_t max_copies;
    size_t rows;
};

// Varies just the limit on copies, keeping the sound schedule, whose rows start from copies 2, 6,
// 11, 21, 51 and 101.
class RowsInUse : public testing::TestWithParam<Reach> {};

// The rows a program carries: those the largest order reaches.
TEST_P(RowsInUse, AreThoseTheLargestOrderReaches) {
    Settings s = sound;
    s.max_copies = GetParam().max_copies;
    // The sound value of 200 would be above most of the limits tried here, and negotiable_over may
    // be at most max_copies. 1 is within range for every one of them, including a limit of one
    // copy.
    s.negotiable_over = 1;
    // A row counts once the limit reaches its first copy. A limit of 5 uses the row from copy 2
    // alone, while 6 also brings in the row from copy 6.
    EXPECT_EQ(qdx::rows_in_use(s), GetParam().rows);
}

// Most limits come in pairs around a row's first copy: 5 and 6 give 1 and 2 rows, and 100 and 101
// give 5 and 6. A limit of one copy needs no row, as the first copy has a price of its own.
INSTANTIATE_TEST_SUITE_P(SellerSettings, RowsInUse,
                         testing::Values(Reach{"All", 999, 6}, Reach{"ToFive", 5, 1},
                                         Reach{"ToSix", 6, 2}, Reach{"ToHundred", 100, 5},
                                         Reach{"ToHundredAndOne", 101, 6}, Reach{"One", 1, 0}),
                         [](const testing::TestParamInfo<Reach>& info) { return info.param.name; });

}  // namespace
