// What the translator does not know, or cannot prove, stops it: the file,
// the line and the form, exit 1 and no output.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "harness.hpp"

namespace {

// Feeds the translator small assembly sources it must reject and compares its whole error text and
// exit code. Most forms are rows of one table: a row's body is wrapped in a function g, translated
// under a file name made from the test's name, and the expected line number is counted from the
// body. Cases that need another layout, another reported line or a direct run of the program have
// tests of their own below. Exit 1 means a refused source, exit 2 a wrong call or an unreadable
// input.
struct Refusal {
    const char* body;  // a function's body; its last line is the one refused
    const char* why;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal;
// without it a failing case would be shown as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.body; }

const Refusal refusals[] = {
    {"dadd r12, r13", "instruction not known"},
    {"mov r12, @r13", "this destination is not known"},
    {"mov r12, r0", "this write to the program counter is not known"},
    {"mov.b #f, r0", "this write to the program counter is not known"},
    {"bis #8, r2", "this write to the status register is not known"},
    {"bic #2, r2", "this write to the status register is not known"},
    {"mov #5, r3", "this destination register is not known"},
    {"call @r12+", "this call is not known"},
    {"call g", "this call is not known"},
    {"call #5", "this call is not known"},
    {"call r2", "this call is not known"},
    {"call r1", "this call is not known"},
    {"call r3", "this call is not known"},
    {"call #nowhere", "a routine that is neither in this file nor in the runtime"},
    {"br #nowhere", "a routine that is neither in this file nor in the runtime"},
    {"call #__mspabi_mpyll", "64-bit arithmetic is not in the runtime"},
    {"call #__mspabi_divlli", "64-bit arithmetic is not in the runtime"},
    {"push.b r12", "this byte form is not known"},
    {"pop.b r12", "this byte form is not known"},
    {"call.b #g", "this byte form is not known"},
    {"cmp r12, r13\njeq.b .L1", "this byte form is not known"},
    {"jmp.b .L1", "this byte form is not known"},
    {"push r3", "this push is not known"},
    {"push @r12+", "this push is not known"},
    {"pop 2(r12)", "pop only into a register is known"},
    {"mov @r12+, 2(r13)", "@rN+ is known only as the source for another register or an absolute word"},
    {"add @r12+, r12", "@rN+ is known only as the source for another register or an absolute word"},
    {"clrc\naddc @r5+, r12", "@rN+ is known only as the source for another register or an absolute word"},
    {"mov @r1+, r12", "@r1+ as a source is known only as a return"},
    {"mov 2(r12), r13, r14", "wrong number of operands"},
    {"inc r12, r13", "wrong number of operands"},
    {"ret r12", "wrong number of operands"},
    {"mov r12, r16", "this destination is not known"},
    {"mov r12, 2(r12", "operand not known"},
    {"mov 2(r12,r13), r14", "operand not known"},
    {"mov x*2(r12), r14", "operand not known"},
    {"mov , r12", "operand not known"},
    {"mov r12,", "operand not known"},
    {"mov \"a,b\", r12", "operand not known"},
    // PC, SR and the constant generator address nothing the compiler means.
    {"mov 2(r0), r12", "this base register is not known"},
    {"mov @r2, r12", "this base register is not known"},
    {"mov @r3, r12", "this base register is not known"},
    {"mov @r0+, r12", "this base register is not known"},
    {"mov @r2+, r12", "this base register is not known"},
    {"mov @r3+, r12", "this base register is not known"},
    {"mov r0, r12", "this source register is not known"},
    {"mov r3, r12", "this source register is not known"},
    {"mov sym, r12", "a symbolic operand is not known"},
    {"swpb @r12+", "this operand is not known here"},
    {"rra r1", "this operand is not known here"},
    {"setc\nrrc r3", "this operand is not known here"},
    {"sxt #5", "this operand is not known here"},
    {"swpb.b r12", "this byte form is not known"},
    {"sxt.b r12", "this byte form is not known"},
    {"add.b #1, r1", "a byte operation on SP is not known"},
    {"and #1, r1", "only adding to or subtracting from SP is known"},
    {"add r12, r1", "only adding to or subtracting from SP is known"},
    {"tst r1", "only adding to or subtracting from SP is known"},
    {"call #g\njhs .L1", "a jump on a carry that is not known"},
    {"call #g\njeq .L1", "a jump on a flag that is not known"},
    {"xor r12, r13\nmov r2, r14", "the status register is read where its flags are not known"},
    {"call #g\nmov r2, r14", "the status register is read where its flags are not known"},
    {"cmp r12, r13\njeq .LJ\nadd r12, r13\n.LJ:\nmov r2, r14", "the status register is read where the carry is not known"},
    {"tst r12\nmov.b r2, r14", "a byte read of the status register is not known"},
    {"call #g\nrrc r13", "rrc where the carry is not known"},
    // rcr leaves ZF and SF as they were: rrc's Z and N are in no 8086 flag.
    {"setc\nrrc r12\nmov r2, r14", "the status register is read where its flags are not known"},
    {"setc\nrrc r12\njeq .L1", "a jump on a flag that is not known"},
    {"and r12, r13\naddc r12, r13", "addc where the carry is not known"},
    {"cmp r12, r13\njeq nowhere", "a conditional jump out of the code"},
    {"jmp .Lnowhere", "a jump to a label that is not in the code"},
    {"jmp #5", "a jump needs a label"},
    {"br .Lnone(r13)", "a jump table that is not in the file"},
    {".byte 5", "data in a code section is not known"},
    {".int 5", "directive not known"},
    {".bogus 1", "directive not known"},
    {".section .foo,\"a\",@progbits", "section not known"},
    {".data\nnop", "an instruction in a data section"},
    {".section .comment,\"MS\",@progbits,1\nnop", "an instruction in a section that is left out"},
};

// Turns a body into letters, digits and underscores, as a test name needs. One trailing underscore
// is dropped, so "mov r12," becomes mov_r12; a leading one stays, so ".byte 5" becomes _byte_5.
std::string case_name(const Refusal& r) {
    std::string n = std::regex_replace(r.body, std::regex("[^A-Za-z0-9]+"), "_");
    // The empty test comes first because back() on an empty string is undefined.
    return n.empty() || n.back() != '_' ? n : n.substr(0, n.size() - 1);
}

// The parameterized cases register as Forms/TranslatorRefuses, so the plain tests below can use
// the same name without sharing this fixture.
class TranslatorRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(TranslatorRefuses, NamingTheLineAndTheForm) {
    const Refusal& r = GetParam();
    const std::string body = r.body;
    // A parameterized test's name holds a slash before its parameter part, which in a file name
    // would point into a directory.
    const std::string name = "refused_" + std::regex_replace(
        testing::UnitTest::GetInstance()->current_test_info()->name(), std::regex("/"), "_");
    const std::string source = "\t.text\n\t.globl\tg\n\t.type\tg,@function\ng:\n" + body + "\n.L1:\n\tret\n";
    const process::Result t = harness::translate(source, name);
    int line = 5;
    for (char ch : body) line += ch == '\n';
    // In a body of one line rfind gives npos, and npos + 1 wraps to 0, so the whole body is taken.
    const std::string refused_line = body.substr(body.rfind('\n') + 1);
    // Equality over the whole text also rules out a second message after the first.
    EXPECT_EQ(t.err, harness::work(name + ".msp430.s") + ":" + std::to_string(line) + ": " + r.why +
                         ": " + refused_line + "\n");
    EXPECT_EQ(t.exit_code, 1);
    EXPECT_FALSE(std::ifstream(harness::work(name + ".8086.s")).good());
}

INSTANTIATE_TEST_SUITE_P(Forms, TranslatorRefuses, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             // The index keeps the names unique, which GoogleTest requires: "mov
                             // @r2, r12" and "mov @r2+, r12" both reduce to mov_r2_r12.
                             return "n" + std::to_string(info.index) + "_" + case_name(info.param);
                         });

// A flag read at a function's entry has no instruction before it that
// could set it: the entry is named.
TEST(TranslatorRefuses, AFlagReadAtAnEntry) {
    const process::Result t = harness::translate(harness::function("jeq .L1\n.L1:"), "refused_entry");
    // The line reported is that of the label g, not of the jeq that reads the flag.
    EXPECT_EQ(t.err, harness::work("refused_entry.msp430.s") + ":4: a flag is read before anything sets it: g\n");
    EXPECT_EQ(t.exit_code, 1);
}

// The same where the entry is the file's first line.
TEST(TranslatorRefuses, AFlagReadAtTheFirstLine) {
    const process::Result t = harness::translate("f:\n\tjeq\t.L1\n.L1:\n\tret\n\t.type\tf,@function\n",
                                                 "refused_first_entry");
    EXPECT_EQ(t.err, harness::work("refused_first_entry.msp430.s") +
                         ":1: a flag is read before anything sets it: f\n");
    EXPECT_EQ(t.exit_code, 1);
}

// SP as a source where the flags are kept around the instruction (pushf
// has moved it).
TEST(TranslatorRefuses, SPReadInsideKeptFlags) {
    // The jeq is what makes the flags of cmp worth keeping across the bis: MSP430 bis leaves them
    // alone, while an 8086 or changes them.
    const process::Result t =
        harness::translate(harness::function("cmp r12, r13\nbis r1, r14\njeq .L1\n.L1:"), "refused_sp_kept");
    EXPECT_EQ(t.err, harness::work("refused_sp_kept.msp430.s") + ":6: SP read inside kept flags: bis r1, r14\n");
    EXPECT_EQ(t.exit_code, 1);
}

// Every byte form that reads SP, into each kind of destination: SP has no
// byte half on the 8086, so none of them has an 8086 form.
const char* const sp_byte_operations[] = {"mov", "add", "addc", "sub", "subc", "cmp",
                                          "and", "bit", "bis", "bic", "xor"};
const char* const sp_byte_destinations[] = {"r12", "r10", "r5", "2(r13)", "&qdx_word", "2(r1)"};

class TranslatorRefusesAByteReadOfSP
    : public testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(TranslatorRefusesAByteReadOfSP, AtItsLine) {
    const auto [op, dst] = GetParam();
    const std::string form = std::string(op) + ".b r1, " + dst;
    const std::string name = "refused_sp_byte_" + case_name({form.c_str(), ""});
    // setc: addc and subc read a carry that is known.
    const process::Result t = harness::translate(harness::function("setc\n" + form), name);
    EXPECT_EQ(t.err, harness::work(name + ".msp430.s") + ":6: a byte read of SP is not known: " + form + "\n");
    EXPECT_EQ(t.exit_code, 1);
    EXPECT_FALSE(std::ifstream(harness::work(name + ".8086.s")).good());
}

INSTANTIATE_TEST_SUITE_P(Forms, TranslatorRefusesAByteReadOfSP,
                         testing::Combine(testing::ValuesIn(sp_byte_operations),
                                          testing::ValuesIn(sp_byte_destinations)),
                         [](const auto& info) {
                             const std::string form = std::string(std::get<0>(info.param)) + ".b r1, " +
                                                      std::get<1>(info.param);
                             return case_name({form.c_str(), ""});
                         });

// A function that keeps r10 in a private word of its own (r8 and r9 take
// DI and SI, used more): its push of r10 keeps the stack slot, whose bytes
// hold no value of r10. Reaching the slot through SP is refused at the
// line; the saves above it, the return address and the stack below it are
// reached as they are.
std::string saves_three(const std::string& access) {
    return "\t.text\n\t.globl\tg\n\t.type\tg,@function\ng:\n\tpush\tr8\n\tpush\tr9\n\tpush\tr10\n"
           "\tmov\tr12, r8\n\tmov\tr13, r9\n\tmov\tr14, r10\n\tadd\tr8, r12\n\tadd\tr9, r12\n"
           "\tadd\tr8, r12\n\tadd\tr9, r12\n\tadd\tr10, r12\n" + access +
           "\n\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tret\n";
}

TEST(TranslatorRefuses, SavesThreeKeepsR10InAPrivateWord) {
    const harness::Facts facts = harness::facts_of(saves_three("\tnop"), "slot_facts");
    ASSERT_EQ(facts.error, "");
    ASSERT_EQ(facts.functions.size(), 1u);
    EXPECT_EQ(facts.functions[0], "function g no-slots r8=%di r9=%si r10=private");
}

struct SlotAccess {
    const char* lines;  // after the saves; the last is the access
    bool refused;
};

void PrintTo(const SlotAccess& a, std::ostream* os) { *os << a.lines; }

const SlotAccess slot_accesses[] = {
    {"mov 0(r1), r15", true},
    {"mov.b 1(r1), r15", true},
    {"mov @r1, r15", true},
    {"mov #5, 0(r1)", true},
    {"add.b r12, 0(r1)", true},
    {"push 0(r1)", true},
    {"sub #2, r1\nmov 2(r1), r15", true},
    {"mov 2(r1), r15", false},
    {"mov.b 2(r1), r15", false},
    {"mov 6(r1), r15", false},
    {"sub #2, r1\nmov 0(r1), r15\nadd #2, r1", false},
};

class TranslatorSlotAccess : public testing::TestWithParam<SlotAccess> {};

TEST_P(TranslatorSlotAccess, IsRefusedOnAPrivateWordsSlot) {
    const SlotAccess& a = GetParam();
    const std::string lines = a.lines;
    const std::string name = "slot_" + case_name({a.lines, ""});
    const process::Result t = harness::translate(saves_three(lines), name);
    if (!a.refused) {
        EXPECT_EQ(t.exit_code, 0) << t.err;
        return;
    }
    int line = 16;  // the first line after the saves
    for (char ch : lines) line += ch == '\n';
    EXPECT_EQ(t.err, harness::work(name + ".msp430.s") + ":" + std::to_string(line) +
                         ": a saved register's stack slot holds no value to read or write: " +
                         lines.substr(lines.rfind('\n') + 1) + "\n");
    EXPECT_EQ(t.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Accesses, TranslatorSlotAccess, testing::ValuesIn(slot_accesses),
                         [](const testing::TestParamInfo<SlotAccess>& info) {
                             return case_name({info.param.lines, ""});
                         });

// How it is called: two file names, or --facts and two; a file it cannot
// read. Exit 2 for both, and nothing written.
TEST(TranslatorRefuses, AWrongCall) {
    // The program is run directly here, since the argument list itself is under test.
    process::Options o;
    o.args = {"only-one.s"};
    const process::Result a = process::run(o, QDX_TRANSLATOR);
    EXPECT_EQ(a.exit_code, 2);
    EXPECT_EQ(a.err, "usage: msp430_to_8086 [--facts] INPUT.s OUTPUT\n");
    // Two names pass the usage check, so this run gets as far as opening the input, which must not
    // exist in the work directory.
    o.args = {harness::work("nowhere.s"), harness::work("nowhere.8086.s")};
    const process::Result b = process::run(o, QDX_TRANSLATOR);
    EXPECT_EQ(b.exit_code, 2);
    EXPECT_EQ(b.err, "msp430_to_8086: cannot read " + harness::work("nowhere.s") + "\n");
    EXPECT_FALSE(std::ifstream(harness::work("nowhere.8086.s")).good());
}

// A jump table's entries are labels of the code, and it has some.
TEST(TranslatorRefuses, AJumpTableThatIsNotOfLabels) {
    const std::string table = "br .LT(r13)\n.LA:\n\t.section .rodata\n.LT:\n";
    // g is a routine's name, not a label within the code as .LA is. The closing .text returns to
    // the code section, because an instruction in a data section is refused too.
    const process::Result a =
        harness::translate(harness::function(table + "\t.short g\n\t.text"), "refused_table_entry");
    EXPECT_EQ(a.err, harness::work("refused_table_entry.msp430.s") +
                         ":9: a jump table entry that is not a label of the code: .short g\n");
    const process::Result b =
        harness::translate(harness::function(table + "\t.byte 0\n\t.text"), "refused_table_empty");
    // A .byte does not count as an entry, so the table is empty and the br that uses it is named,
    // not the line of the data.
    EXPECT_EQ(b.err, harness::work("refused_table_empty.msp430.s") +
                         ":5: a jump table without entries: br .LT(r13)\n");
}

}  // namespace
