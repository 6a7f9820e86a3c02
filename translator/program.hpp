// What the passes of msp430_to_8086 hand each other, and the passes
// themselves. main.cpp reads as the pipeline:
//
//   parse        the MSP430 assembly       -> Program
//   flow_graph   Program                   -> FlowGraph
//   liveness     Program, FlowGraph        -> flags and high bytes live after each item
//   homes        Program, FlowGraph        -> Functions (each one's register map)
//   slots        Program, FlowGraph, Functions -> each function's no_slots
//   flag_homes   Program, FlowGraph, flags -> where each flag lives before each item
//   lowering     all of the above          -> each item's 8086 lines (peepholes.cpp
//                                             holds the shorter forms, as a table)
//   emission     Program, the lines        -> the 8086 assembly, or the facts
//
// The analyses compute facts only; the lowering reads them and translates
// each instruction once.
#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "registers.hpp"

namespace translator {

// Stops the translation: `file:line: why: form`, exit 1, no output.
[[noreturn]] void refuse(int line, const std::string& why, const std::string& text);
extern std::string input_name;

std::string trim(const std::string& s);
bool is_number(const std::string& s);
bool is_symbol(const std::string& s);

// ---------------------------------------------------------------------------
// The operations (operations.def)

enum FlagBit : unsigned { FC = 1, FZ = 2, FN = 4, FV = 8, FALL = 15 };

// How an operation is lowered.
enum class Form { Two, Rotate, Swap, Extend, Push, Pop, Call, Return, Jump, Table, Branch, SetCarry, Nop };
// Where the MSP430 carry lives in the 8086 flags. Top: no path has reached
// this point yet; None: an operation sets no carry.
enum class Carry { Top, CF, NotCF, NotZF, Unknown, None };
enum class Dst { Keep, Write, Update };
enum class Shortcut { None, Zero, Step, Test, Invert, InvertSource };

struct Operation {
    const char* name;
    Form form;
    const char* x86;
    bool bytes;
    unsigned reads, sets;
    Carry carry;
    unsigned known;
    Carry carry_in;
    Dst dst;
    Shortcut shortcut;
    int step;
    int jump_if;
};

// ---------------------------------------------------------------------------
// Pass 1: parse

enum class Mode { Reg, Indexed, Absolute, Indirect, AutoInc, Immediate, Label };

struct Operand {
    Mode mode = Mode::Reg;
    int reg = -1;
    std::string expr;  // displacement, address, immediate or label
};

struct Insn {
    const Operation* op = nullptr;
    bool byte = false;
    std::vector<Operand> ops;  // source then destination, or the one operand
    int line = 0;
    std::string text;
};

struct Item {
    enum Kind { Directive, Label, Code } kind;
    std::string text;  // a directive's line, a label's name
    Insn insn;
    int line = 0;
    bool text_section;
};

struct Program {
    std::vector<Item> items;
    std::set<std::string> functions;  // named by .type NAME,@function
    bool is_code(size_t i) const { return items[i].text_section && items[i].kind != Item::Directive; }
};

Program parse(std::istream& in);

// ---------------------------------------------------------------------------
// Pass 2: the flow graph

struct FlowGraph {
    std::set<std::string> entries;  // every function's entry label
    std::vector<std::vector<size_t>> succ, pred;
    bool is_entry(const Program& p, size_t i) const {
        return p.items[i].kind == Item::Label && entries.count(p.items[i].text) != 0;
    }
};

FlowGraph flow_graph(const Program& p);

// ---------------------------------------------------------------------------
// Pass 3: liveness, per item, of what is still to be read after it

constexpr unsigned bit(int r) { return 1u << r; }

std::vector<unsigned> flag_liveness(const Program& p, const FlowGraph& g);
std::vector<unsigned> high_byte_liveness(const Program& p, const FlowGraph& g);

// ---------------------------------------------------------------------------
// Pass 4: functions and register homes; pass 5: unneeded stack slots

struct Functions {
    std::vector<int> of;  // each item's function, or -1 before the first
    std::vector<std::string> name;
    std::vector<bool> recursive;
    std::vector<RegisterMap> maps;
    // The push and pop of its private words need not keep their stack slot
    // (see unneeded_slots).
    std::vector<bool> no_slots;
    RegisterMap outside;  // the map before the first function
    const RegisterMap& map_of(size_t i) const {
        return of[i] < 0 ? outside : maps[static_cast<size_t>(of[i])];
    }
};

Functions functions_and_homes(const Program& p, const FlowGraph& g);
// Each function's no_slots.
std::vector<bool> unneeded_slots(const Program& p, const FlowGraph& g, const Functions& fs);

// ---------------------------------------------------------------------------
// Pass 6: flag homes

enum class Plain { Top, Known, Unknown };  // Z in ZF, N in SF, V in OF

struct State {
    Carry c = Carry::Top;
    Plain z = Plain::Top, n = Plain::Top, v = Plain::Top;
    bool operator==(const State&) const = default;
};

std::vector<State> flag_homes(const Program& p, const FlowGraph& g,
                              const std::vector<unsigned>& live_out);

// ---------------------------------------------------------------------------
// Pass 7: lowering (lowering.cpp, peepholes.cpp)

struct Lowered {
    std::vector<std::vector<std::string>> code;  // each item's 8086 lines
    std::set<std::string> words;                 // the register words used
};

struct Facts {
    std::vector<unsigned> live_out;  // flags
    std::vector<unsigned> high_out;  // registers whose high byte is read later
    std::vector<State> homes;        // where each flag lives before each item
    Functions functions;
};

Lowered lower(const Program& p, const FlowGraph& g, const Facts& facts);

// A word for a byte that has no byte register.
inline const std::string scratch = "__qdx_t";

// ---------------------------------------------------------------------------
// Pass 8: emission

void emit(const Program& p, const Lowered& l, std::ostream& out);
void write_facts(const Program& p, const Facts& facts, std::ostream& out);

}  // namespace translator
