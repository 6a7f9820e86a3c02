// The 8086 code of each shorter form and each lowering rule, exactly: the
// MSP430 in, the 8086 out, worked out from the register map (r12 in CX,
// r13 in BX, r14 in DX; r5 and r15 words in memory; SI and DI base
// registers, BP the base for one that is not) and the flag rules. A lost
// shorter form, or one used where a flag it clobbers is still read, shows
// here as a line that changed.
#include <gtest/gtest.h>

#include <regex>

#include "harness.hpp"

namespace {

struct Lowering {
    const char* name;
    const char* msp430;  // a function's body
    const char* x86;     // its 8086 lines, up to the function's ret
};

void PrintTo(const Lowering& l, std::ostream* os) { *os << l.name; }

const Lowering shortcuts[] = {
    // mov #0: xor sets every flag, so only where none is read.
    {"mov #0 to a register", "mov #0, r12", "xor %cx, %cx"},
    {"mov #0 where a flag is read", "cmp r13, r12\nmov #0, r14\njeq .L1\n.L1:",
     "cmpw %bx, %cx\nmovw $0, %dx\nje .L1\n.L1:"},
    {"mov #0 to a word in memory", "mov #0, r5", "movw $0, __qdx_r5"},
    // mov.b #N: the low byte alone where the high byte is not read.
    {"mov.b #N, its high byte not read", "mov.b #5, r12\nmov.b r12, &qdx_word\nclr r12",
     "movb $((5)&255), %cl\nmovb %cl, qdx_word\nxor %cx, %cx"},
    {"mov.b #N, its high byte read", "mov.b #5, r12", "movw $((5)&255), %cx"},
    {"mov.b #N to SI", "mov.b #5, r10", "movw $((5)&255), %si"},
    // add and sub of 1 and 2: inc and dec where the carry is not read,
    // and for two steps where V is not read either.
    {"inc", "inc r12", "incw %cx"},
    {"dec", "dec r12", "decw %cx"},
    {"add #-1", "add #-1, r12", "decw %cx"},
    {"sub #-1", "sub #-1, r12", "incw %cx"},
    {"inc of a word in memory", "inc r5", "incw __qdx_r5"},
    {"inc.b", "inc.b r12\nmov.b r12, &qdx_word\nclr r12", "incb %cl\nmovb %cl, qdx_word\nxor %cx, %cx"},
    {"inc where the carry is read", "inc r12\njhs .L1\n.L1:", "addw $1, %cx\njc .L1\n.L1:"},
    {"inc where V is read", "inc r12\njl .L1\n.L1:", "incw %cx\njl .L1\n.L1:"},
    {"inc where Z is read", "inc r12\njeq .L1\n.L1:", "incw %cx\nje .L1\n.L1:"},
    {"dec where Z and N are read", "dec r13\njne .L1\njn .L1\n.L1:", "decw %bx\njne .L1\njs .L1\n.L1:"},
    {"incd", "incd r12", "incw %cx\nincw %cx"},
    {"decd", "decd r12", "decw %cx\ndecw %cx"},
    {"incd where V is read", "incd r12\njl .L1\n.L1:", "addw $2, %cx\njl .L1\n.L1:"},
    {"incd of a word in memory", "incd r5", "addw $2, __qdx_r5"},
    {"add and sub of #2 to SP", "add #2, r1\nsub #2, r1", "addw $2, %sp\nsubw $2, %sp"},
    // cmp #0 (tst): test, which sets the flags as it does.
    {"tst", "tst r12\njeq .L1\n.L1:", "testw %cx, %cx\nje .L1\n.L1:"},
    {"tst.b", "tst.b r12\njeq .L1\n.L1:", "testb %cl, %cl\nje .L1\n.L1:"},
    {"tst of a word in memory", "tst r5\njeq .L1\n.L1:", "cmpw $0, __qdx_r5\nje .L1\n.L1:"},
    {"tst and the carry", "tst r12\njhs .L1\n.L1:", "testw %cx, %cx\njnc .L1\n.L1:"},
    // inv: not, which sets no flag, only where none is read.
    {"inv", "inv r12", "notw %cx"},
    {"inv where Z is read", "inv r12\njeq .L1\n.L1:", "xorw $-1, %cx\nje .L1\n.L1:"},
    {"inv where the carry is read", "inv r12\njhs .L1\n.L1:", "xorw $-1, %cx\njnz .L1\n.L1:"},
    // rla of a word in memory: one shift, with every flag of the add.
    {"rla of a word in memory", "rla r5\njhs .L1\n.L1:", "shlw __qdx_r5\njc .L1\n.L1:"},
    {"rla of a register", "rla r12", "addw %cx, %cx"},
};

const Lowering rules[] = {
    // Two operands: the operation's 8086 form, source then destination.
    {"mov", "mov r13, r12", "movw %bx, %cx"},
    {"mov to itself", "mov r12, r12", ""},
    {"add", "add r13, r12", "addw %bx, %cx"},
    {"addc after add", "add r13, r12\naddc r15, r14", "addw %bx, %cx\nadcw __qdx_r15, %dx"},
    {"addc after cmp: the carry turned over", "cmp r13, r12\naddc #0, r14",
     "cmpw %bx, %cx\ncmc\nadcw $0, %dx"},
    {"subc after sub", "sub r13, r12\nsubc r15, r14", "subw %bx, %cx\nsbbw __qdx_r15, %dx"},
    {"subc after add: the carry turned over", "add r13, r12\nsubc #0, r14",
     "addw %bx, %cx\ncmc\nsbbw $0, %dx"},
    {"and", "and #15, r12", "andw $15, %cx"},
    {"bit", "bit #1, r12\njne .L1\n.L1:", "testw $1, %cx\njne .L1\n.L1:"},
    {"bis", "bis r13, r12", "orw %bx, %cx"},
    {"xor", "xor r13, r12", "xorw %bx, %cx"},
    {"bic of a number", "bic #1, r12", "andw $~(1), %cx"},
    {"bic of a register", "bic r13, r12", "movw %bx, %ax\nnotw %ax\nandw %ax, %cx"},
    {"a flag kept around a form that sets them", "cmp r13, r12\nbis r13, r14\njeq .L1\n.L1:",
     "cmpw %bx, %cx\npushf\norw %bx, %dx\npopf\nje .L1\n.L1:"},
    // The status register as data, from where the carry lives.
    {"mov r2 after cmp", "cmp r13, r12\nmov r2, r14", "cmpw %bx, %cx\ncall __qdx_sr_notcf\nmovw %ax, %dx"},
    {"mov r2 after add", "add r13, r12\nmov r2, r14", "addw %bx, %cx\ncall __qdx_sr_cf\nmovw %ax, %dx"},
    {"mov r2 after and", "and r13, r12\nmov r2, r14", "andw %bx, %cx\ncall __qdx_sr_notzf\nmovw %ax, %dx"},
    // The helpers keep every flag: no pushf around them.
    {"mov r2 where a flag is read after it", "cmp r13, r12\nmov r2, r14\njeq .L1\n.L1:",
     "cmpw %bx, %cx\ncall __qdx_sr_notcf\nmovw %ax, %dx\nje .L1\n.L1:"},
    // Memory operands.
    {"on the stack", "mov 2(r1), r12", "mov %sp, %bp\nmovw 2(%bp), %cx"},
    {"on the stack twice, one copy of SP", "mov 2(r1), r12\nmov 4(r1), r13",
     "mov %sp, %bp\nmovw 2(%bp), %cx\nmovw 4(%bp), %bx"},
    {"on the stack across directives, one copy of SP", "mov 2(r1), r12\n.size g, 2\n.type g,@function\nmov 4(r1), r13",
     "mov %sp, %bp\nmovw 2(%bp), %cx\n.size g, 2\n.type g,@function\nmovw 4(%bp), %bx"},
    {"through a base register", "mov 2(r13), r12", "movw 2(%bx), %cx"},
    {"through a register that is no base", "mov 2(r14), r12", "mov %dx, %bp\nmovw 2(%bp), %cx"},
    {"through a word in memory", "mov @r5, r12", "mov __qdx_r5, %bp\nmovw (%bp), %cx"},
    {"memory to memory", "mov 2(r13), 4(r13)", "movw 2(%bx), %ax\nmovw %ax, 4(%bx)"},
    {"an absolute word", "add &qdx_word, r12", "addw qdx_word, %cx"},
    {"autoincrement of a base register", "mov @r13+, r12", "movw (%bx), %cx\nlea 2(%bx), %bx"},
    {"autoincrement of a register that is no base", "mov @r14+, r12",
     "mov %dx, %bp\nlea 2(%bp), %dx\nmovw (%bp), %cx"},
    {"byte autoincrement", "mov.b @r13+, r12", "movb (%bx), %cl\nmovb $0, %ch\nlea 1(%bx), %bx"},
    // lea and xchg leave the flags: no pushf around them.
    {"autoincrement where a flag is read", "cmp r13, r12\nmov @r13+, r14\njeq .L1\n.L1:",
     "cmpw %bx, %cx\nmovw (%bx), %dx\nlea 2(%bx), %bx\nje .L1\n.L1:"},
    // Bytes: the high byte cleared where the whole word is read later.
    {"mov.b, the word read later", "mov.b r13, r12", "movb %bl, %cl\nmovb $0, %ch"},
    {"mov.b, the word not read", "mov.b r13, r12\nmov.b r12, &qdx_word\nclr r12",
     "movb %bl, %cl\nmovb %cl, qdx_word\nxor %cx, %cx"},
    {"mov.b into a word in memory", "mov.b r13, r5", "movb %bl, %al\nmovb $0, %ah\nmov %ax, __qdx_r5"},
    {"add.b on a word in memory", "add.b #16, r5", "addb $16, __qdx_r5\nmovb $0, __qdx_r5+1"},
    // A word written again, or a call that changes r11, leaves no high byte
    // to clear.
    {"mov.b into r4, the word written next", "mov.b r13, r4\nmov r12, r4", "movb %bl, __qdx_r4\nmovw %cx, __qdx_r4"},
    {"mov.b into r11 before a call", "mov.b r13, r11\ncall #qdx_add", "movb %bl, __qdx_r11\ncall qdx_add"},
    {"add.b on SI", "add.b #16, r10", "mov %si, %ax\naddb $16, %al\nmovb $0, %ah\nmov %ax, %si"},
    // One operand.
    {"rra", "rra r12", "sarw %cx"},
    {"rrc after setc", "setc\nrrc r12", "stc\nrcrw %cx"},
    {"rrc after cmp: the carry turned over", "cmp r13, r12\nrrc r14", "cmpw %bx, %cx\ncmc\nrcrw %dx"},
    {"rra.b", "rra.b r12", "sarb %cl\nmovb $0, %ch"},
    {"rra.b, the word not read", "rra.b r12\nmov.b r12, &qdx_word\nclr r12",
     "sarb %cl\nmovb %cl, qdx_word\nxor %cx, %cx"},
    {"rrc.b of SI", "setc\nrrc.b r10", "stc\nmov %si, %ax\nrcrb %al\nmovb $0, %ah\nmov %ax, %si"},
    {"rra.b of a word in memory", "rra.b r5", "sarb __qdx_r5\nmovb $0, __qdx_r5+1"},
    {"rra.b on the stack", "rra.b 3(r1)", "mov %sp, %bp\nsarb 3(%bp)"},
    {"swpb of a register with halves", "swpb r12", "xchg %ch, %cl"},
    {"swpb of SI", "swpb r10", "mov %si, %ax\nxchg %ah, %al\nmov %ax, %si"},
    {"swpb where a flag is read", "cmp r13, r12\nswpb r14\njeq .L1\n.L1:", "cmpw %bx, %cx\nxchg %dh, %dl\nje .L1\n.L1:"},
    {"sxt", "sxt r12", "mov %cx, %ax\ncbw\nmov %ax, %cx"},
    {"sxt where a flag is read", "sxt r12\njeq .L1\n.L1:", "mov %cx, %ax\ncbw\ntest %ax, %ax\nmov %ax, %cx\nje .L1\n.L1:"},
    {"push", "push r12\npop r13", "push %cx\npop %bx"},
    {"push of a number", "push #5\npop r13", "mov $5, %ax\npush %ax\npop %bx"},
    {"push from memory", "push 2(r13)\npop r12", "push 2(%bx)\npop %cx"},
    {"call", "call #qdx_add", "call qdx_add"},
    {"call through a register", "call r14", "call *%dx"},
    {"call through a word in memory", "call r15", "call *__qdx_r15"},
    {"call through the stack", "call 2(r1)", "mov %sp, %bp\ncall *2(%bp)"},
    // Jumps: on the carry, wherever it lives.
    {"jhs after cmp", "cmp r13, r12\njhs .L1\n.L1:", "cmpw %bx, %cx\njnc .L1\n.L1:"},
    {"jlo after cmp", "cmp r13, r12\njlo .L1\n.L1:", "cmpw %bx, %cx\njc .L1\n.L1:"},
    {"jhs after add", "add r13, r12\njhs .L1\n.L1:", "addw %bx, %cx\njc .L1\n.L1:"},
    {"jlo after and", "and r13, r12\njlo .L1\n.L1:", "andw %bx, %cx\njz .L1\n.L1:"},
    {"the jumps' other names", "cmp r13, r12\njz .L1\njnz .L1\njc .L1\njnc .L1\n.L1:",
     "cmpw %bx, %cx\nje .L1\njne .L1\njnc .L1\njc .L1\n.L1:"},
    {"jn, jge, jl", "cmp r13, r12\njn .L1\njge .L1\njl .L1\n.L1:",
     "cmpw %bx, %cx\njs .L1\njge .L1\njl .L1\n.L1:"},
    {"a jump table", "br .LT(r13)\n.L1:\n\t.section .rodata\n.LT:\n\t.short .L1\n\t.text",
     "jmp *.LT(%bx)\n.L1:\n.section .rodata\n.LT:\n.short .L1\n.text"},
    // Writes to PC and SR that stand for other instructions.
    {"br", "br #qdx_add", "jmp qdx_add"},
    {"mov #label, r0", "mov #qdx_add, r0", "jmp qdx_add"},
    {"mov @r1+, r0", "mov @r1+, r0", ""},
    {"bic #1, r2", "bic #1, r2\nrrc r12", "clc\nrcrw %cx"},
    {"bis #1, r2", "bis #1, r2\nrrc r12", "stc\nrcrw %cx"},
    {"nop", "nop", ""},
};

std::string test_name(const char* name) {
    return std::regex_replace(name, std::regex("[^A-Za-z0-9]+"), "_");
}

class TranslatorLowers : public testing::TestWithParam<Lowering> {};

TEST_P(TranslatorLowers, ToExactly) {
    const Lowering& l = GetParam();
    EXPECT_EQ(harness::lowered(l.msp430, "lowered_" + test_name(l.name)), l.x86);
}

auto named = [](const testing::TestParamInfo<Lowering>& info) { return test_name(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Shortcuts, TranslatorLowers, testing::ValuesIn(shortcuts), named);
INSTANTIATE_TEST_SUITE_P(Rules, TranslatorLowers, testing::ValuesIn(rules), named);

}  // namespace
