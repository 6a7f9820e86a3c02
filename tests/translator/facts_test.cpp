// What the translator's analyses find, as facts: for each instruction the
// flags still to be read after it and where each flag lives before it (C
// in CF, in not CF or in not ZF, "?" where no one place holds it on every
// path; Z, N and V listed where ZF, SF and OF hold them); each function
// where it begins, its register homes, and whether it may do without its
// private words' stack slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "harness.hpp"

namespace {

std::vector<std::string> functions_of(const std::string& name, const std::string& source) {
    const harness::Facts facts = harness::facts_of("\t.text\n" + source, name);
    EXPECT_EQ(facts.error, "");
    return facts.functions;
}

struct Fact {
    const char* insn;
    const char* live;   // after it
    const char* homes;  // before it
};

void expect_facts(const std::string& name, const std::string& body, const std::vector<Fact>& want) {
    const harness::Facts facts = harness::facts_of("\t.text\n" + body, name);
    ASSERT_EQ(facts.error, "");
    const std::vector<harness::Found>& got = facts.insns;
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].insn, want[i].insn) << name;
        EXPECT_EQ(got[i].live, want[i].live) << name << ": " << want[i].insn;
        EXPECT_EQ(got[i].homes, want[i].homes) << name << ": " << want[i].insn;
    }
}

const char* const function_head = "\t.globl\tf\n\t.type\tf,@function\nf:\n";

// A loop whose back edge brings the carry where the entry left it keeps
// it; one that brings it elsewhere loses it, whichever edge is seen first.
TEST(TranslatorFacts, JoinsAtALoopHead) {
    expect_facts("loop_agrees", std::string(function_head) +
                 "\tcmp\tr12, r13\n.L1:\n\tjlo\t.L2\n\tsub\tr14, r13\n\tjmp\t.L1\n.L2:\n\tret\n",
                 {{"cmp\tr12, r13", "C", "C=?"},
                  {"jlo\t.L2", "-", "C=!CF"},
                  {"sub\tr14, r13", "C", "C=?"},
                  {"jmp\t.L1", "C", "C=!CF"},
                  {"ret", "-", "C=?"}});
    expect_facts("loop_disagrees", std::string(function_head) +
                 "\tcmp\tr12, r13\n.L1:\n\tjlo\t.L2\n\tadd\tr14, r13\n\tjmp\t.L1\n.L2:\n\tret\n",
                 {{"cmp\tr12, r13", "C", "C=?"},
                  {"jlo\t.L2", "-", "C=?"},
                  {"add\tr14, r13", "C", "C=?"},
                  {"jmp\t.L1", "C", "C=CF"},
                  {"ret", "-", "C=?"}});
}

// Two paths into a label with the carry in different places: it is in
// none there. The flags a jump reads are live back to where they are set,
// through the jumps between.
TEST(TranslatorFacts, JoinsOfTwoPathsThatDisagree) {
    expect_facts("paths_disagree", std::string(function_head) +
                 "\tcmp\tr12, r13\n\tjeq\t.L1\n\tbit\tr12, r14\n.L1:\n\tjhs\t.L2\n"
                 "\tmov\t#1, r12\n.L2:\n\tret\n",
                 {{"cmp\tr12, r13", "CZ", "C=?"},
                  {"jeq\t.L1", "C", "C=!CF Z"},
                  {"bit\tr12, r14", "C", "C=!CF"},
                  {"jhs\t.L2", "-", "C=?"},
                  {"mov\t#1, r12", "-", "C=?"},
                  {"ret", "-", "C=?"}});
}

// jge and jl read N and V; after xor, V is not in OF.
TEST(TranslatorFacts, BranchesOnOverflow) {
    expect_facts("overflow", std::string(function_head) +
                 "\tcmp\tr12, r13\n\tjge\t.L1\n\txor\tr12, r13\n\tjl\t.L1\n.L1:\n\tret\n",
                 {{"cmp\tr12, r13", "NV", "C=?"},
                  {"jge\t.L1", "-", "C=? N V"},
                  {"xor\tr12, r13", "NV", "C=?"},
                  {"jl\t.L1", "-", "C=? N"},
                  {"ret", "-", "C=?"}});
}

// What the facts above prove or fail to prove, the translation keeps to.
TEST(TranslatorFacts, WhatIsNotProvedIsRefused) {
    const struct {
        const char* body;
        const char* refused;
    } cases[] = {
        {"\tcmp\tr12, r13\n.L1:\n\tjlo\t.L2\n\tadd\tr14, r13\n\tjmp\t.L1\n.L2:\n\tret\n",
         ":7: a jump on a carry that is not known: jlo\t.L2"},
        {"\tcmp\tr12, r13\n\tjeq\t.L1\n\tbit\tr12, r14\n.L1:\n\tjhs\t.L2\n\tmov\t#1, r12\n.L2:\n\tret\n",
         ":9: a jump on a carry that is not known: jhs\t.L2"},
        {"\txor\tr12, r13\n\tjl\t.L1\n.L1:\n\tret\n", ":6: a jump on a flag that is not known: jl\t.L1"},
    };
    for (const auto& c : cases) {
        const process::Result t = harness::translate("\t.text\n" + std::string(function_head) + c.body, "unproved");
        EXPECT_EQ(t.exit_code, 1) << c.body;
        EXPECT_NE(t.err.find(c.refused), std::string::npos) << t.err;
    }
}

// Registers of their own: DI and SI for the two a function uses most, and
// for the others a word of its own unless a call path leads back to it;
// a recursive function keeps them in the shared words, which its saves
// protect, and each shared word it uses is defined.
TEST(TranslatorFacts, RecursionKeepsSharedWords) {
    const std::string body =
        "\tpush\tr8\n\tpush\tr9\n\tpush\tr10\n\tmov\tr12, r8\n\tmov\tr13, r9\n\tmov\tr14, r10\n"
        "CALL\tadd\tr8, r12\n\tadd\tr9, r12\n\tadd\tr10, r12\n\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tret\n";
    const std::string program =
        "\t.globl\trec\n\t.type\trec,@function\nrec:\n\tcmp\t#0, r12\n\tjeq\t.L1\n\tsub\t#1, r12\n" +
        std::regex_replace(body, std::regex("CALL"), "\tcall\t#rec\n") + ".L1:\n\tret\n" +
        "\t.globl\tleaf\n\t.type\tleaf,@function\nleaf:\n" +
        std::regex_replace(body, std::regex("CALL"), "") + harness::support;
    const std::vector<std::string> functions = functions_of("recursion", program);
    EXPECT_NE(std::find(functions.begin(), functions.end(),
                        "function rec recursive r8=%di r9=%si r10=__qdx_r10"),
              functions.end());
    EXPECT_NE(std::find(functions.begin(), functions.end(),
                        "function leaf no-slots r8=%di r9=%si r10=private"),
              functions.end());

    // A call through a pointer may lead back to the function itself.
    const std::vector<std::string> through = functions_of(
        "pointer_call", "\t.globl\tind\n\t.type\tind,@function\nind:\n" +
                            std::regex_replace(body, std::regex("CALL"), "\tcall\tr15\n") + harness::support);
    EXPECT_NE(std::find(through.begin(), through.end(),
                        "function ind recursive r8=%di r9=%si r10=__qdx_r10"),
              through.end());

    // And it runs: rec(n, b, c) = n (b + c) + b + c ... summed down to 0.
    const harness::Image image = harness::build("\t.text\n" + program, "recursion_run");
    ASSERT_EQ(image.error, "");
    const uint16_t in[4] = {3, 10, 100, 0};
    const harness::Registers r = harness::call(image, image.symbols.at("rec"), in);
    EXPECT_EQ(r.fault, "");
    // rec(3): r12 = 3-1 = 2 -> rec(2) -> rec(1) -> rec(0) = 0 (ret at .L1);
    // each level adds its r8 (n-1), r9 (b) and r10 (c) to what it returned.
    EXPECT_EQ(r.r[0], (2 + 1 + 0) + 3 * (10 + 100));
}

// A private word's push and pop keep only a stack slot; the slot goes
// where nothing above it is addressed, and stays where something is: here
// an argument passed on the stack, above the saved registers.
TEST(TranslatorFacts, SlotsGoWhereNothingAboveThemIsAddressed) {
    auto callee = [](const char* name, const char* read) {
        return "\t.globl\t" + std::string(name) + "\n\t.type\t" + name + ",@function\n" + name +
               ":\n\tpush\tr8\n\tpush\tr9\n\tpush\tr10\n\tsub\t#2, r1\n\tmov\tr12, 0(r1)\n" + read +
               "\tmov\tr10, r8\n\tadd\t0(r1), r8\n\tmov\tr8, r12\n\tmov\t#1, r9\n\tadd\t#2, r1\n"
               "\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tret\n";
    };
    const std::string program =
        callee("above", "\tmov\t10(r1), r10\n") + callee("below", "\tmov\t0(r1), r10\n") +
        callee("through", "\tmov\tr1, r13\n\tmov\t10(r13), r10\n") +
        "\t.globl\tcaller\n\t.type\tcaller,@function\ncaller:\n\tpush\t#40\n\tcall\t#above\n"
        "\tadd\t#2, r1\n\tret\n"
        "\t.globl\tcaller2\n\t.type\tcaller2,@function\ncaller2:\n\tpush\t#40\n\tcall\t#through\n"
        "\tadd\t#2, r1\n\tret\n" + harness::support;
    const std::vector<std::string> functions = functions_of("slots", program);
    EXPECT_NE(std::find(functions.begin(), functions.end(), "function above r8=%di r9=private"),
              functions.end());
    EXPECT_NE(std::find(functions.begin(), functions.end(),
                        "function below no-slots r8=%di r9=private"),
              functions.end());
    // SP read as a value may address anything.
    EXPECT_NE(std::find(functions.begin(), functions.end(), "function through r8=%di r9=private"),
              functions.end());
    const harness::Image image = harness::build("\t.text\n" + program, "slots_run");
    ASSERT_EQ(image.error, "");
    const uint16_t in[4] = {2, 0, 0, 0};
    const harness::Registers a = harness::call(image, image.symbols.at("caller"), in);
    EXPECT_EQ(a.fault, "");
    EXPECT_EQ(a.r[0], 42);
    const harness::Registers c = harness::call(image, image.symbols.at("caller2"), in);
    EXPECT_EQ(c.fault, "");
    EXPECT_EQ(c.r[0], 42);
    const harness::Registers b = harness::call(image, image.symbols.at("below"), in);
    EXPECT_EQ(b.fault, "");
    EXPECT_EQ(b.r[0], 4);
}

// Each rule of the stack slots, on one function that saves r8, r9 and r10
// and uses r10 least, so that r10 is its private word, pushed last: its
// slot is the word at SP after the three pushes. `middle` goes after the
// pushes.
struct SlotRule {
    const char* name;
    const char* middle;
    bool no_slots;
};

void PrintTo(const SlotRule& r, std::ostream* os) { *os << r.name; }

const SlotRule slot_rules[] = {
    {"nothing above the slots addressed", "", true},
    {"SP stepped by a number", "sub #2, r1\nadd #2, r1", true},
    {"SP read as a value", "mov r1, r13", false},
    {"SP moved by a word in memory", "add 0(r13), r1\nsub 0(r13), r1", false},
    {"SP written as a value", "mov r1, r13\nmov r13, r1", false},
    {"an offset that is not a number", "mov sym(r1), r13", false},
    {"a word below the slot", "sub #2, r1\nmov 0(r1), r13\nadd #2, r1", true},
    // (The slot's own bytes are refused: refusal_test.cpp.)
    {"a word above the slot", "sub #2, r1\nmov 4(r1), r13\nadd #2, r1", false},
    {"the return address", "mov 6(r1), r13", false},
    {"a byte just below the slot", "sub #2, r1\nmov.b 1(r1), r13\nadd #2, r1", true},
    {"a byte above the slot", "sub #2, r1\nmov.b 4(r1), r13\nadd #2, r1", false},
    {"a slot popped into another register", "pop r13\npush r13", false},
    {"a slot's register popped from elsewhere", "push r12\npop r10", false},
    {"SP moved above a slot", "add #2, r1\nsub #2, r1", false},
    {"a return with the slots on the stack", "tst r12\njne .Lgo\nret\n.Lgo:", false},
    {"a jump out with the slots on the stack", "tst r12\njne .Lgo\nbr #qdx_add\n.Lgo:", false},
    {"two paths of one depth", "tst r12\njeq .Lj\npush r13\npop r13\n.Lj:", true},
    {"two paths of two depths", "tst r12\njeq .Lj\npush r13\n.Lj:", false},
};

class TranslatorSlots : public testing::TestWithParam<SlotRule> {};

TEST_P(TranslatorSlots, AreKeptWhereARuleAsks) {
    const SlotRule& r = GetParam();
    const std::string source =
        "\t.globl\tf\n\t.type\tf,@function\nf:\n\tpush\tr8\n\tpush\tr9\n\tpush\tr10\n"
        "\tmov\tr12, r8\n\tadd\tr8, r8\n\tadd\tr8, r8\n\tmov\tr13, r9\n\tadd\tr9, r9\n"
        "\tadd\tr9, r9\n\tmov\tr14, r10\n" + std::string(r.middle) +
        "\n\tadd\tr10, r12\n\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tret\n" + harness::support;
    const std::vector<std::string> functions =
        functions_of("slots_" + std::regex_replace(r.name, std::regex(" "), "_"), source);
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions[0], std::string("function f") + (r.no_slots ? " no-slots" : "") +
                                " r8=%di r9=%si r10=private");
}

INSTANTIATE_TEST_SUITE_P(Rules, TranslatorSlots, testing::ValuesIn(slot_rules),
                         [](const testing::TestParamInfo<SlotRule>& info) {
                             return std::regex_replace(info.param.name, std::regex("[^A-Za-z0-9]+"), "_");
                         });

// No private word, nothing to do without; a function that saves only two
// registers keeps both in DI and SI.
TEST(TranslatorSlots, NoneWithoutAPrivateWord) {
    const std::vector<std::string> functions = functions_of(
        "slots_none", "\t.globl\tf\n\t.type\tf,@function\nf:\n\tpush\tr8\n\tpush\tr9\n\tmov\tr12, r8\n"
                      "\tmov\tr13, r9\n\tadd\tr9, r8\n\tadd\tr8, r8\n\tmov\tr8, r12\n\tpop\tr9\n"
                      "\tpop\tr8\n\tret\n");
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions[0], "function f r8=%di r9=%si");
}

// A callee-saved register a function only reads keeps its home, and the
// others are placed; but DI or SI, read and not saved, holds the caller's
// r9 or r10, so then nothing moves.
TEST(TranslatorHomes, ARegisterReadAndNotSaved) {
    const std::string saves = "\t.globl\tf\n\t.type\tf,@function\nf:\n\tpush\tr8\n\tpush\tr10\n"
                              "\tmov\tr12, r8\n\tadd\tr8, r8\n\tmov\tr13, r10\n";
    const std::string ends = "\tadd\tr10, r12\n\tpop\tr10\n\tpop\tr8\n\tret\n";
    const std::vector<std::string> r5 = functions_of("homes_r5", saves + "\tadd\tr5, r12\n" + ends);
    ASSERT_FALSE(r5.empty());
    EXPECT_EQ(r5[0], "function f r8=%di");  // r10 at its own home, SI
    const std::vector<std::string> r9 = functions_of("homes_r9", saves + "\tadd\tr9, r12\n" + ends);
    ASSERT_FALSE(r9.empty());
    EXPECT_EQ(r9[0], "function f");
    const std::vector<std::string> r10 = functions_of(
        "homes_r10", "\t.globl\tf\n\t.type\tf,@function\nf:\n\tpush\tr8\n\tpush\tr9\n\tmov\tr12, r8\n"
                     "\tadd\tr8, r8\n\tmov\tr13, r9\n\tadd\tr10, r12\n\tadd\tr9, r12\n\tpop\tr9\n"
                     "\tpop\tr8\n\tret\n");
    ASSERT_FALSE(r10.empty());
    EXPECT_EQ(r10[0], "function f");
}

// DI and SI go to the two registers used most: a use as a base weighs
// three (an 8086 base saves BP's copy), a byte use nothing (a byte of DI or
// SI goes through AL); push and pop are uses too. A function that never
// returns places every register it uses, saved or not.
struct Homes {
    const char* name;
    const char* body;  // after f's label
    const char* function;
};

void PrintTo(const Homes& h, std::ostream* os) { *os << h.name; }

const Homes homes[] = {
    {"the word uses weigh", "push r8\npush r9\npush r10\nmov r12, r8\nadd r8, r12\nmov r13, r9\n"
     "mov.b r14, r10\nadd.b r10, r12\nadd.b r10, r12\npop r10\npop r9\npop r8\nret",
     "function f no-slots r8=%di r9=%si r10=private"},
    {"a base weighs three", "push r8\npush r9\npush r10\nmov r12, r8\nadd r8, r12\nmov r13, r9\n"
     "mov 2(r9), r12\nmov r14, r10\nadd r10, r12\npop r10\npop r9\npop r8\nret",
     "function f no-slots r8=%si r10=private"},
    {"a function that never returns", "mov r12, r8\nadd r8, r8\nmov r8, r12\nbr #qdx_add",
     "function f r8=%di"},
};

class TranslatorHomesOf : public testing::TestWithParam<Homes> {};

TEST_P(TranslatorHomesOf, TheTwoUsedMost) {
    const Homes& h = GetParam();
    const std::string body = std::regex_replace(h.body, std::regex("\n"), "\n\t");
    const std::vector<std::string> functions = functions_of(
        "homes_" + std::regex_replace(h.name, std::regex(" "), "_"),
        "\t.globl\tf\n\t.type\tf,@function\nf:\n\t" + body + "\n" + harness::support);
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions[0], h.function);
}

INSTANTIATE_TEST_SUITE_P(Weights, TranslatorHomesOf, testing::ValuesIn(homes),
                         [](const testing::TestParamInfo<Homes>& info) {
                             return std::regex_replace(info.param.name, std::regex("[^A-Za-z0-9]+"), "_");
                         });

// Where each function begins: at each label named a function, called, or
// global; not at another label, nor at one only jumped to.
struct Boundary {
    const char* name;
    const char* source;
    std::vector<std::string> functions;
};

void PrintTo(const Boundary& b, std::ostream* os) { *os << b.name; }

const Boundary boundaries[] = {
    {"each label named a function", "\t.type\tf,@function\nf:\n\tret\n\t.type\th,@function\nh:\n\tret\n",
     {"function f", "function h"}},
    {"each label called", "\t.type\tf,@function\nf:\n\tcall\t#h\n\tret\nh:\n\tret\n", {"function f", "function h"}},
    {"each global label", "\t.globl\tf\nf:\n\tret\n\t.globl\th\nh:\n\tret\n", {"function f", "function h"}},
    {"not a label jumped to", "\t.type\tf,@function\nf:\n\tjmp\tx\nx:\n\tret\n.Ly:\n\tret\n", {"function f"}},
    {"not a label of a jump table",
     "\t.type\tf,@function\nf:\n\tbr\t.LT(r12)\n.LA:\n\tret\n\t.section\t.rodata\n.LT:\n\t.short\t.LA\n",
     {"function f"}},
    {"not code before the first", "\tnop\n\t.type\tf,@function\nf:\n\tret\n", {"function f"}},
    {"one reached only through its address, with its own homes",
     "\t.type\tf,@function\nf:\n\tpush\tr8\n\tpush\tr9\n\tpush\tr10\n\tmov\tr12, r8\n\tadd\tr8, r8\n"
     "\tmov\tr13, r9\n\tadd\tr9, r9\n\tmov\tr14, r10\n\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tret\n"
     "\t.type\tq,@function\nq:\n\tpush\tr10\n\tmov\t#1, r10\n\tpop\tr10\n\tret\n"
     "\t.type\tmain,@function\nmain:\n\tmov\t#q, r12\n\tret\n",
     {"function f no-slots r8=%di r9=%si r10=private", "function q r10=%di", "function main"}},
};

class TranslatorFunctions : public testing::TestWithParam<Boundary> {};

TEST_P(TranslatorFunctions, BeginAtTheirEntries) {
    const Boundary& b = GetParam();
    EXPECT_EQ(functions_of("functions_" + std::regex_replace(b.name, std::regex("[^A-Za-z0-9]+"), "_"),
                           b.source),
              b.functions);
}

INSTANTIATE_TEST_SUITE_P(Entries, TranslatorFunctions, testing::ValuesIn(boundaries),
                         [](const testing::TestParamInfo<Boundary>& info) {
                             return std::regex_replace(info.param.name, std::regex("[^A-Za-z0-9]+"), "_");
                         });

// Code that nothing reaches, here before any section or function, has no
// flag in any known place.
TEST(TranslatorFacts, NothingIsKnownWhereNothingReaches) {
    const harness::Facts facts =
        harness::facts_of("\tnop\n\t.text\n\t.globl\tf\nf:\n\tret\n", "unreached");
    ASSERT_EQ(facts.error, "");
    ASSERT_EQ(facts.insns.size(), 2u);
    EXPECT_EQ(facts.insns[0].insn, "nop");
    EXPECT_EQ(facts.insns[0].homes, "C=?");
}

// No flag goes into a function: a tail call leaves nothing live behind
// it, and a jump on a flag to an entry takes none with it but the one it
// reads.
TEST(TranslatorFunctions, TakeNoFlagsIn) {
    expect_facts("tail_call",
                 "\t.type\tf,@function\nf:\n\tcmp\tr12, r13\n\tjmp\th\n"
                 "\t.type\th,@function\nh:\n\ttst\tr12\n\tjeq\t.L1\n.L1:\n\tret\n",
                 {{"cmp\tr12, r13", "-", "C=?"},
                  {"jmp\th", "-", "C=?"},
                  {"tst\tr12", "Z", "C=?"},
                  {"jeq\t.L1", "-", "C=? Z"},
                  {"ret", "-", "C=?"}});
    expect_facts("branch_to_entry",
                 "\t.type\tf,@function\nf:\n\tcmp\tr12, r13\n\tjhs\th\n\tret\n"
                 "\t.type\th,@function\nh:\n\tadd\tr12, r13\n\tret\n",
                 {{"cmp\tr12, r13", "C", "C=?"},
                  {"jhs\th", "-", "C=!CF"},
                  {"ret", "-", "C=?"},
                  {"add\tr12, r13", "-", "C=?"},
                  {"ret", "-", "C=?"}});
}

}  // namespace
