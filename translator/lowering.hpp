// The lowering of one MSP430 instruction, shared by lowering.cpp (the
// general forms) and peepholes.cpp (the shorter ones, as a table).
#pragma once

#include "program.hpp"

namespace translator {

struct BpCache {
    std::string source;  // what BP holds a copy of: "sp" or a register; empty if nothing
    int bias = 0;        // for "sp": the bytes pushed beyond the MSP430's stack then
};

// x86 instructions that leave the flags as they are; the status-word
// helpers of the runtime keep them too.
bool keeps_flags(const std::string& line);

struct Emitter {
    std::vector<std::string> lines;
    bool clobbers = false;  // some line changes the 8086 flags
    int bias = 0;           // bytes pushed below the MSP430's stack pointer (pushf)
    BpCache bp;

    void emit(const std::string& line) {
        if (!keeps_flags(line)) clobbers = true;
        if (line.rfind("call", 0) == 0) bp.source.clear();
        lines.push_back("\t" + line);
    }
};

struct X {  // an 8086 operand
    enum Kind { Reg, Mem, Imm } kind;
    std::string text;
};

// One instruction, with the facts about it: where each flag lives before
// it, the flags and the high bytes read after it, what BP holds, its
// function's register map.
class Lowering {
public:
    Lowering(const Insn& in, const State& state, unsigned live_after, unsigned high_after,
             BpCache bp, const RegisterMap& map, bool no_slots, std::set<std::string>& words)
        : in_(in), op_(*in.op), state_(state), live_(live_after), high_(high_after), bp0_(bp),
          map_(map), no_slots_(no_slots), words_(words) {}

    // Translates into `out`; what BP holds after it is returned.
    BpCache run(std::vector<std::string>& out);

    // What the peepholes read and use.
    const Insn& in_;
    const Operation& op_;
    const State state_;
    const unsigned live_;  // the MSP430 flags read later
    const unsigned high_;  // the registers whose high byte is read later

    [[noreturn]] void no(const std::string& why) const { refuse(in_.line, why, in_.text); }
    const char* home(int r) const { return map_.home[r]; }
    bool in_hw(int r) const { return map_.home[r] != nullptr; }
    // The byte halves of CX, BX and DX, which SI, DI and memory do not have.
    const char* half(int r, bool high) const;
    const char* low(int r) const { return half(r, false); }
    const char* high(int r) const { return half(r, true); }
    bool is_base(int r) const;
    std::string slot(int r) const {
        words_.insert(map_.slot[r]);
        return map_.slot[r];
    }
    std::string sfx() const { return in_.byte ? "b" : "w"; }
    std::string acc() const { return in_.byte ? "%al" : "%ax"; }
    // Whether the high byte of a register written by this byte operation is
    // read later, and so must be cleared as the MSP430 clears it.
    bool clears(int r) const { return (high_ & bit(r)) != 0; }

    X destination(Emitter& e, const Operand& d, bool reads);
    void finish_destination(Emitter& e, const Operand& d, bool writes);
    void invalidate(Emitter& e, int r);

private:
    const BpCache bp0_;
    const RegisterMap& map_;
    const bool no_slots_;  // private words' pushes and pops need no stack slot
    std::set<std::string>& words_;  // the register words used
    bool via_ax_ = false;  // the destination byte is worked on in AL

    Emitter attempt(int bias);
    void load_bp(Emitter& e, const std::string& source, const std::string& from);
    X memory(Emitter& e, const Operand& o);
    std::string sr_helper() const;
    void call(Emitter& e);
    void carry_in(Emitter& e);
    std::string jump() const;
    void shift(Emitter& e);
    void stack(Emitter& e);
    void push(Emitter& e, const Operand& o);
    void two(Emitter& e);
    bool two_checks(Emitter& e);
    X autoinc_source(Emitter& e, std::string& post);
    X register_source(Emitter& e, const Operand& s, bool moves);
    void invert_source(Emitter& e, X& src);
    void byte_into_memory_word(Emitter& e, const X& src, const X& dst);
};

// The shorter forms: the first row that matches, and whose clobbered flags
// are all dead after the instruction, is emitted. False if none applies.
bool peephole(Lowering& l, Emitter& e);

}  // namespace translator
