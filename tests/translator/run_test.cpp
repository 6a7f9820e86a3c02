// The translator's forms run on an emulated 8086 against what the MSP430
// instruction does, flags included. The expected values are worked out
// from the MSP430's own rules. A flag is seen through `mov r2, rN`, the
// status register read as data, as the compiler does (C bit 0, Z bit 1,
// N bit 2, V bit 8), or through a jump.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "files.hpp"
#include "harness.hpp"

namespace {

using harness::Registers;

struct Case {
    const char* name;
    const char* code;                // the body of a function
    uint16_t in[4];                  // r12, r13, r14, r15
    std::optional<uint16_t> out[4];  // what each must hold after
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr uint16_t C = 1, Z = 2, N = 4, V = 0x100;

// Labels .LA, .LB ... in a case are its own.
const Case cases[] = {
    // add, addc and the carry they share with CF.
    {"add overflows into the sign", "add r13, r12\nmov r2, r14", {0x7FFF, 1, 0, 0}, {0x8000, {}, N | V}},
    {"add carries out", "add r13, r12\nmov r2, r14", {0xFFFF, 1, 0, 0}, {0, {}, C | Z}},
    {"add immediate", "add #-48, r12", {0x0035, 0, 0, 0}, {5}},
    {"32-bit add with addc", "add r14, r12\naddc r15, r13", {0xFFFF, 0x0001, 0x0001, 0x0002}, {0x0000, 0x0004}},
    {"addc after cmp takes the carry as the MSP430 has it",
     "cmp r13, r12\naddc #0, r14", {5, 3, 10, 0}, {{}, {}, 11}},
    // sub, subc and cmp: the MSP430 carry is NOT-borrow.
    {"sub that borrows", "sub r13, r12\nmov r2, r14", {5, 7, 0, 0}, {0xFFFE, {}, N}},
    {"sub that does not borrow", "sub r13, r12\nmov r2, r14", {7, 5, 0, 0}, {2, {}, C}},
    {"cmp equal", "cmp r13, r12\nmov r2, r14", {5, 5, 0, 0}, {5, {}, C | Z}},
    {"cmp with signed overflow", "cmp r13, r12\nmov r2, r14", {0x8000, 1, 0, 0}, {0x8000, {}, C | V}},
    {"32-bit sub with subc", "sub r14, r12\nsubc r15, r13", {0x0000, 0x0005, 0x0001, 0x0001}, {0xFFFF, 0x0003}},
    {"subc after add takes the carry as the MSP430 has it",
     "add r13, r12\nsubc #0, r14", {0xFFFF, 1, 10, 0}, {{}, {}, 10}},
    // rla of a word in memory, each flag as add sets it.
    {"rla in memory into the sign", "mov r12, r15\nrla r15\nmov r2, r14\nmov r15, r12", {0x4000, 0, 0, 0}, {0x8000, {}, N | V}},
    {"rla in memory carries out", "mov r12, r15\nrla r15\nmov r2, r14\nmov r15, r12", {0x8000, 0, 0, 0}, {0, {}, C | Z | V}},
    {"rla in memory keeps the sign", "mov r12, r15\nrla r15\nmov r2, r14\nmov r15, r12", {0xC001, 0, 0, 0}, {0x8002, {}, C | N}},
    // A byte of SI or DI into SI or DI, its high byte cleared.
    {"mov.b between SI and DI", "push r9\npush r10\nmov r12, r10\nmov r13, r9\nmov.b r10, r9\nmov r9, r13\npop r10\npop r9", {0x1234, 0xFFFF, 0, 0}, {{}, 0x0034}},
    {"mov.b of SI into itself", "push r10\nmov r12, r10\nmov.b r10, r10\nmov r10, r13\npop r10", {0x1234, 0xFFFF, 0, 0}, {{}, 0x0034}},
    // and, bit and xor: the MSP430 carry is "not zero".
    {"and to zero", "and r13, r12\nmov r2, r14", {0x00F0, 0x0F0F, 0, 0}, {0, {}, Z}},
    {"and, negative", "and r13, r12\nmov r2, r14", {0x8001, 0x8000, 0, 0}, {0x8000, {}, C | N}},
    {"bit leaves its destination", "bit r13, r12\nmov r2, r14", {0x00F0, 0x0010, 0, 0}, {0x00F0, {}, C}},
    {"bit.b leaves its register's high byte", "bit.b #1, r12\nmov r2, r14", {0x1201, 0, 0, 0}, {0x1201, {}, C}},
    {"bit #1 and jne", "bit #1, r12\njne .LA\nmov #0, r12\njmp .LB\n.LA:\nmov #1, r12\n.LB:", {3, 0, 0, 0}, {1}},
    {"xor and jhs (not zero)", "xor r13, r12\njhs .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0xFFFF, 0x00FF, 9, 0}, {0xFF00, {}, 1}},
    {"xor to zero and jeq", "xor r13, r12\njeq .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0x1234, 0x1234, 9, 0}, {0, {}, 1}},
    {"inv", "inv r12", {0x00FF, 0, 0, 0}, {0xFF00}},
    // bis, bic and mov leave every flag.
    {"bis keeps the flags", "cmp r13, r12\nbis #4096, r12\nmov r2, r14", {5, 5, 0, 0}, {0x1005, {}, C | Z}},
    {"bic keeps the flags", "cmp r13, r12\nbic #1, r12\nmov r2, r14", {5, 5, 0, 0}, {4, {}, C | Z}},
    {"bic of a register", "bic r13, r12", {0xFFFF, 0x0F0F, 0, 0}, {0xF0F0}},
    {"bic of a register keeps the flags", "cmp r13, r12\nbic r15, r14\njeq .LA\nmov #0, r12\njmp .LB\n.LA:\nmov #1, r12\n.LB:", {5, 5, 0xFFFF, 0x00FF}, {1, {}, 0xFF00}},
    {"mov keeps the flags", "cmp r13, r12\nmov #7, r12\nmov r2, r14", {1, 2, 0, 0}, {7, {}, N}},
    {"clr keeps the flags", "cmp r13, r12\nclr r12\nmov r2, r14", {1, 2, 0, 0}, {0, {}, N}},
    {"bis from the stack keeps the flags",
     "sub #2, r1\nmov r15, 0(r1)\ncmp r13, r12\npush r12\npop r12\nbis 0(r1), r14\nmov r2, r13\n"
     "add #2, r1",
     {5, 5, 0x0100, 0x0011}, {5, C | Z, 0x0111}},
    // inc and dec set the carry, unlike the 8086's.
    {"inc carries out", "inc r12\nmov r2, r14", {0xFFFF, 0, 0, 0}, {0, {}, C | Z}},
    {"dec borrows", "dec r12\nmov r2, r14", {0, 0, 0, 0}, {0xFFFF, {}, N}},
    {"inc and jhs", "inc r12\njhs .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0xFFFF, 0, 9, 0}, {0, {}, 1}},
    {"inc, incd, dec, decd", "inc r12\nincd r13\ndec r14\ndecd r15", {41, 41, 41, 41}, {42, 43, 40, 39}},
    // Shifts.
    {"rra", "rra r12\nmov r2, r14", {0x8003, 0, 0, 0}, {0xC001, {}, C | N}},
    {"clrc and rrc shift in a zero", "clrc\nrrc r12", {0x8003, 0, 0, 0}, {0x4001}},
    {"setc and rrc shift in a one", "setc\nrrc r12", {0x0002, 0, 0, 0}, {0x8001}},
    {"rrc after cmp takes the carry as the MSP430 has it", "cmp r13, r12\nrrc r14", {5, 3, 2, 0}, {{}, {}, 0x8001}},
    {"rla", "rla r12", {0x4001, 0, 0, 0}, {0x8002}},
    // Byte rotates: the low byte alone, the register's high byte cleared
    // as the MSP430 clears it; a byte in memory leaves the one above it.
    {"rra.b clears the high byte", "rra.b r12\nmov r2, r14", {0x1284, 0, 0, 0}, {0x00C2, {}, N}},
    {"rra.b shifts out the carry", "rra.b r12\nmov r2, r14", {0x1201, 0, 0, 0}, {0, {}, C | Z}},
    {"rra.b and jhs", "rra.b r12\njhs .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0x0103, 0, 9, 0}, {0x0001, {}, 1}},
    {"rrc.b shifts the carry into bit 7", "setc\nrrc.b r12", {0x1202, 0, 0, 0}, {0x0081}},
    {"rrc.b after cmp takes the carry as the MSP430 has it", "cmp r13, r12\nrrc.b r14", {5, 3, 0x1202, 0}, {{}, {}, 0x0081}},
    {"rra.b on a register without halves", "push r10\nmov r12, r10\nrra.b r10\nmov r10, r12\npop r10", {0x1284, 0, 0, 0}, {0x00C2}},
    {"rrc.b on a register in memory", "mov r12, r5\nclrc\nrrc.b r5\nmov r5, r12", {0x1284, 0, 0, 0}, {0x0042}},
    {"rra.b on the stack", "push r12\nrra.b 0(r1)\npop r12", {0x1284, 0, 0, 0}, {0x12C2}},
    {"rrc.b in memory", "push r12\nsetc\nrrc.b 1(r1)\npop r12", {0x1284, 0, 0, 0}, {0x8984}},
    {"swpb", "swpb r12", {0x1234, 0, 0, 0}, {0x3412}},
    {"swpb in a register without halves", "push r9\nmov r12, r9\nswpb r9\nmov r9, r12\npop r9", {0x1234, 0, 0, 0}, {0x3412}},
    {"sxt", "sxt r12\nsxt r13", {0x0080, 0x017F, 0, 0}, {0xFF80, 0x007F}},
    {"sxt sets the flags", "sxt r12\nmov r2, r14", {0x0080, 0, 0, 0}, {0xFF80, {}, C | N}},
    // Bytes: a byte operation on a register clears its high byte.
    {"add.b clears the high byte", "add.b r13, r12\nmov r2, r14", {0x12F0, 0x0020, 0, 0}, {0x0010, {}, C}},
    {"mov.b clears the high byte", "mov.b r13, r12", {0, 0xABCD, 0, 0}, {0x00CD}},
    {"mov.b of an immediate", "mov.b #-1, r12", {0x1234, 0, 0, 0}, {0x00FF}},
    // The high byte is cleared wherever the whole word may be read later.
    {"a byte then a word read", "mov.b r13, r12\nmov r12, r14\nclr r12", {0x1111, 0xABCD, 0, 0}, {0, {}, 0x00CD}},
    {"a byte then a call's argument", "mov.b r13, r12\ncall #qdx_add", {0x1111, 0x0102, 0, 0}, {0x0104}},
    // (Offset 0 holds the HLT that the calls return to.)
    {"a byte then an address", "mov.b r13, r14\nmov.b @r14, r12\nclr r14", {0, 0xAB00, 0xFF00, 0}, {0x00F4}},
    {"a byte then a tail call", "mov.b r13, r12\nbr #qdx_add", {0x1111, 0x0102, 0, 0}, {0x0104}},
    {"a byte, then a jump on a flag to a routine", "mov.b r13, r12\ntst r14\njeq qdx_add\nclr r12",
     {0x1111, 0x0102, 0, 0}, {0x0104}},
    {"a byte, a compare, then a word read", "mov.b r13, r12\ncmp.b #0, r12\nmov r12, r14\nclr r12",
     {0x1111, 0xABCD, 0, 0}, {0, {}, 0x00CD}},
    {"a byte then a byte read and a word read", "mov.b r13, r12\nmov.b r12, r14\nadd r12, r14", {0x1111, 0xABCD, 0, 0}, {0x00CD, {}, 0x019A}},
    {"a byte into memory, then a word read", "push r5\nmov.b r13, r5\nmov r5, r12\npop r5", {0x1111, 0xABCD, 0, 0}, {0x00CD}},
    {"an immediate byte into memory, then a word read", "push r5\nmov #-1, r5\nmov.b #2, r5\nmov r5, r12\npop r5", {0, 0, 0, 0}, {2}},
    {"add.b on a register without halves",
     "push r10\nmov r12, r10\nadd.b #16, r10\nmov r10, r12\npop r10", {0x12F8, 0, 0, 0}, {0x0008}},
    {"add.b from a register without halves",
     "push r9\nmov r13, r9\nadd.b r9, r12\npop r9", {0x1201, 0x34FF, 0, 0}, {0x0000}},
    {"add.b between two registers without halves",
     "push r9\npush r10\nmov r12, r9\nmov r13, r10\nadd.b r9, r10\nmov r10, r12\npop r10\npop r9",
     {0x12F0, 0x3420, 0, 0}, {0x0010}},
    {"an immediate byte into a register in memory, then a word read", "mov #-1, r5\nmov.b #2, r5\nmov r5, r12", {0, 0, 0, 0}, {2}},
    {"rla.b of a register in memory: the byte's carry", "mov r12, r5\nrla.b r5\nmov r2, r14\nmov r5, r12", {0x0180, 0, 0, 0}, {0, {}, C | Z | V}},
    {"add.b on a register in memory",
     "mov r12, r5\nadd.b #16, r5\nmov r5, r12", {0x12F8, 0, 0, 0}, {0x0008}},
    {"cmp.b and tst.b", "cmp.b #1, r12\nmov r2, r13\ntst.b r14\nmov r2, r15", {0x0201, 0, 0x0180, 0}, {{}, C | Z, {}, C | N}},
    {"and.b", "and.b #-16, r12", {0x12F8, 0, 0, 0}, {0x00F0}},
    // Memory: the stack, a register that cannot address memory on the
    // 8086, autoincrement, an absolute word.
    {"words on the stack",
     "sub #4, r1\nmov r12, 0(r1)\nmov r13, 2(r1)\nadd 0(r1), 2(r1)\nmov 2(r1), r12\nadd #4, r1",
     {1000, 234, 0, 0}, {1234}},
    {"indexed through r14 and r12",
     "sub #4, r1\nmov r1, r14\nmov r13, 2(r14)\nmov r14, r12\nmov 2(r12), r12\nadd #4, r1",
     {0, 0x5A5A, 0, 0}, {0x5A5A}},
    {"indirect and autoincrement",
     "sub #4, r1\nmov r13, 0(r1)\nmov r15, 2(r1)\nmov r1, r14\nmov @r14+, r12\nmov @r14+, r13\nadd #4, r1",
     {0, 0x1111, 0, 0x2222}, {0x1111, 0x2222}},
    {"autoincrement as the source of an add, an addc and a byte xor",
     "sub #6, r1\nmov r13, 0(r1)\nmov r13, 2(r1)\nmov r15, 4(r1)\nmov r1, r14\nadd @r14+, r12\n"
     "setc\naddc @r14+, r12\nxor.b @r14+, r12\nmov r14, r13\nsub r1, r13\nadd #6, r1",
     {0x0100, 0x1111, 0, 0x0255}, {((0x0100 + 0x1111 + 0x1111 + 1) & 0xFF) ^ 0x55, 5}},
    {"autoincrement of a register in memory as the source of an add",
     "push r6\nsub #2, r1\nmov r13, 0(r1)\nmov r1, r6\nadd @r6+, r12\nmov r6, r14\nsub r1, r14\nadd #2, r1\npop r6",
     {5, 0x7777, 0, 0}, {0x777C, {}, 2}},
    {"byte autoincrement into a register in memory",
     "sub #2, r1\nmov r12, 0(r1)\nmov r1, r13\nmov.b @r13+, r5\nmov r5, r12\nmov r13, r14\nsub r1, r14\nadd #2, r1",
     {0xA1B2, 0, 0, 0}, {0x00B2, {}, 1}},
    {"byte autoincrement",
     "sub #2, r1\nmov r13, 0(r1)\nmov r1, r14\nmov.b @r14+, r12\nmov.b @r14+, r15\nadd #2, r1",
     {0, 0xA1B2, 0, 0}, {0x00B2, {}, {}, 0x00A1}},
    {"autoincrement of a register in memory",
     "push r6\nsub #2, r1\nmov r13, 0(r1)\nmov r1, r6\nmov @r6+, r12\nmov r6, r14\nsub r1, r14\nadd #2, r1\npop r6",
     {0, 0x7777, 0, 0}, {0x7777, {}, 2}},
    {"an absolute word", "mov r12, &qdx_word\nadd &qdx_word, r12\nclr &qdx_word", {21, 0, 0, 0}, {42}},
    {"cmp.b with memory", "mov.b #65, &qdx_word\ncmp.b #65, &qdx_word\nmov r2, r12", {0, 0, 0, 0}, {C | Z}},
    // Jumps, on the carry wherever it lives.
    {"jhs after cmp, taken", "cmp r13, r12\njhs .LA\nmov #0, r12\njmp .LB\n.LA:\nmov #1, r12\n.LB:", {5, 3, 0, 0}, {1}},
    {"jhs after cmp, not taken", "cmp r13, r12\njhs .LA\nmov #0, r12\njmp .LB\n.LA:\nmov #1, r12\n.LB:", {3, 5, 0, 0}, {0}},
    {"jlo after cmp", "cmp r13, r12\njlo .LA\nmov #0, r12\njmp .LB\n.LA:\nmov #1, r12\n.LB:", {3, 5, 0, 0}, {1}},
    {"jl with signed overflow", "cmp r13, r12\njl .LA\nmov #0, r12\njmp .LB\n.LA:\nmov #1, r12\n.LB:", {0x8000, 1, 0, 0}, {1}},
    {"jge", "cmp r13, r12\njge .LA\nmov #0, r12\njmp .LB\n.LA:\nmov #1, r12\n.LB:", {0x0001, 0xFFFF, 0, 0}, {1}},
    {"jn after sub", "sub r13, r12\njn .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {1, 2, 9, 0}, {0xFFFF, {}, 1}},
    {"jhs after add (carry)", "add r13, r12\njhs .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0x8000, 0x8000, 9, 0}, {0, {}, 1}},
    {"jhs after and (not zero)", "and r13, r12\njhs .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0x00F0, 0x0F0F, 9, 0}, {0, {}, 0}},
    {"jhs after tst (always)", "tst r12\njhs .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0, 0, 9, 0}, {0, {}, 1}},
    {"jhs after rra (the bit shifted out)", "rra r12\njhs .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {3, 0, 9, 0}, {1, {}, 1}},
    {"jlo after clrc", "clrc\njlo .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0, 0, 9, 0}, {{}, {}, 1}},
    {"a flag carried across a label", "cmp r13, r12\njeq .LA\nmov #5, r14\n.LA:\njhs .LB\nmov #0, r15\n.LB:", {4, 4, 9, 9}, {{}, {}, 9, 9}},
    {"a loop", "clr r14\n.LA:\nadd r12, r14\ndec r13\njne .LA", {7, 6, 0, 0}, {{}, 0, 42}},
    // A switch's jump table, with a flag carried through it.
    {"a jump table", "mov r12, r13\nadd r13, r13\ncmp r14, r15\nbr .LT(r13)\n.LA:\nmov #10, r12\njmp .LD\n"
     ".LB:\nmov #20, r12\njmp .LD\n.LC:\nmov #30, r12\n.LD:\njhs .LE\nmov #0, r14\n.LE:\n"
     "\t.section .rodata\n.LT:\n\t.short .LA\n\t.short .LB\n\t.short .LC\n\t.text",
     {2, 0, 1, 1}, {30, {}, 1}},
    {"a jump table, another entry", "mov r12, r13\nadd r13, r13\ncmp r14, r15\nbr .LT(r13)\n.LA:\nmov #10, r12\njmp .LD\n"
     ".LB:\nmov #20, r12\njmp .LD\n.LC:\nmov #30, r12\n.LD:\njhs .LE\nmov #0, r14\n.LE:\n"
     "\t.section .rodata\n.LT:\n\t.short .LA\n\t.short .LB\n\t.short .LC\n\t.text",
     {1, 0, 2, 1}, {20, {}, 0}},
    // Directives between instructions, and a data section between two of
    // them, are no part of the control flow: the flags, the high bytes and
    // the jumps go across them.
    {"a flag across directives", "cmp r13, r12\n.globl g\n.type g,@function\njeq .LA\nmov #0, r14\njmp .LB\n.LA:\n.size g, 2\nmov #1, r14\n.LB:", {5, 5, 9, 0}, {{}, {}, 1}},
    {"a flag across directives, not taken", "cmp r13, r12\n.globl g\n.type g,@function\njeq .LA\nmov #0, r14\njmp .LB\n.LA:\n.size g, 2\nmov #1, r14\n.LB:", {5, 4, 9, 0}, {{}, {}, 0}},
    {"the carry across a data section", "cmp r13, r12\n.section .rodata\n.LX:\n.short 7\n.text\njlo .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {3, 5, 9, 0}, {{}, {}, 1}},
    {"a high byte cleared across a directive", "mov.b r13, r12\n.globl g\nmov r12, r14\nclr r12", {0x1111, 0xABCD, 0, 0}, {0, {}, 0x00CD}},
    {"a flag into a label after a directive", "cmp r13, r12\njmp .LA\n.LA:\n.globl g\njhs .LB\nmov #0, r14\n.LB:", {5, 3, 9, 0}, {{}, {}, 9}},
    // The status register as data, as the compiler reads it.
    {"bic r2: not carry after cmp", "cmp r13, r12\nmov #1, r14\nbic r2, r14", {3, 5, 0, 0}, {{}, {}, 1}},
    {"bic r2: not carry after add", "add r13, r12\nmov #1, r14\nbic r2, r14", {0x8000, 0x8000, 0, 0}, {{}, {}, 0}},
    {"mov r2 and rra: zero", "cmp r13, r12\nmov r2, r14\nrra r14\nand #1, r14", {9, 9, 0, 0}, {{}, {}, 1}},
    // The stack.
    {"push and pop", "push r12\npush #4660\npop r12\npop r13", {7, 0, 0, 0}, {0x1234, 7}},
    {"push from memory", "push r13\npush 0(r1)\npop r12\npop r13", {0, 99, 0, 0}, {99, 99}},
    {"a call", "push r10\nmov r13, r10\ncall #qdx_add\nadd r10, r12\npop r10", {1, 2, 0, 0}, {5}},
    {"a call through br", "br #qdx_add", {1, 2, 0, 0}, {3}},
    {"a call through a register", "mov #qdx_add, r14\ncall r14", {1, 2, 0, 0}, {3}},
    {"a call through r4", "push r4\nmov #qdx_add, r4\ncall r4\npop r4", {4, 5, 0, 0}, {9}},
    {"a call through a register in memory", "push r11\nmov #qdx_add, r11\ncall r11\npop r11", {4, 5, 0, 0}, {9}},
    {"a call through the stack", "push #qdx_add\ncall 0(r1)\nadd #2, r1", {20, 22, 0, 0}, {42}},
    {"callee-saved registers survive a call",
     "push r4\npush r5\npush r6\npush r7\npush r8\npush r9\npush r10\n"
     "mov #4, r4\nmov #5, r5\nmov #6, r6\nmov #7, r7\nmov #8, r8\nmov #9, r9\nmov #10, r10\n"
     "call #qdx_clobber\nclr r12\nadd r4, r12\nadd r5, r12\nadd r6, r12\nadd r7, r12\n"
     "add r8, r12\nadd r9, r12\nadd r10, r12\n"
     "pop r10\npop r9\npop r8\npop r7\npop r6\npop r5\npop r4",
     {0, 0, 0, 0}, {49}},
    // The runtime's routines the compiler calls.
    {"__mspabi_mpyi", "call #__mspabi_mpyi", {300, 7, 0, 0}, {2100}},
    {"__mspabi_mpyl", "call #__mspabi_mpyl", {0x5678, 0x1234, 0x0010, 0x0000}, {0x6780, 0x2345}},
    {"__mspabi_divu", "call #__mspabi_divu", {1000, 7, 0, 0}, {142}},
    {"__mspabi_remu", "call #__mspabi_remu", {1000, 7, 0, 0}, {6}},
    {"__mspabi_divul", "call #__mspabi_divul", {0xFFFF, 0xFFFF, 10000, 0}, {0x8DB8, 0x0006}},
    {"__mspabi_remul", "call #__mspabi_remul", {0xFFFF, 0xFFFF, 10000, 0}, {7295, 0}},
    {"__mspabi_divul by a 32-bit divisor", "call #__mspabi_divul", {0x0000, 0xF000, 0x0001, 0x8000}, {1, 0}},
    // inv sets every flag as xor does; an 8086 not would leave those of
    // the tst before it.
    {"inv sets Z for a jump", "tst r13\ninv r12\njeq .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0xFFFF, 1, 9, 0}, {0, {}, 1}},
    {"inv sets N for a jump", "tst r13\ninv r12\njn .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0, 1, 9, 0}, {0xFFFF, {}, 1}},
    {"inv sets the carry for a jump", "tst r13\ninv r12\njhs .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0xFFFF, 1, 9, 0}, {0, {}, 0}},
    // clr leaves every flag; an 8086 xor of the register would set them.
    {"clr keeps Z for a jump", "cmp r13, r12\nclr r14\njne .LA\nmov #0, r15\njmp .LB\n.LA:\nmov #1, r15\n.LB:", {5, 3, 9, 9}, {{}, {}, 0, 1}},
    {"clr keeps the carry for a jump", "cmp r13, r12\nclr r14\njlo .LA\nmov #0, r15\njmp .LB\n.LA:\nmov #1, r15\n.LB:", {3, 5, 9, 9}, {{}, {}, 0, 1}},
    // An operand on the stack after SP has moved: BP's copy of SP is
    // taken anew.
    {"the stack after a pop", "push r12\npush r13\nmov 0(r1), r14\npop r15\nmov 0(r1), r12\npop r13", {1, 2, 0, 0}, {1, 1, 2, 2}},
    {"the stack after a push", "push r12\nmov 0(r1), r14\npush r13\nmov 0(r1), r15\npop r13\npop r12", {1, 2, 0, 0}, {1, 2, 1, 2}},
    // A base kept in BP is taken anew after swpb or sxt changes its
    // register (words far above the program and below the stack: 0xF0E2
    // and 0xE0F2; 0x7F82 and 0xFF82).
    {"a base after clr", "mov #-3872, r14\nmov #7, 2(r14)\nclr r14\nmov #9, -3870(r14)\nmov #-3872, r14\nmov 2(r14), r12", {0, 0, 0, 0}, {9}},
    {"a base after mov.b", "mov #-3872, r14\nmov #7, 2(r14)\nmov.b #1, r14\nmov #9, -3871(r14)\nmov #-3872, r14\nmov 2(r14), r12", {0, 0, 0, 0}, {9}},
    {"a base after swpb", "mov #-3872, r14\nmov #7, 2(r14)\nswpb r14\nmov #9, 2(r14)\nswpb r14\nmov 2(r14), r12", {0, 0, 0, 0}, {7}},
    {"a base after sxt", "mov #32640, r14\nmov #7, 2(r14)\nsxt r14\nmov #9, 2(r14)\nmov #32640, r14\nmov 2(r14), r12\nmov #-128, r14\nmov 2(r14), r13", {0, 0, 0, 0}, {7, 9}},
    {"the stack after a call", "push r12\nmov 0(r1), r14\ncall #qdx_uses_bp\nmov 0(r1), r15\npop r12", {1, 2, 0, 0}, {{}, {}, 1, 1}},
    // Every argument register's high byte is cleared before a call, though
    // the register is written again after it.
    {"a byte into r13 then a call's argument", "mov.b r12, r13\ncall #qdx_take_r13\nclr r13", {0xABCD, 0x1111, 0, 0}, {0x00CD}},
    {"a byte into r14 then a call's argument", "mov.b r13, r14\ncall #qdx_take_r14\nclr r14", {0, 0xABCD, 0x1111, 0}, {0x00CD}},
    {"a byte into r15 then a call's argument", "mov.b r13, r15\ncall #qdx_take_r15\nclr r15", {0, 0xABCD, 0, 0x1111}, {0x00CD}},
    // Forms the compiler writes, each as the MSP430 runs it.
    {"rra on r4", "mov r12, r4\nrra r4\nmov r4, r12", {0x8003, 0, 0, 0}, {0xC001}},
    {"rrc on r4", "mov r12, r4\nsetc\nrrc r4\nmov r4, r12", {0x0002, 0, 0, 0}, {0x8001}},
    {"swpb on r4", "mov r12, r4\nswpb r4\nmov r4, r12", {0x1234, 0, 0, 0}, {0x3412}},
    {"sxt on r4", "mov r12, r4\nsxt r4\nmov r4, r12", {0x0080, 0, 0, 0}, {0xFF80}},
    {"rra on r4 saved", "push r4\nmov r12, r4\nrra r4\nmov r4, r12\npop r4", {0x8003, 0, 0, 0}, {0xC001}},
    {"mov @r1+, r0 returns", "mov r13, r12\nmov @r1+, r0", {1, 2, 0, 0}, {2}},
    {"mov #label, r0 jumps", "mov #qdx_add, r0", {1, 2, 0, 0}, {3}},
    {"bic #1, r2 clears the carry", "setc\nbic #1, r2\nrrc r12", {0x0002, 0, 0, 0}, {0x0001}},
    {"bis #1, r2 sets the carry", "clrc\nbis #1, r2\nrrc r12", {0x0002, 0, 0, 0}, {0x8001}},
    // Two steps of 1 where V is read: the add's overflow, not the first
    // step's.
    {"incd where V is read", "incd r12\njl .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0x7FFF, 0, 9, 0}, {0x8001, {}, 0}},
    {"inc where V is read", "inc r12\njge .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0x7FFF, 0, 9, 0}, {0x8000, {}, 1}},
    {"dec where V is read", "dec r12\njge .LA\nmov #0, r14\njmp .LB\n.LA:\nmov #1, r14\n.LB:", {0x8000, 0, 9, 0}, {0x7FFF, {}, 0}},
};

std::string test_name(const char* name) {
    return std::regex_replace(name, std::regex("[^A-Za-z0-9]+"), "_");
}

class TranslatorRun : public testing::TestWithParam<Case> {};

TEST_P(TranslatorRun, DoesWhatTheMsp430Does) {
    const Case& c = GetParam();
    const std::string name = "run_" + test_name(c.name);
    const harness::Image image = harness::build(harness::function(c.code) + harness::support, name);
    ASSERT_EQ(image.error, "");
    const Registers r = harness::call(image, image.symbols.at("g"), c.in);
    EXPECT_EQ(r.fault, "");
    for (int k = 0; k < 4; ++k)
        if (c.out[k]) EXPECT_EQ(r.r[k], *c.out[k]) << "r" << 12 + k;
}

INSTANTIATE_TEST_SUITE_P(Forms, TranslatorRun, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return test_name(info.param.name); });

std::string repeated(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// A function that nothing calls by name, only through its address, is a
// function of its own: the one before it, which does without its private
// words' stack slots, does not lend it that, and its stack argument is
// found where the call left it.
TEST(TranslatorRun, AFunctionReachedOnlyThroughItsAddress) {
    const std::string before =
        "\t.globl\tbefore\n\t.type\tbefore,@function\nbefore:\n\tpush\tr8\n\tpush\tr9\n"
        "\tpush\tr10\n\tmov\tr12, r8\n\tmov\tr13, r9\n\tmov\tr14, r10\n\tadd\tr10, r12\n" +
        repeated("\tadd\tr8, r12\n\tadd\tr9, r12\n", 6) +
        "\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tret\n";
    const std::string by_address =
        "\t.type\tby_address,@function\nby_address:\n\tpush\tr10\n\tmov\t4(r1), r10\n"
        "\tmov\tr10, r12\n\tpop\tr10\n\tret\n";
    const std::string caller =
        "\t.globl\tcaller\n\t.type\tcaller,@function\ncaller:\n\tpush\t#40\n"
        "\tmov\t#by_address, r15\n\tcall\tr15\n\tadd\t#2, r1\n\tret\n";
    const harness::Image image =
        harness::build("\t.text\n" + before + by_address + caller + harness::support, "by_address");
    ASSERT_EQ(image.error, "");
    const uint16_t in[4] = {0, 0, 0, 0};
    const Registers r = harness::call(image, image.symbols.at("caller"), in);
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.r[0], 40);
}

// The file's last item an instruction: the one before it still falls
// through to it, and a return there reads r12's whole word.
TEST(TranslatorRun, TheFilesLastInstruction) {
    const harness::Image image =
        harness::build(std::string(harness::support) + harness::function("mov.b r13, r12"), "last_item");
    ASSERT_EQ(image.error, "");
    const uint16_t in[4] = {0x1111, 0xABCD, 0, 0};
    const Registers r = harness::call(image, image.symbols.at("g"), in);
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.r[0], 0x00CD);
}

// A function the one before it falls into is still an entry: what BP held
// at the end of the one before is not known when it is called.
TEST(TranslatorRun, AFunctionFallenIntoIsAnEntry) {
    const std::string source =
        "\t.text\n\t.globl\tbefore\n\t.type\tbefore,@function\nbefore:\n\tmov\t2(r1), r15\n"
        "\t.globl\tg\n\t.type\tg,@function\ng:\n\tmov\t2(r1), r14\n\tret\n"
        "\t.globl\tcaller\n\t.type\tcaller,@function\ncaller:\n\tpush\tr13\n\tmov\t#-3872, r12\n"
        "\tmov\t2(r12), r12\n\tcall\t#g\n\tadd\t#2, r1\n\tret\n";
    const harness::Image image = harness::build(source + harness::support, "fallen_into");
    ASSERT_EQ(image.error, "");
    const uint16_t in[4] = {0, 77, 0, 0};
    const Registers r = harness::call(image, image.symbols.at("caller"), in);
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.r[2], 77);
}

// The sections the 8086 program has no use for (the compiler's name, the
// stack note, the address-significance table) are left out with all they
// hold, whether they come between two instructions or after data; the
// code and data around them are kept.
TEST(TranslatorRun, DroppedSectionsLeaveNothing) {
    const std::string comment =
        "\t.section\t.comment,\"MS\",@progbits,1\n.Lname:\n\t.asciz\t\"clang version 14\"\n"
        "\t.byte\t7\n\t.p2align\t1\n\t.globl\tqdx_dropped\n";
    const std::string body = "cmp r13, r12\n" + comment + "\t.text\njeq .LA\nmov #0, r14\njmp .LB\n.LA:\n"
                             "mov &qdx_kept, r14\n.LB:";
    const std::string tail = "\t.data\n\t.p2align\t1\nqdx_kept:\n\t.short\t42\n" + comment +
                             "\t.section\t\".note.GNU-stack\",\"\",@progbits\n\t.short\t9\n"
                             "\t.section\t.llvm_addrsig\n\t.addrsig\n\t.addrsig_sym\tg\n";
    const harness::Image image =
        harness::build(harness::function(body) + harness::support + tail, "dropped_sections");
    ASSERT_EQ(image.error, "");
    const std::string out = files::read_file(harness::work("dropped_sections.8086.s"));
    for (const char* gone : {"clang version", ".Lname", ".byte", "qdx_dropped", ".comment", "GNU-stack",
                             "addrsig", ".short\t9"})
        EXPECT_EQ(out.find(gone), std::string::npos) << gone;
    EXPECT_NE(out.find("qdx_kept:\n\t.short\t42\n"), std::string::npos);
    const uint16_t in[4] = {5, 5, 9, 0};
    const Registers r = harness::call(image, image.symbols.at("g"), in);
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.r[2], 42);
}

}  // namespace
