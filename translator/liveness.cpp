// Pass 3: liveness, backward to a fixpoint over the flow graph.
//
// Flags: which MSP430 flags are still to be read after each item. High
// bytes: a byte written to a register clears its high byte on the MSP430;
// that clear needs doing only where a later instruction may read the
// register's whole word before writing it again. A call reads its
// arguments r12 to r15; a return, and a jump out of the file's code, read
// every register but SP, PC and SR.
#include "program.hpp"

namespace translator {

namespace {

// A backward fixpoint over the code: what is live out of an item is what
// its successors take in (`across` says what an edge into `s` carries),
// and what it takes in is `transfer` of that. Gives both, per item.
struct Liveness {
    std::vector<unsigned> in, out;
};

template <typename Across, typename Transfer>
Liveness backward_liveness(const Program& p, const FlowGraph& g, Across across,
                           Transfer transfer) {
    const size_t n = p.items.size();
    Liveness l{std::vector<unsigned>(n, 0), std::vector<unsigned>(n, 0)};
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = n; k-- > 0;) {
            if (!p.is_code(k)) continue;
            unsigned o = 0;
            for (size_t s : g.succ[k]) o |= across(s, l.in[s]);
            const Item& it = p.items[k];
            const unsigned in = it.kind == Item::Code ? transfer(k, it.insn, o) : o;
            if (o != l.out[k] || in != l.in[k]) {
                l.out[k] = o;
                l.in[k] = in;
                changed = true;
            }
        }
    }
    return l;
}

bool reads_sr(const Insn& in) {
    for (const Operand& o : in.ops)
        if (o.mode == Mode::Reg && o.reg == 2) return true;
    return false;
}

unsigned flag_uses(const Insn& in) { return in.op->reads | (reads_sr(in) ? unsigned{FALL} : 0u); }

constexpr unsigned arguments = bit(12) | bit(13) | bit(14) | bit(15);
constexpr unsigned clobbered = bit(11) | arguments;
constexpr unsigned all_registers = 0xFFF0;  // r4 to r15

unsigned word_uses(const Insn& in, bool leaves) {
    unsigned u = 0;
    for (const Operand& o : in.ops)
        if (o.mode == Mode::Indexed || o.mode == Mode::Indirect || o.mode == Mode::AutoInc)
            u |= bit(o.reg);  // an address
    const auto reg = [](const Operand& o) { return o.mode == Mode::Reg ? bit(o.reg) : 0u; };
    switch (in.op->form) {
    case Form::Two:
        if (!in.byte) u |= reg(in.ops[0]);
        if (!in.byte && in.op->dst != Dst::Write) u |= reg(in.ops[1]);
        break;
    case Form::Rotate:
        if (!in.byte) u |= reg(in.ops[0]);
        break;
    case Form::Swap:
    case Form::Extend:
    case Form::Push: u |= reg(in.ops[0]); break;
    case Form::Call: u |= arguments | reg(in.ops[0]); break;
    case Form::Return: u |= all_registers; break;
    case Form::Jump:
        if (leaves) u |= all_registers;
        break;
    default: break;
    }
    return u;
}

unsigned word_defs(const Insn& in) {
    const auto reg = [](const Operand& o) { return o.mode == Mode::Reg && o.reg >= 4 ? bit(o.reg) : 0u; };
    switch (in.op->form) {
    case Form::Two: return in.op->dst != Dst::Keep ? reg(in.ops[1]) : 0u;
    case Form::Rotate:
    case Form::Swap:
    case Form::Extend:
    case Form::Pop: return reg(in.ops[0]);
    case Form::Call: return clobbered;
    default: return 0;
    }
}

}  // namespace

std::vector<unsigned> flag_liveness(const Program& p, const FlowGraph& g) {
    const Liveness l = backward_liveness(
        p, g, [&](size_t s, unsigned live) { return g.is_entry(p, s) ? 0u : live; },
        [](size_t, const Insn& insn, unsigned o) { return flag_uses(insn) | (o & ~insn.op->sets); });
    for (size_t i = 0; i < p.items.size(); ++i)
        if (g.is_entry(p, i) && l.in[i] != 0)
            refuse(p.items[i].line, "a flag is read before anything sets it", p.items[i].text);
    return l.out;
}

std::vector<unsigned> high_byte_liveness(const Program& p, const FlowGraph& g) {
    return backward_liveness(
               p, g,
               // Into a function's entry, as a jump on a flag to it is a
               // call that does not come back: every register goes with it.
               [&](size_t s, unsigned live) { return g.is_entry(p, s) ? all_registers : live; },
               [&](size_t k, const Insn& insn, unsigned o) {
                   // A jump with no successor here leaves this function.
                   const bool leaves = insn.op->form == Form::Jump && g.succ[k].empty();
                   return word_uses(insn, leaves) | (o & ~word_defs(insn));
               })
        .out;
}

}  // namespace translator
