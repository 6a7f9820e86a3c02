// qdx.com on an emulated 8086 (and 286), against the expected bytes and
// against the Linux program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "dialogs.hpp"
#include "com_size.hpp"
#include "dos_machine.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "fake_platform.hpp"
#include "i8086.hpp"
#include "process.hpp"

namespace {

const std::string image = files::read_file(QDX_COM);

void expect_sound(const dos::Run& r, const std::string& what) {
    EXPECT_EQ(r.fault, "") << what;
    // The memory block is cut to end at the top of the stack.
    EXPECT_TRUE(r.resized) << what;
    EXPECT_EQ(r.resize_segment, 0x1000) << what;
    EXPECT_EQ(r.resize_paragraphs, (r.stack_top + 15) / 16) << what;
    EXPECT_LE(r.stack_top - r.lowest_sp, 256u) << what;
}

// The harness's 8086 mode: tiny programs, each ending with INT 21h
// function 4Ch, fail the run with what an 8086 lacks, or pass.
struct Code {
    const char* name;
    std::string code;
    const char* fault;
};
void PrintTo(const Code& c, std::ostream* os) { *os << c.name; }

const Code codes[] = {
    {"mov ax, bx", "\x89\xD8", ""},
    {"shl ax, 1 and shl ax, cl with cl 31", "\xD1\xE0\xB1\x1F\xD3\xE0", ""},
    {"mov eax (66h)", std::string("\x66\xB8\x01\x00\x00\x00", 6), "opcode 66h"},
    {"address size (67h)", std::string("\x67\x8B\x00", 3), "opcode 67h"},
    {"push imm (6Ah)", "\x6A\x05\x58", "opcode 6Ah"},
    {"shl ax, 2 (C1h)", "\xC1\xE0\x02", "opcode C1h"},
    {"push fs (0Fh)", "\x0F\xA0", "opcode 0Fh"},
    {"enter (C8h)", std::string("\xC8\x00\x00\x00", 4), "opcode C8h"},
    {"a coprocessor escape", "\xD9\xE8", "opcode D9h"},
    {"salc (undocumented)", "\xD6", "opcode D6h"},
    {"push sp", "\x54\x58", "push sp"},
    {"shl ax, cl with cl 32", "\xB1\x20\xD3\xE0", "CL = 32"},
};

class EightySixMode : public testing::TestWithParam<Code> {};

TEST_P(EightySixMode, RefusesWhatAn8086Lacks) {
    const std::string exit_program("\xB8\x00\x4C\xCD\x21", 5);
    const Code& c = GetParam();
    dos::Run r = dos::run(c.code + exit_program, "", 0, dos::Cpu::i8086);
    if (*c.fault == '\0') {
        EXPECT_EQ(r.fault, "");
        EXPECT_EQ(r.exit_code, 0);
    } else {
        EXPECT_NE(r.fault.find(c.fault), std::string::npos) << r.fault;
    }
    // As a 386 the emulator runs them all.
    EXPECT_EQ(dos::run(c.code + exit_program, "", 0, dos::Cpu::i386).fault, "");
}

INSTANTIATE_TEST_SUITE_P(DosMachine, EightySixMode, testing::ValuesIn(codes), case_name);

// What another seller's settings hold beyond the default ones, in bytes
// the program carries: its texts (the product's name stands in three of
// them, the home region in the delivery question), the numbers spelled in the notice and the copies prompt, four
// bytes for each schedule row and each price line, and the four texts as
// wide as the amounts (the first copy's dots, FREE, the rule and the
// first diskette's charge) a byte more for each column past four.
// The form's lines a seller's settings add: the buyer's contact line (its
// text, and the script's space, slice and line end) and the payee's own
// line (a line end and a space).
long form_lines_beyond_default(const qdx::Settings& s) {
    const long contact = static_cast<long>(std::strlen(s.buyer_contact));
    return (contact > 0 ? contact + 5 : 0) + (std::strlen(s.payee_name) > 19 ? 2 : 0);
}

long seller_bytes_beyond_default() {
    const qdx::Settings& s = expected::seller;
    auto digits = [](unsigned n) { return static_cast<long>(std::to_string(n).size()); };
    long rows = 0;
    for (const expected::Row& row : expected::price_list())
        if (row.from <= s.max_copies) ++rows;
    return 3 * (static_cast<long>(std::strlen(s.product)) - 3) +
           (static_cast<long>(std::strlen(s.version)) - 3) +
           (static_cast<long>(std::strlen(s.payee_name)) - 19) +
           (static_cast<long>(std::strlen(s.payee_street)) - 28) +
           (static_cast<long>(std::strlen(s.payee_town)) - 21) +
           (static_cast<long>(std::strlen(s.payee_postal)) - 15) +
           (static_cast<long>(std::strlen(s.home_region)) - 15) +
           (digits(s.negotiable_over) - 3) + (digits(s.max_copies) - 3) + 8 * (rows - 6) +
           4 * (expected::amount_width() - 4) + form_lines_beyond_default(s);
}

// 3,600 bytes with the default settings; longer texts or more rows of
// another seller's add their own bytes.
TEST(DosProgram, IsSmall) {
    ASSERT_FALSE(image.empty());
    const long beyond = seller_bytes_beyond_default();
    EXPECT_LE(static_cast<long>(image.size()), 3600 + (beyond > 0 ? beyond : 0));
}

// Exactly the size recorded for the clang that built it, from the default
// settings: a change that moves it moves the figure with it. Another
// seller's texts are other sizes, held to their limit by IsSmall.
TEST(DosProgram, IsItsRecordedSize) {
    ASSERT_FALSE(image.empty());
    if (!expected::default_seller()) GTEST_SKIP() << "built from another seller's settings";
    const long size = static_cast<long>(image.size());
    for (const recorded::ComSize& r : recorded::com_sizes) {
        if (r.clang != QDX_COM_CLANG) continue;
        EXPECT_EQ(size, r.bytes) << "qdx.com is now " << size << " bytes from clang " << r.clang
                                 << ", not the " << r.bytes << " recorded: if that is meant, write "
                                 << size << " for clang " << r.clang << " in tests/dos/com_size.hpp";
        return;
    }
    GTEST_SKIP() << "no size recorded for clang " << QDX_COM_CLANG << "; it is " << size << " bytes";
}

// One program for every processor from the 8086 on: the same run, with no
// instruction an 8086 lacks, on each.
TEST(DosProgram, RunsOnEveryProcessorFromThe8086) {
    for (dos::Cpu cpu : {dos::Cpu::i8086, dos::Cpu::i286, dos::Cpu::i386}) {
        dos::Run r = dos::run(image, dialogs::worked_example, 0, cpu);
        expect_sound(r, "worked example");
        EXPECT_EQ(r.out, expected::example_screen('Y'));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.prn, expected::form(expected::example_summary('Y')));
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.functions.front(), 0x4A);
    }
}

// The whole code at rest, as objdump decodes it for the 8086: not one
// instruction a later processor would be needed for.
TEST(DosProgram, EveryInstructionIsAn8086s) {
    process::Options o;
    o.args = {"-h", QDX_COM_ELF};
    process::Result h = process::run(o, QDX_OBJDUMP);
    ASSERT_EQ(h.exit_code, 0) << h.err;
    std::smatch m;
    const std::regex text_re(R"(\.text\s+([0-9a-f]+)\s+([0-9a-f]+))");
    ASSERT_TRUE(std::regex_search(h.out, m, text_re)) << h.out;
    const unsigned long text_size = std::stoul(m[1].str(), nullptr, 16);
    ASSERT_EQ(std::stoul(m[2].str(), nullptr, 16), 0x100u);
    ASSERT_GT(text_size, 1000u);
    char stop[32];
    std::snprintf(stop, sizeof stop, "--stop-address=0x%lx", 0x100 + text_size);
    o.args = {"-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100", stop, QDX_COM};
    process::Result d = process::run(o, QDX_OBJDUMP);
    ASSERT_EQ(d.exit_code, 0) << d.err;
    const std::regex line_re(R"(^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t(.*)$)");
    size_t instructions = 0;
    std::istringstream listing(d.out);
    for (std::string line; std::getline(listing, line);) {
        if (!std::regex_match(line, m, line_re)) continue;
        std::vector<uint8_t> bytes;
        std::istringstream hex(m[2].str());
        for (std::string b; hex >> b;) bytes.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
        ++instructions;
        EXPECT_EQ(i8086::not_8086(bytes.data(), bytes.size()), "") << line;
    }
    EXPECT_GT(instructions, 500u);
}

TEST(DosProgram, EndOfInput) {
    // The example's copies, and its diskettes without their line end.
    dos::Run r = dos::run(image, expected::example_copies_text + "\r\n" + expected::example_diskettes_text);
    expect_sound(r, "6 2");
    EXPECT_EQ(r.out, expected::start + expected::copies_question +
                         expected::question_after_copies(expected::example_copies));
    EXPECT_EQ(r.err, expected::failure);
    EXPECT_EQ(r.exit_code, 1);
}

// A write to the printer that DOS fails (handle 4 closed by the program that
// started this one, or "Fail" answered at DOS's own prompt), or that takes
// less than it was given (PRN redirected to a full disk), ends the form:
// no write to the printer after it (each would ask again, and the sheet
// would have a hole). The dialog runs on, and at the end one line says
// whether nothing or a part of the form was printed, with exit code 2.
TEST(DosProgram, PrinterFaultsAreReported) {
    const std::string not_printed = "qdx: the order form was not printed: ";
    const std::string nothing = not_printed + "the printer did not take the form\r\n";
    const std::string part = not_printed + "the printer stopped part way\r\n";
    const std::string form = expected::form(expected::example_summary('Y'));
    struct Case {
        const char* what;
        dos::Faults faults;
        std::string input;
        std::string err;
        int exit_code;
        int printer_writes;  // tried, the failing one the last; -1: not counted here
    } cases[] = {
        {"handle 4 closed", {0, -1, 6}, dialogs::worked_example,
         not_printed + "handle 4 is not open\r\n", 2, 1},
        {"the first write failed", {-1, 0, 0x53}, dialogs::worked_example, nothing, 2, 1},
        {"only the 50th write failed", {-1, 49, 0x53}, dialogs::worked_example, part, 2, 50},
        {"every write from the 100th", {99, -1, 5}, dialogs::worked_example, part, 2, 100},
        // A carry is a failure whatever AX holds.
        {"a carry with AX 0", {-1, 3, 0}, dialogs::worked_example, part, 2, 4},
        // PRN redirected to a file on a full disk: DOS takes less than it
        // was given and reports no error.
        {"a disk full from the start", {-1, -1, 6, -1, 0}, dialogs::worked_example, nothing, 2,
         1},
        {"a disk full after 1000 bytes", {-1, -1, 6, -1, 1000}, dialogs::worked_example, part, 2,
         -1},
        {"not printed", {0, -1, 6}, expected::example_order("\r\n") + "y\r\nN\r\n", "", 0, 0},
    };
    for (const Case& c : cases) {
        dos::Run r = dos::run(image, c.input, 0, dos::Cpu::i8086, c.faults);
        expect_sound(r, c.what);
        EXPECT_EQ(r.out, expected::example_screen('Y')) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
        if (c.printer_writes >= 0)
            EXPECT_EQ(r.writes[4], static_cast<unsigned>(c.printer_writes)) << c.what;
        if (c.exit_code == 2) {
            // What reached the printer is the form's start, and no more.
            EXPECT_LT(r.prn.size(), form.size()) << c.what;
            EXPECT_EQ(form.compare(0, r.prn.size(), r.prn), 0) << c.what;
            if (c.faults.printer_room >= 0)
                EXPECT_EQ(r.prn.size(), static_cast<size_t>(c.faults.printer_room)) << c.what;
            EXPECT_EQ(r.prn.empty(), c.err != part) << c.what;
        }
    }
}

// A read that DOS fails is the same failure as the end of the input, at
// whichever question it comes.
struct ReadFault {
    const char* name;
    int read_fails;
    std::string out;
};
void PrintTo(const ReadFault& c, std::ostream* os) { *os << c.name; }

const ReadFault read_faults[] = {
    {"at the copies", 0, expected::start + expected::copies_question},
    {"at the delivery", 1,
     expected::example_up_to_delivery()},
};

class ReadErrors : public testing::TestWithParam<ReadFault> {};

TEST_P(ReadErrors, AreTheEndOfTheInput) {
    const ReadFault& c = GetParam();
    dos::Faults faults;
    faults.read_fails = c.read_fails;
    dos::Run r = dos::run(image, expected::example_order("\r\n"), 0, dos::Cpu::i8086, faults);
    expect_sound(r, "read error");
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, expected::failure);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.read_requests.size(), static_cast<size_t>(c.read_fails + 1));
}

INSTANTIATE_TEST_SUITE_P(DosProgram, ReadErrors, testing::ValuesIn(read_faults), case_name);

TEST(DosProgram, NoTranslationOfLoneLineFeeds) {
    // A lone LF is part of the line on DOS: "5" LF "3" is not a number.
    dos::Run r = dos::run(image, "5\n3\r\n");
    EXPECT_EQ(r.out, expected::start + expected::copies_question + expected::copies_question);
}

TEST(DosProgram, AsksForWholeBuffersAndReadsNothingElse) {
    dos::Run r = dos::run(image, dialogs::worked_example, 1);
    EXPECT_EQ(r.fault, "");
    // Every byte comes alone, and nothing is read after the last answer.
    EXPECT_EQ(r.read_requests, std::vector<uint16_t>(dialogs::worked_example.size(), 128));
}

// Every dialog of the table, on the input as the hosted layers hand it on
// (the two things they do to their input, which DOS does not): on an 8086
// with reads served as asked and in pieces of 7, and on a 286 byte by byte.
class EveryDialog : public testing::TestWithParam<dialogs::Dialog> {};

TEST_P(EveryDialog, OnAn8086AndA286) {
    const dialogs::Dialog& d = GetParam();
    QDX_SKIP_UNMADE(d);
    for (unsigned read_size : {0u, 1u, 7u}) {
        const dos::Cpu cpu = read_size == 1 ? dos::Cpu::i286 : dos::Cpu::i8086;
        SCOPED_TRACE(read_size == 0   ? "an 8086, reads served as asked"
                     : read_size == 1 ? "a 286, a byte a read"
                                      : "an 8086, 7 bytes a read");
        const dos::Run r = dos::run(image, dialogs::as_hosted(d.input), read_size, cpu);
        expect_sound(r, d.name);
        dialogs::expect_outcome(d, {r.out, r.err, r.prn, r.exit_code});
    }
}

INSTANTIATE_TEST_SUITE_P(DosProgram, EveryDialog, testing::ValuesIn(dialogs::all()), case_name);

// Random dialogs made of the pieces answers are made of, with CR LF line
// ends: qdx.com in the emulator and the core on the host agree byte for
// byte. A fixed seed keeps the cases the same on every run; a few dozen
// here, where every build runs them, and the DOS fuzzer goes on from there.
TEST(DosProgram, AgreesWithTheCoreOnRandomDialogs) {
    std::mt19937 random(20261222);
    const std::vector<std::string> inputs = dialogs::random(50, false);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string& input = inputs[i];
        const unsigned read_size = static_cast<unsigned>(random() % 3 == 0 ? 1 + random() % 9 : 0);
        const dos::Run d = dos::run(image, input, read_size);
        const fake::Run c = fake::run_dialog(input);
        ASSERT_EQ(d.fault, "") << "case " << i;
        ASSERT_EQ(d.out, c.out) << "case " << i;
        ASSERT_EQ(d.err, c.err) << "case " << i;
        ASSERT_EQ(d.prn, c.prn) << "case " << i;
        ASSERT_EQ(d.exit_code, c.exit_code) << "case " << i;
        EXPECT_LE(d.stack_top - d.lowest_sp, 256u);
    }
}

}  // namespace
