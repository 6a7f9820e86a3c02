// The runtime's routines, called as the compiler calls them, against what
// the C++ operation gives; the translator's lists of the routines against
// the files; and what of the assembly's other lines it keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "files.hpp"
#include "harness.hpp"
#include "translator/registers.hpp"

namespace {

// The runtime's arithmetic, called as the compiler calls it, against what
// the C++ operation gives: 16-bit operands in r12 and r13, 32-bit ones in
// r13:r12 and r15:r14, a 32-bit shift's count in r14; the result in r12
// (and r13).
TEST(TranslatorRuntime, ArithmeticIsTheCxxMeaning) {
    using F16 = std::function<int16_t(int16_t, int16_t)>;
    using F32 = std::function<int32_t(int32_t, int32_t)>;
    // Each function here works out the expected result in C++. Operands go through uint16_t where
    // the routine is unsigned, so -7 divided by 2 in __mspabi_divu is 65529 / 2 = 32764. The
    // product is formed in uint32_t because two uint16_t would promote to int, and 65535 * 65535
    // overflows that; its low 16 bits are 1, as for -1 * -1.
    const struct {
        const char* routine;
        F16 f;
        bool shift;
    } narrow[] = {
        {"__mspabi_mpyi", [](int16_t a, int16_t b) { return static_cast<int16_t>(uint32_t{uint16_t(a)} * uint16_t(b)); }, false},
        {"__mspabi_divi", [](int16_t a, int16_t b) { return static_cast<int16_t>(a / b); }, false},
        {"__mspabi_remi", [](int16_t a, int16_t b) { return static_cast<int16_t>(a % b); }, false},
        {"__mspabi_divu", [](int16_t a, int16_t b) { return static_cast<int16_t>(uint16_t(a) / uint16_t(b)); }, false},
        {"__mspabi_remu", [](int16_t a, int16_t b) { return static_cast<int16_t>(uint16_t(a) % uint16_t(b)); }, false},
        {"__mspabi_slli", [](int16_t a, int16_t b) { return static_cast<int16_t>(uint16_t(a) << b); }, true},
        {"__mspabi_srli", [](int16_t a, int16_t b) { return static_cast<int16_t>(uint16_t(a) >> b); }, true},
        {"__mspabi_srai", [](int16_t a, int16_t b) { return static_cast<int16_t>(a >> b); }, true},
    };
    // The same for 32-bit operands. Products and left shifts are done on uint32_t, where overflow
    // wraps modulo 2^32.
    const struct {
        const char* routine;
        F32 f;
        bool shift;
    } wide[] = {
        {"__mspabi_mpyl", [](int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }, false},
        {"__mspabi_divli", [](int32_t a, int32_t b) { return a / b; }, false},
        {"__mspabi_remli", [](int32_t a, int32_t b) { return a % b; }, false},
        {"__mspabi_divul", [](int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) / uint32_t(b)); }, false},
        {"__mspabi_remul", [](int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) % uint32_t(b)); }, false},
        {"__mspabi_slll", [](int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) << b); }, true},
        {"__mspabi_srll", [](int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) >> b); }, true},
        {"__mspabi_sral", [](int32_t a, int32_t b) { return a >> b; }, true},
    };
    // One program holds a wrapper for each of the sixteen routines, so a single build serves the
    // whole test.
    std::string source = "\t.text\n";
    // A wrapper is a function that calls the routine and returns, so the call itself passes
    // through the translator. Its name is call_ before the routine's own, which gives three
    // underscores in call___mspabi_divi.
    auto entry = [&](const char* routine) {
        source += "\t.globl\tcall_" + std::string(routine) + "\n\t.type\tcall_" + routine +
                  ",@function\ncall_" + routine + ":\n\tcall\t#" + routine + "\n\tret\n";
    };
    for (const auto& c : narrow) entry(c.routine);
    for (const auto& c : wide) entry(c.routine);
    const harness::Image image = harness::build(source + harness::support, "arithmetic");
    ASSERT_EQ(image.error, "");

    const int16_t values16[] = {0, 1, -1, 2, 7, -7, 100, -300, 12345, INT16_MAX, INT16_MIN};
    for (const auto& c : narrow) {
        const uint16_t at = image.symbols.at("call_" + std::string(c.routine));
        for (int16_t a : values16) {
            std::vector<int16_t> seconds(std::begin(values16), std::end(values16));
            // For a shift the second operand is a count, so the value list gives way to 0 to 15; a
            // negative count would have no meaning in C++ to compare with.
            if (c.shift) {
                seconds.clear();
                for (int16_t k = 0; k < 16; ++k) seconds.push_back(k);
            }
            for (int16_t b : seconds) {
                // Multiplication is exempt from the skips below: its wrapped product is defined
                // for every pair.
                if (!c.shift && std::string(c.routine) != "__mspabi_mpyi") {
                    if (b == 0) continue;                               // no quotient
                    if (a == INT16_MIN && b == -1) continue;           // none in 16 bits
                }
                // A 16-bit routine has no operand in r14 or r15; the nonzero filler lets a result
                // that depends on them show up.
                const uint16_t in[4] = {uint16_t(a), uint16_t(b), 0x5555, 0x5555};
                const harness::Registers r = harness::call(image, at, in);
                EXPECT_EQ(r.fault, "") << c.routine << " " << a << ", " << b;
                // The register is read as signed, so that 0xFFF9 compares as -7 and not as 65529.
                EXPECT_EQ(int16_t(r.r[0]), c.f(a, b)) << c.routine << "(" << a << ", " << b << ")";
            }
        }
    }
    // 65536 and -65536 have a zero low word, so a routine that looked at only half of an operand
    // would take them for zero.
    const int32_t values32[] = {0, 1, -1, 7, -7, 10000, -100000, 0x12345678, 65536, -65536,
                                INT32_MAX, INT32_MIN};
    for (const auto& c : wide) {
        const uint16_t at = image.symbols.at("call_" + std::string(c.routine));
        for (int32_t a : values32) {
            std::vector<int32_t> seconds(std::begin(values32), std::end(values32));
            // Counts run to 31, past 16, where bits cross from one register of the pair to the
            // other. The count lands in r14, and r15 is then zero.
            if (c.shift) {
                seconds.clear();
                for (int32_t k = 0; k < 32; ++k) seconds.push_back(k);
            }
            for (int32_t b : seconds) {
                if (!c.shift && std::string(c.routine) != "__mspabi_mpyl") {
                    if (b == 0) continue;
                    // Here the skip also protects the expected value: a / b and a % b are done in
                    // int32_t itself, where this pair is undefined in C++.
                    if (a == INT32_MIN && b == -1) continue;
                }
                // Low word first: -100000 is 0xFFFE7960, passed as 0x7960 in r12 and 0xFFFE in
                // r13.
                const uint16_t in[4] = {uint16_t(a), uint16_t(uint32_t(a) >> 16), uint16_t(b),
                                        uint16_t(uint32_t(b) >> 16)};
                const harness::Registers r = harness::call(image, at, in);
                EXPECT_EQ(r.fault, "") << c.routine << " " << a << ", " << b;
                // The high word is widened before the shift, since a uint16_t would promote to int
                // and 0x8000 << 16 does not fit there.
                const int32_t got = static_cast<int32_t>(uint32_t(r.r[0]) | uint32_t(r.r[1]) << 16);
                EXPECT_EQ(got, c.f(a, b)) << c.routine << "(" << a << ", " << b << ")";
            }
        }
    }
    // The quotient of the most negative word by -1 has no 16-bit form; it
    // wraps to itself, where the 8086's IDIV would fault.
    const uint16_t in[4] = {0x8000, 0xFFFF, 0, 0};
    // The loop above skips this pair, so it is checked on its own.
    const harness::Registers q = harness::call(image, image.symbols.at("call___mspabi_divi"), in);
    EXPECT_EQ(q.fault, "");
    EXPECT_EQ(q.r[0], 0x8000);
    // The remainder does have a 16-bit form: -32768 is an exact multiple of -1.
    EXPECT_EQ(harness::call(image, image.symbols.at("call___mspabi_remi"), in).r[0], 0);
}

// The translator's lists of the routines it may call are the files' own:
// each .globl of the runtime but the status-word helpers, and each of the
// DOS start-up's but its entry.
std::set<std::string> globals_of(const char* file) {
    std::set<std::string> globals;
    std::istringstream lines(files::read_file(file));
    // The directive must come first on its line, and everything after it is taken as names, so
    // such a line cannot carry a comment.
    const std::regex globl(R"(^\s*\.globl\s+(.*)$)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, globl)) continue;
        // With commas turned into spaces, ">>" splits "a, b" and "a b" alike.
        std::istringstream names(std::regex_replace(m[1].str(), std::regex(","), " "));
        for (std::string n; names >> n;) globals.insert(n);
    }
    return globals;
}

TEST(TranslatorRuntime, KnowsTheRoutines) {
    // The sets must be equal, so a routine added to the file but not to the list fails the test,
    // and so does the reverse.
    std::set<std::string> runtime(std::begin(translator::runtime_routines),
                                  std::end(translator::runtime_routines));
    // The helpers are global in the runtime but stand in a list of their own, so they are added
    // before comparing.
    for (const char* h : translator::status_word_helpers) runtime.insert(h);
    EXPECT_EQ(globals_of(QDX_RUNTIME), runtime);
    std::set<std::string> layer(std::begin(translator::layer_routines),
                                std::end(translator::layer_routines));
    // The entry is exported by the start-up file but is not in the list of routines.
    layer.insert("_start");
    EXPECT_EQ(globals_of(QDX_DOS_START), layer);
}

// Sections and directives that have no place in the program go, and a ';'
// inside a string is not a comment.
TEST(TranslatorParse, KeepsDataAndDropsWhatDoesNotBelong) {
    const std::string source =
        "\t.text\n\t.file\t\"x\"\n\t.globl\tf\n\t.p2align\t1\n\t.type\tf,@function\n"
        "f:\t\t\t\t; the function\n\tret\n"
        "\t.section\t.rodata,\"a\",@progbits\n\t.p2align\t1\nmsg:\n\t.ascii\t\"a;b\"\n"
        "\t.short\tmsg+1\n\t.ident\t\"clang\"\n"
        "\t.section\t\".note.GNU-stack\",\"\",@progbits\n"
        "\t.section\t\".linker-options\",\"e\",@llvm_linker_options\n"
        "\t.addrsig\n";
    process::Result t = harness::translate(source, "keeps");
    ASSERT_EQ(t.exit_code, 0) << t.err;
    const std::string out = files::read_file(harness::work("keeps.8086.s"));
    // The two lines must be adjacent; under this .arch the GNU assembler rejects instructions the
    // 8086 lacks.
    EXPECT_NE(out.find(".code16\n\t.arch i8086\n"), std::string::npos);
    EXPECT_NE(out.find(".ascii\t\"a;b\""), std::string::npos) << out;
    EXPECT_NE(out.find(".short\tmsg+1"), std::string::npos);
    // The label is part of the search because the function has a .p2align 1 too, which could match
    // in its place.
    EXPECT_NE(out.find(".p2align\t1\nmsg:"), std::string::npos) << "data keeps its alignment";
    // These are plain substring searches over the whole output, so even a mention in an emitted
    // comment would fail.
    for (const char* gone : {".note.GNU-stack", ".linker-options", ".addrsig", ".ident", ".file"})
        EXPECT_EQ(out.find(gone), std::string::npos) << gone;
}

}  // namespace
