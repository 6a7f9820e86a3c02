// The shorter 8086 forms of some MSP430 instructions, one row each: the
// form it matches, the MSP430 flags its 8086 form leaves other than the
// MSP430 instruction would (its clobbers), and what it emits. One check
// covers every row: a row applies only where each flag it clobbers is
// dead after the instruction, so no later read can see the difference.
// The rows are tried in order; the first that matches and passes is
// emitted, and the instruction is lowered in general otherwise.
#include "lowering.hpp"

namespace translator {

namespace {

// What a row reads of the instruction.
struct Site {
    const Lowering& l;
    const Operand& s;
    const Operand& d;
    bool number;  // the source is #N
    long value;   // N
    bool hw_dst;  // the destination is a register kept in an 8086 register
    bool moves;   // the destination is written, not read
};

struct Peephole {
    const char* form;   // what it matches, in words
    bool (*matches)(const Site&);
    unsigned clobbers;  // the flags it leaves other than the MSP430 does
    void (*emit)(Lowering&, Emitter&, const Site&);
};

bool is(const Site& x, Shortcut s) { return x.l.op_.shortcut == s; }

// add or sub of #N as inc or dec, N times.
void step(Lowering& l, Emitter& e, const Site& x, int times) {
    const bool up = (l.op_.step > 0) == (x.value > 0);
    const X t = l.destination(e, x.d, true);
    for (int i = 0; i < times; ++i) e.emit((up ? "inc" : "dec") + l.sfx() + " " + t.text);
    l.finish_destination(e, x.d, true);
}

const Peephole peepholes[] = {
    {"mov #0, REG: xor REG, REG, which sets every flag",
     [](const Site& x) { return is(x, Shortcut::Zero) && x.number && x.value == 0 && x.hw_dst; },
     FALL,
     [](Lowering& l, Emitter& e, const Site& x) {
         e.emit(std::string("xor ") + l.home(x.d.reg) + ", " + l.home(x.d.reg));
         l.invalidate(e, x.d.reg);
     }},
    {"mov.b #N, REG, whose high byte is not read: its low byte alone",
     [](const Site& x) {
         return x.moves && x.l.in_.byte && x.s.mode == Mode::Immediate && x.hw_dst &&
                !x.l.clears(x.d.reg) && x.l.low(x.d.reg);
     },
     0,
     [](Lowering& l, Emitter& e, const Site& x) {
         e.emit("movb $((" + x.s.expr + ")&255), " + l.low(x.d.reg));
         l.invalidate(e, x.d.reg);
     }},
    {"mov.b #N, REG: the word, its high byte 0",
     [](const Site& x) { return x.moves && x.l.in_.byte && x.s.mode == Mode::Immediate && x.hw_dst; },
     0,
     [](Lowering& l, Emitter& e, const Site& x) {
         e.emit("movw $((" + x.s.expr + ")&255), " + l.home(x.d.reg));
         l.invalidate(e, x.d.reg);
     }},
    // inc and dec set OF as the add or sub of 1 sets V, and leave CF.
    {"add or sub of #1 or #-1: inc or dec, which leaves CF",
     [](const Site& x) { return is(x, Shortcut::Step) && x.number && (x.value == 1 || x.value == -1); },
     FC, [](Lowering& l, Emitter& e, const Site& x) { step(l, e, x, 1); }},
    // Two steps: the first may set OF where the sum of both does not.
    {"add or sub of #2 or #-2 to REG: two of inc or dec",
     [](const Site& x) {
         return is(x, Shortcut::Step) && x.number && (x.value == 2 || x.value == -2) && x.hw_dst;
     },
     FC | FV, [](Lowering& l, Emitter& e, const Site& x) { step(l, e, x, 2); }},
    // test sets ZF and SF as cmp $0 does, and clears CF and OF as it does.
    {"cmp #0, REG: test REG, REG (cmp $0 for a register in memory)",
     [](const Site& x) {
         return is(x, Shortcut::Test) && x.number && x.value == 0 && x.d.mode == Mode::Reg &&
                x.d.reg >= 4;
     },
     0,
     [](Lowering& l, Emitter& e, const Site& x) {
         const X t = l.destination(e, x.d, true);
         if (t.kind == X::Reg) e.emit("test" + l.sfx() + " " + t.text + ", " + t.text);
         else e.emit("cmp" + l.sfx() + " $0, " + t.text);
     }},
    {"xor #-1 (inv): not, which sets no flag",
     [](const Site& x) { return is(x, Shortcut::Invert) && x.number && x.value == -1; },
     FALL,
     [](Lowering& l, Emitter& e, const Site& x) {
         const X t = l.destination(e, x.d, true);
         e.emit("not" + l.sfx() + " " + t.text);
         l.finish_destination(e, x.d, true);
     }},
    // After a shift by one, OF is the sign having changed, which is the
    // add's overflow; CF, ZF and SF are the add's too.
    {"add of a word in memory to itself (rla): one shift",
     [](const Site& x) {
         return is(x, Shortcut::Step) && x.l.op_.step > 0 && !x.l.in_.byte &&
                x.s.mode == Mode::Reg && x.d.mode == Mode::Reg && x.s.reg == x.d.reg &&
                x.d.reg >= 4 && !x.l.in_hw(x.d.reg);
     },
     0,
     [](Lowering& l, Emitter& e, const Site& x) {
         const X t = l.destination(e, x.d, true);
         e.emit("shlw " + t.text);
         l.finish_destination(e, x.d, true);
     }},
};

}  // namespace

bool peephole(Lowering& l, Emitter& e) {
    const Operand& s = l.in_.ops[0];
    const Operand& d = l.in_.ops[1];
    const bool number = s.mode == Mode::Immediate && is_number(s.expr);
    const Site x{l, s, d, number, number ? std::stol(s.expr) : 0,
                 d.mode == Mode::Reg && d.reg >= 4 && l.in_hw(d.reg), l.op_.dst == Dst::Write};
    for (const Peephole& p : peepholes) {
        if (!p.matches(x) || (p.clobbers & l.live_) != 0) continue;
        p.emit(l, e, x);
        return true;
    }
    return false;
}

}  // namespace translator
