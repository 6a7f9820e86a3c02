// What the translator's tests share: the translator run on a piece of
// MSP430 assembly, its output linked with the runtime and run on an
// emulated 8086, and what its analyses found.
//
// A run case is the body of a function in MSP430 assembly. It gets its
// inputs in r12 to r15 and leaves its results there, where the MSP430
// calling convention has them; the translator keeps those registers in CX,
// BX, DX and the word __qdx_r15, which is how the harness reads them back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "process.hpp"

namespace harness {

// The path of `name` in the tests' own work folder.
std::string work(const std::string& name);

// Translates `source` (a whole file); the translator's exit and messages.
// Its output, if any, is work(name + ".8086.s").
process::Result translate(const std::string& source, const std::string& name);

// "\t.text\n" and a function g around `body`, with `ret` after it.
std::string function(const std::string& body);

// The 8086 lines of function g's body as `translate` gave them, one a line
// without their tabs, up to the register words; or "refused: " and why.
std::string lowered(const std::string& body, const std::string& name);

struct Image {
    std::string bytes;
    std::map<std::string, uint16_t> symbols;
    std::string error;
};

// Translates, assembles and links `source` with the runtime; `name` keeps
// its files apart from another test's.
Image build(const std::string& source, const std::string& name);

struct Registers {
    uint16_t r[4];  // r12 to r15
    std::string fault;
};

// Calls `entry` with r12 to r15 and returns them after, on an 8086.
Registers call(const Image& image, uint16_t entry, const uint16_t in[4]);

// Functions the cases call (qdx_add: r12 += r13; qdx_clobber: changes
// r4 to r10 and restores them; qdx_take_r13 to qdx_take_r15: r12 = that
// argument; qdx_uses_bp: an operand on its own stack, r13 = 7), and a
// word of data, qdx_word.
extern const char* const support;

// What --facts gives: each function's line, and each instruction's text,
// the flags live after it and where each flag lives before it.
struct Found {
    std::string insn, live, homes;
};
struct Facts {
    std::vector<std::string> functions;
    std::vector<Found> insns;
    std::string error;  // the translator's refusal, if any
};
Facts facts_of(const std::string& source, const std::string& name);

}  // namespace harness
