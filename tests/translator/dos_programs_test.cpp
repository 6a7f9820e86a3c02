// Small C++ programs (tests/translator/programs) through every installed clang at
// each optimization level for size and speed, translated and linked as
// qdx.com is, and run on an emulated 8086. What the compiler writes is
// valid, so each must be translated (a refusal fails), then assemble, link
// and print on the 8086 exactly what it prints when built natively.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dos_machine.hpp"
#include "files.hpp"
#include "process.hpp"

namespace {

// Each name is used as the stem of a source file in source_dir and of every file built from it, so
// an entry here needs a matching .cpp there.
const char* const programs[] = {"recursion", "arithmetic32", "division", "shifts",
                                "switches",  "bytes",        "loops",    "pointers", "checksums", "mixed"};
const char* const levels[] = {"-Oz", "-Os", "-O2", "-O1"};

// Cuts at colons and drops empty items, so "a::b:" gives a and b, and an empty string gives no
// items at all.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string item; std::getline(in, item, ':');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// Every compiler, assembler, linker and native program goes through here, so each gets the same
// limit of 120 seconds. Callers check the exit code themselves.
process::Result tool(const std::string& program, std::vector<std::string> args) {
    process::Options o;
    o.args = std::move(args);
    o.timeout_seconds = 120;
    // The host compiler finds its assembler and linker on the PATH.
    if (const char* path = std::getenv("PATH")) o.env = {std::string("PATH=") + path};
    return process::run(o, program);
}

const std::string source_dir = std::string(QDX_SOURCE_DIR) + "/tests/translator/programs";

// What the native build prints, built in `dir`.
std::string native_output(const std::string& program, const std::string& dir) {
    // The executable goes into the build's own folder, so that builds run side by side do not
    // overwrite each other's. It is compiled anew on each call.
    const std::string exe = dir + "/" + program + ".native";
    const process::Result c =
        tool(QDX_HOST_CXX, {"-std=c++20", "-O1", "-I" + source_dir, source_dir + "/" + program + ".cpp",
                            source_dir + "/native_main.cpp", "-o", exe});
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void. After a failed compile the run below is still tried.
    EXPECT_EQ(c.exit_code, 0) << c.err;
    const process::Result r = tool(exe, {});
    EXPECT_EQ(r.exit_code, 0) << program;
    return r.out;
}

struct Build {
    std::string clang, level;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing parameter as its compiler
// and level.
void PrintTo(const Build& b, std::ostream* os) { *os << b.clang << " " << b.level; }

class DosPrograms : public testing::TestWithParam<Build> {};

TEST_P(DosPrograms, EachIsTranslatedAndRunsAsNatively) {
    const Build& b = GetParam();
    // One folder for each compiler and level, every other character made an underscore:
    // "/opt/a/clang" with "-Oz" gives "_opt_a_clang_Oz".
    const std::string dir = std::string(QDX_WORK_DIR) + "/" +
                            std::regex_replace(b.clang + b.level, std::regex("[^A-Za-z0-9]"), "_");
    // The parent comes first, as mkdir makes one level only. The results are not looked at: on a
    // second run both folders already exist.
    mkdir(QDX_WORK_DIR, 0755);
    mkdir(dir.c_str(), 0755);
    int ran = 0;
    for (const char* program : programs) {
        SCOPED_TRACE(std::string(program) + " " + b.clang + " " + b.level);
        const std::string base = dir + "/" + program;
        // Program and DOS entry code become one translation unit. The unit lies in the work
        // folder, so its includes are found only through -I.
        files::write_file(base + ".unit.cpp", "#include \"" + std::string(program) +
                                                  ".cpp\"\n#include \"dos_main.cpp\"\n");
        const process::Result c =
            tool(b.clang, {"--target=msp430", "-ffreestanding", "-fno-exceptions", "-fno-rtti",
                           "-std=c++20", b.level, "-I" + source_dir, "-S", base + ".unit.cpp",
                           "-o", base + ".msp430.s"});
        // A fatal failure in any build step ends the test for this compiler and level, leaving the
        // later programs untried; the EXPECTs after the run let the loop go on.
        ASSERT_EQ(c.exit_code, 0) << c.err;
        const process::Result t = tool(QDX_TRANSLATOR, {base + ".msp430.s", base + ".8086.s"});
        ASSERT_EQ(t.exit_code, 0) << "valid compiler output refused: " << t.err;
        const process::Result a1 = tool(QDX_X86_AS, {"--32", base + ".8086.s", "-o", base + ".o"});
        ASSERT_EQ(a1.exit_code, 0) << "accepted, then the assembler failed: " << a1.err;
        // The first element spells out std::pair so that the list's type can be deduced; the
        // second is converted to it.
        for (auto [source, object] : {std::pair{QDX_DOS_START, "/start.o"}, {QDX_RUNTIME, "/runtime.o"}}) {
            const process::Result a = tool(QDX_X86_AS, {"--32", source, "-o", dir + object});
            ASSERT_EQ(a.exit_code, 0) << a.err;
        }
        const process::Result l =
            tool(QDX_X86_LD, {"-m", "elf_i386", "-T", QDX_LINK_SCRIPT, "--gc-sections",
                              "--no-warn-rwx-segments", "-o", base + ".elf", dir + "/start.o",
                              dir + "/runtime.o", base + ".o"});
        ASSERT_EQ(l.exit_code, 0) << "accepted, then the linker failed: " << l.err;
        // A .com file has no header, so the linked ELF is reduced to its bare bytes.
        const process::Result o = tool(QDX_X86_OBJCOPY, {"-O", "binary", base + ".elf", base + ".com"});
        ASSERT_EQ(o.exit_code, 0) << o.err;
        const dos::Run r = dos::run(files::read_file(base + ".com"), "", 0, dos::Cpu::i8086);
        EXPECT_EQ(r.fault, "");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, native_output(program, dir));
        ++ran;
    }
    EXPECT_EQ(ran, static_cast<int>(std::size(programs)));
}

// Every compiler is paired with every level: two compilers give eight builds.
std::vector<Build> builds() {
    std::vector<Build> out;
    for (const std::string& clang : split(QDX_CORPUS_CLANGS))
        for (const char* level : levels) out.push_back({clang, level});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryClang, DosPrograms, testing::ValuesIn(builds()),
                         [](const testing::TestParamInfo<Build>& info) {
                             // Without a slash rfind gives npos, and adding 1 wraps to 0, which
                             // keeps the whole name.
                             std::string name = info.param.clang.substr(info.param.clang.rfind('/') + 1) +
                                                info.param.level;
                             // GoogleTest takes only letters, digits and underscores here, and
                             // wants each name once, so compilers in different folders need
                             // different file names.
                             return std::regex_replace(name, std::regex("[^A-Za-z0-9]"), "_");
                         });

}  // namespace
