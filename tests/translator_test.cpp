// The MSP430-to-8086 translator: each instruction form it knows, translated,
// assembled and run on an emulated 8086 against what the MSP430 instruction
// does, flags included; and each form it must refuse.
//
// A case is the body of a function in MSP430 assembly. It gets its inputs
// in r12 to r15 and leaves its results there, where the MSP430 calling
// convention has them; the translator keeps those registers in CX, BX, DX
// and the word __qdx_r15, which is how the test reads them back. The
// expected values are worked out from the MSP430's own rules. A flag is
// seen through `mov r2, rN`, the status register read as data, as the
// compiler does (C bit 0, Z bit 1, N bit 2, V bit 8), or through a jump.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files.hpp"
#include "i8086.hpp"
#include "process.hpp"
#include "translator/registers.hpp"

namespace {

struct Case {
    const char* name;
    const char* code;
    uint16_t in[4];                        // r12, r13, r14, r15
    std::optional<uint16_t> out[4];        // what each must hold after
};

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
    {"add.b on a register in memory",
     "push r5\nmov r12, r5\nadd.b #16, r5\nmov r5, r12\npop r5", {0x12F8, 0, 0, 0}, {0x0008}},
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
};

// Functions the cases call, and a word of data.
const char* const support = R"(
	.globl	qdx_add
	.type	qdx_add,@function
qdx_add:
	add	r13, r12
	ret
	.globl	qdx_clobber
	.type	qdx_clobber,@function
qdx_clobber:
	push	r4
	push	r5
	push	r6
	push	r7
	push	r8
	push	r9
	push	r10
	mov	#-1, r4
	mov	#-1, r5
	mov	#-1, r6
	mov	#-1, r7
	mov	#-1, r8
	mov	#-1, r9
	mov	#-1, r10
	pop	r10
	pop	r9
	pop	r8
	pop	r7
	pop	r6
	pop	r5
	pop	r4
	ret
	.globl	run_order_dialog
	.type	run_order_dialog,@function
run_order_dialog:
	ret
	.data
	.p2align	1
qdx_word:
	.short	0
)";

const char* const link_script = R"(
OUTPUT_FORMAT(elf32-i386)
SECTIONS {
    . = 0x100;
    .text : { *(.text.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __bss_start = .;
    .bss : { *(.bss .bss.* COMMON) }
    __bss_end = .;
    __stack_top = 0xFFF0;
}
)";

std::string work(const std::string& name) { return std::string(QDX_WORK_DIR) + "/" + name; }

process::Result tool(const std::string& program, std::vector<std::string> args) {
    process::Options o;
    o.args = std::move(args);
    return process::run(o, program);
}

// Translates `source`; the translator's result, and the output if any.
process::Result translate(const std::string& source, const std::string& name) {
    mkdir(QDX_WORK_DIR, 0755);
    files::write_file(work(name + ".msp430.s"), source);
    std::remove(work(name + ".8086.s").c_str());
    return tool(QDX_TRANSLATOR, {work(name + ".msp430.s"), work(name + ".8086.s")});
}

struct Image {
    std::string bytes;
    std::map<std::string, uint16_t> symbols;
    std::string error;
};

// Translates, assembles and links `source` with the runtime; `name` keeps
// its files apart from another test's.
Image build(const std::string& source, const std::string& name) {
    Image image;
    process::Result t = translate(source, name);
    if (t.exit_code != 0) {
        image.error = "translator: " + t.err;
        return image;
    }
    files::write_file(work(name + ".ld"), link_script);
    for (auto [in, out] : {std::pair{work(name + ".8086.s"), work(name + ".o")},
                           std::pair{std::string(QDX_RUNTIME), work(name + ".runtime.o")}}) {
        process::Result a = tool(QDX_X86_AS, {"--32", in, "-o", out});
        if (a.exit_code != 0) {
            image.error = "as: " + a.err;
            return image;
        }
    }
    process::Result l = tool(QDX_X86_LD, {"-m", "elf_i386", "-T", work(name + ".ld"),
                                          "--no-warn-rwx-segments", "-o", work(name + ".elf"),
                                          work(name + ".runtime.o"), work(name + ".o")});
    if (l.exit_code != 0) {
        image.error = "ld: " + l.err;
        return image;
    }
    process::Result c = tool(QDX_X86_OBJCOPY, {"-O", "binary", work(name + ".elf"), work(name + ".com")});
    if (c.exit_code != 0) {
        image.error = "objcopy: " + c.err;
        return image;
    }
    image.bytes = files::read_file(work(name + ".com"));
    process::Result nm = tool(QDX_NM, {work(name + ".elf")});
    std::istringstream lines(nm.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string value, kind, name;
        if (f >> value >> kind >> name) image.symbols[name] = static_cast<uint16_t>(std::stoul(value, nullptr, 16));
    }
    return image;
}

std::string case_source() {
    std::string s = "\t.text\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string code = std::regex_replace(cases[i].code, std::regex(R"(\.L([A-Z]))"),
                                              ".Lc" + std::to_string(i) + "_$1");
        s += "\t.globl\tcase" + std::to_string(i) + "\n\t.type\tcase" + std::to_string(i) +
             ",@function\ncase" + std::to_string(i) + ":\n" + code + "\n\tret\n";
    }
    return s + support;
}

struct Registers {
    uint16_t r[4];
    std::string fault;
};

constexpr uint16_t segment = 0x1000;
constexpr uint64_t base = uint64_t{segment} << 4;

struct Emulation {
    std::string fault;
};

void on_code(uc_engine* uc, uint64_t address, uint32_t size, void* self) {
    uint8_t code[16] = {};
    uc_mem_read(uc, address, code, std::min<uint32_t>(size, 16));
    uint32_t cx = 0;
    uc_reg_read(uc, UC_X86_REG_CX, &cx);
    std::string why = i8086::not_8086(code, std::min<uint32_t>(size, 16));
    if (why.empty()) why = i8086::differs_on_8086(code, std::min<uint32_t>(size, 16), static_cast<uint8_t>(cx));
    auto* e = static_cast<Emulation*>(self);
    if (!why.empty() && e->fault.empty()) {
        e->fault = why;
        uc_emu_stop(uc);
    }
}

// Calls `entry` with r12 to r15 and returns them after, on an 8086.
Registers call(const Image& image, uint16_t entry, const uint16_t in[4]) {
    Registers out{};
    uc_engine* uc = nullptr;
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc) != UC_ERR_OK) {
        out.fault = "no emulator";
        return out;
    }
    uc_mem_map(uc, 0, 1 << 20, UC_PROT_ALL);
    uc_mem_write(uc, base + 0x100, image.bytes.data(), image.bytes.size());
    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) {
        uint32_t s = segment;
        uc_reg_write(uc, reg, &s);
    }
    // The return address: a HLT at offset 0, where the run stops.
    const uint8_t hlt = 0xF4;
    uc_mem_write(uc, base, &hlt, 1);
    const uint16_t ret = 0;
    uint32_t sp = 0xFFF0 - 2;
    uc_mem_write(uc, base + sp, &ret, 2);
    uc_reg_write(uc, UC_X86_REG_SP, &sp);
    uint32_t v[3] = {in[0], in[1], in[2]};
    uc_reg_write(uc, UC_X86_REG_CX, &v[0]);
    uc_reg_write(uc, UC_X86_REG_BX, &v[1]);
    uc_reg_write(uc, UC_X86_REG_DX, &v[2]);
    const uint16_t r15 = image.symbols.at("__qdx_r15");
    uc_mem_write(uc, base + r15, &in[3], 2);
    Emulation e;
    uc_hook h;
    uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), &e, 1, 0);
    uc_err err = uc_emu_start(uc, base + entry, base, 0, 100000);
    uint32_t ip = 0;
    uc_reg_read(uc, UC_X86_REG_IP, &ip);
    if (!e.fault.empty()) out.fault = e.fault;
    else if (err != UC_ERR_OK) out.fault = uc_strerror(err);
    else if (ip != 0) out.fault = "did not return";
    uint32_t got[3] = {};
    uc_reg_read(uc, UC_X86_REG_CX, &got[0]);
    uc_reg_read(uc, UC_X86_REG_BX, &got[1]);
    uc_reg_read(uc, UC_X86_REG_DX, &got[2]);
    for (int i = 0; i < 3; ++i) out.r[i] = static_cast<uint16_t>(got[i]);
    uc_mem_read(uc, base + r15, &out.r[3], 2);
    uint32_t sp_after = 0;
    uc_reg_read(uc, UC_X86_REG_SP, &sp_after);
    if (out.fault.empty() && sp_after != 0xFFF0) out.fault = "the stack was not left as it was";
    uc_close(uc);
    return out;
}

TEST(Translator, EachFormDoesWhatTheMsp430InstructionDoes) {
    const Image image = build(case_source(), "cases");
    ASSERT_EQ(image.error, "");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Registers r = call(image, image.symbols.at("case" + std::to_string(i)), c.in);
        EXPECT_EQ(r.fault, "") << c.name;
        for (int k = 0; k < 4; ++k)
            if (c.out[k]) EXPECT_EQ(r.r[k], *c.out[k]) << c.name << ": r" << 12 + k;
    }
}

// The runtime's arithmetic, called as the compiler calls it, against what
// the C++ operation gives: 16-bit operands in r12 and r13, 32-bit ones in
// r13:r12 and r15:r14, a 32-bit shift's count in r14; the result in r12
// (and r13).
TEST(Translator, RuntimeArithmeticIsTheCxxMeaning) {
    using F16 = std::function<int16_t(int16_t, int16_t)>;
    using F32 = std::function<int32_t(int32_t, int32_t)>;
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
    std::string source = "\t.text\n";
    auto entry = [&](const char* routine) {
        source += "\t.globl\tcall_" + std::string(routine) + "\n\t.type\tcall_" + routine +
                  ",@function\ncall_" + routine + ":\n\tcall\t#" + routine + "\n\tret\n";
    };
    for (const auto& c : narrow) entry(c.routine);
    for (const auto& c : wide) entry(c.routine);
    const Image image = build(source + support, "arithmetic");
    ASSERT_EQ(image.error, "");

    const int16_t values16[] = {0, 1, -1, 2, 7, -7, 100, -300, 12345, INT16_MAX, INT16_MIN};
    for (const auto& c : narrow) {
        const uint16_t at = image.symbols.at("call_" + std::string(c.routine));
        for (int16_t a : values16) {
            std::vector<int16_t> seconds(std::begin(values16), std::end(values16));
            if (c.shift) {
                seconds.clear();
                for (int16_t k = 0; k < 16; ++k) seconds.push_back(k);
            }
            for (int16_t b : seconds) {
                if (!c.shift && std::string(c.routine) != "__mspabi_mpyi") {
                    if (b == 0) continue;                               // no quotient
                    if (a == INT16_MIN && b == -1) continue;           // none in 16 bits
                }
                const uint16_t in[4] = {uint16_t(a), uint16_t(b), 0x5555, 0x5555};
                const Registers r = call(image, at, in);
                EXPECT_EQ(r.fault, "") << c.routine << " " << a << ", " << b;
                EXPECT_EQ(int16_t(r.r[0]), c.f(a, b)) << c.routine << "(" << a << ", " << b << ")";
            }
        }
    }
    const int32_t values32[] = {0, 1, -1, 7, -7, 10000, -100000, 0x12345678, 65536, -65536,
                                INT32_MAX, INT32_MIN};
    for (const auto& c : wide) {
        const uint16_t at = image.symbols.at("call_" + std::string(c.routine));
        for (int32_t a : values32) {
            std::vector<int32_t> seconds(std::begin(values32), std::end(values32));
            if (c.shift) {
                seconds.clear();
                for (int32_t k = 0; k < 32; ++k) seconds.push_back(k);
            }
            for (int32_t b : seconds) {
                if (!c.shift && std::string(c.routine) != "__mspabi_mpyl") {
                    if (b == 0) continue;
                    if (a == INT32_MIN && b == -1) continue;
                }
                const uint16_t in[4] = {uint16_t(a), uint16_t(uint32_t(a) >> 16), uint16_t(b),
                                        uint16_t(uint32_t(b) >> 16)};
                const Registers r = call(image, at, in);
                EXPECT_EQ(r.fault, "") << c.routine << " " << a << ", " << b;
                const int32_t got = static_cast<int32_t>(uint32_t(r.r[0]) | uint32_t(r.r[1]) << 16);
                EXPECT_EQ(got, c.f(a, b)) << c.routine << "(" << a << ", " << b << ")";
            }
        }
    }
    // The quotient of the most negative word by -1 has no 16-bit form; it
    // wraps to itself, where the 8086's IDIV would fault.
    const uint16_t in[4] = {0x8000, 0xFFFF, 0, 0};
    const Registers q = call(image, image.symbols.at("call___mspabi_divi"), in);
    EXPECT_EQ(q.fault, "");
    EXPECT_EQ(q.r[0], 0x8000);
    EXPECT_EQ(call(image, image.symbols.at("call___mspabi_remi"), in).r[0], 0);
}

// The translator's list of the runtime's routines is the runtime's own:
// each .globl of runtime.s but the entry and the status-word helpers.
TEST(Translator, KnowsTheRuntimesRoutines) {
    std::set<std::string> globals;
    std::istringstream lines(files::read_file(QDX_RUNTIME));
    const std::regex globl(R"(^\s*\.globl\s+(.*)$)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, globl)) continue;
        std::istringstream names(std::regex_replace(m[1].str(), std::regex(","), " "));
        for (std::string n; names >> n;) globals.insert(n);
    }
    std::set<std::string> known(std::begin(translator::runtime_routines),
                                std::end(translator::runtime_routines));
    known.insert("_start");
    for (const char* h : translator::status_word_helpers) known.insert(h);
    EXPECT_EQ(globals, known);
}

// The analysis as facts: for each instruction the flags still to be read
// after it and where each flag lives before it (C in CF, in not CF or in
// not ZF, "?" where no one place holds it on every path; Z, N and V listed
// where ZF, SF and OF hold them), and each function's register homes.
struct Fact {
    const char* insn;
    const char* live;   // after it
    const char* homes;  // before it
};

struct Found {
    std::string insn, live, homes;
};

std::vector<Found> facts_of(const std::string& name, const std::string& body,
                            std::vector<std::string>* functions = nullptr) {
    mkdir(QDX_WORK_DIR, 0755);
    files::write_file(work(name + ".msp430.s"), "\t.text\n" + body);
    const process::Result t = tool(QDX_TRANSLATOR, {"--facts", work(name + ".msp430.s"),
                                                    work(name + ".facts")});
    EXPECT_EQ(t.exit_code, 0) << t.err;
    std::vector<Found> out;
    std::istringstream lines(files::read_file(work(name + ".facts")));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("function ", 0) == 0) {
            if (functions) functions->push_back(line);
            continue;
        }
        std::vector<std::string> f;
        for (size_t at = 0;;) {
            const size_t bar = line.find(" | ", at);
            f.push_back(line.substr(at, bar == std::string::npos ? bar : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 3;
        }
        if (f.size() != 4) {
            ADD_FAILURE() << line;
            continue;
        }
        out.push_back({f[1], f[2], f[3]});
    }
    return out;
}

void expect_facts(const std::string& name, const std::string& body, const std::vector<Fact>& want) {
    const std::vector<Found> got = facts_of(name, body);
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
        const process::Result t = translate("\t.text\n" + std::string(function_head) + c.body, "unproved");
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
        std::regex_replace(body, std::regex("CALL"), "") + support;
    std::vector<std::string> functions;
    facts_of("recursion", program, &functions);
    EXPECT_NE(std::find(functions.begin(), functions.end(),
                        "function rec recursive r8=%di r9=%si r10=__qdx_r10"),
              functions.end());
    EXPECT_NE(std::find(functions.begin(), functions.end(),
                        "function leaf no-slots r8=%di r9=%si r10=private"),
              functions.end());

    // A call through a pointer may lead back to the function itself.
    std::vector<std::string> through;
    facts_of("pointer_call",
             "\t.globl\tind\n\t.type\tind,@function\nind:\n" +
                 std::regex_replace(body, std::regex("CALL"), "\tcall\tr15\n") + support,
             &through);
    EXPECT_NE(std::find(through.begin(), through.end(),
                        "function ind recursive r8=%di r9=%si r10=__qdx_r10"),
              through.end());

    // And it runs: rec(n, b, c) = n (b + c) + b + c ... summed down to 0.
    const Image image = build("\t.text\n" + program, "recursion_run");
    ASSERT_EQ(image.error, "");
    const uint16_t in[4] = {3, 10, 100, 0};
    const Registers r = call(image, image.symbols.at("rec"), in);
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
        "\tadd\t#2, r1\n\tret\n" + support;
    std::vector<std::string> functions;
    facts_of("slots", program, &functions);
    EXPECT_NE(std::find(functions.begin(), functions.end(), "function above r8=%di r9=private"),
              functions.end());
    EXPECT_NE(std::find(functions.begin(), functions.end(),
                        "function below no-slots r8=%di r9=private"),
              functions.end());
    // SP read as a value may address anything.
    EXPECT_NE(std::find(functions.begin(), functions.end(), "function through r8=%di r9=private"),
              functions.end());
    const Image image = build("\t.text\n" + program, "slots_run");
    ASSERT_EQ(image.error, "");
    const uint16_t in[4] = {2, 0, 0, 0};
    const Registers a = call(image, image.symbols.at("caller"), in);
    EXPECT_EQ(a.fault, "");
    EXPECT_EQ(a.r[0], 42);
    const Registers c = call(image, image.symbols.at("caller2"), in);
    EXPECT_EQ(c.fault, "");
    EXPECT_EQ(c.r[0], 42);
    const Registers b = call(image, image.symbols.at("below"), in);
    EXPECT_EQ(b.fault, "");
    EXPECT_EQ(b.r[0], 4);
}

// Sections and directives that have no place in the program go, and a ';'
// inside a string is not a comment.
TEST(Translator, KeepsDataAndDropsWhatDoesNotBelong) {
    const std::string source =
        "\t.text\n\t.file\t\"x\"\n\t.globl\tf\n\t.p2align\t1\n\t.type\tf,@function\n"
        "f:\t\t\t\t; the function\n\tret\n"
        "\t.section\t.rodata,\"a\",@progbits\n\t.p2align\t1\nmsg:\n\t.ascii\t\"a;b\"\n"
        "\t.short\tmsg+1\n\t.ident\t\"clang\"\n"
        "\t.section\t\".note.GNU-stack\",\"\",@progbits\n"
        "\t.section\t\".linker-options\",\"e\",@llvm_linker_options\n"
        "\t.addrsig\n";
    process::Result t = translate(source, "keeps");
    ASSERT_EQ(t.exit_code, 0) << t.err;
    const std::string out = files::read_file(work("keeps.8086.s"));
    EXPECT_NE(out.find(".code16\n\t.arch i8086\n"), std::string::npos);
    EXPECT_NE(out.find(".ascii\t\"a;b\""), std::string::npos) << out;
    EXPECT_NE(out.find(".short\tmsg+1"), std::string::npos);
    EXPECT_NE(out.find(".p2align\t1\nmsg:"), std::string::npos) << "data keeps its alignment";
    for (const char* gone : {".note.GNU-stack", ".linker-options", ".addrsig", ".ident", ".file"})
        EXPECT_EQ(out.find(gone), std::string::npos) << gone;
}

// What it does not know, or cannot prove, stops it: the file, the line and
// the form, exit 1 and no output.
TEST(Translator, RefusesWhatItDoesNotKnow) {
    struct Refusal {
        const char* body;  // a function's body; its last line is the one refused
        const char* why;
    } refusals[] = {
        {"dadd r12, r13", "instruction not known"},
        {"mov r12, @r13", "this destination is not known"},
        {"mov r12, r0", "this write to the program counter is not known"},
        {"bis #8, r2", "this write to the status register is not known"},
        {"mov #5, r3", "this destination register is not known"},
        {"call @r12+", "this call is not known"},
        {"call #nowhere", "a routine that is neither in this file nor in the runtime"},
        {"br #nowhere", "a routine that is neither in this file nor in the runtime"},
        {"call #__mspabi_mpyll", "64-bit arithmetic is not in the runtime"},
        {"call #__mspabi_divlli", "64-bit arithmetic is not in the runtime"},
        {"push.b r12", "a byte push or pop is not known"},
        {"mov @r12+, 2(r13)", "@rN+ is known only as the source for another register or an absolute word"},
        {"add @r12+, r12", "@rN+ is known only as the source for another register or an absolute word"},
        {"clrc\naddc @r5+, r12", "@rN+ is known only as the source for another register or an absolute word"},
        {"mov 2(r12), r13, r14", "wrong number of operands"},
        {"mov r12, r16", "this destination is not known"},
        {"mov r12, 2(r12", "operand not known"},
        {"call #g\njhs .L1", "a jump on a carry that is not known"},
        {"call #g\njeq .L1", "a jump on a flag that is not known"},
        {"xor r12, r13\nmov r2, r14", "the status register is read where its flags are not known"},
        {"call #g\nrrc r13", "rrc where the carry is not known"},
        {"and r12, r13\naddc r12, r13", "addc where the carry is not known"},
        {"cmp r12, r13\njeq nowhere", "a conditional jump out of the code"},
        {"jmp .Lnowhere", "a jump to a label that is not in the code"},
        {"br .Lnone(r13)", "a jump table that is not in the file"},
        {"jeq .L1", "a flag is read before anything sets it"},
        {".byte 5", "data in a code section is not known"},
        {".int 5", "directive not known"},
        {".bogus 1", "directive not known"},
        {".section .foo,\"a\",@progbits", "section not known"},
    };
    for (const Refusal& r : refusals) {
        std::string body = r.body;
        const std::string source = "\t.text\n\t.globl\tg\n\t.type\tg,@function\ng:\n" + body +
                                   "\n.L1:\n\tret\n";
        process::Result t = translate(source, "refused");
        const std::string refused_line = body.substr(body.rfind('\n') + 1);
        int line = 5;
        for (char ch : body) line += ch == '\n';
        if (std::string(r.why) == "a flag is read before anything sets it") {
            EXPECT_NE(t.err.find(":4: " + std::string(r.why) + ": g"), std::string::npos) << t.err;
        } else {
            EXPECT_NE(t.err.find("refused.msp430.s:" + std::to_string(line) + ": " + r.why + ": " +
                                 refused_line),
                      std::string::npos)
                << r.body << " -> " << t.err;
        }
        EXPECT_EQ(t.exit_code, 1) << r.body;
        EXPECT_FALSE(std::ifstream(work("refused.8086.s")).good()) << r.body;
    }
}

}  // namespace
