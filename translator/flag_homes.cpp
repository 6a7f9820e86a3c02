// Pass 6: flag homes. Where each MSP430 flag lives before each item,
// forward to a fixpoint. What an operation leaves is its table row's; a
// flag that no later instruction reads is Unknown, so the lowering is free
// to use a form that changes it.
#include "program.hpp"

namespace translator {

namespace {

const State unknown_state{Carry::Unknown, Plain::Unknown, Plain::Unknown, Plain::Unknown};

template <typename T>
T meet1(T a, T b) {
    if (a == T::Top) return b;
    if (b == T::Top) return a;
    return a == b ? a : T::Unknown;
}

State meet(const State& a, const State& b) {
    return {meet1(a.c, b.c), meet1(a.z, b.z), meet1(a.n, b.n), meet1(a.v, b.v)};
}

State transfer(const Insn& in, State s, unsigned live_after) {
    const Operation& op = *in.op;
    auto plain = [&](unsigned f) { return (op.known & f) ? Plain::Known : Plain::Unknown; };
    if (op.sets & FC) s.c = op.carry;
    if (op.sets & FZ) s.z = plain(FZ);
    if (op.sets & FN) s.n = plain(FN);
    if (op.sets & FV) s.v = plain(FV);
    if (!(live_after & FC)) s.c = Carry::Unknown;
    if (!(live_after & FZ)) s.z = Plain::Unknown;
    if (!(live_after & FN)) s.n = Plain::Unknown;
    if (!(live_after & FV)) s.v = Plain::Unknown;
    return s;
}

}  // namespace

std::vector<State> flag_homes(const Program& p, const FlowGraph& g,
                              const std::vector<unsigned>& live_out) {
    const size_t n = p.items.size();
    std::vector<State> in(n);
    for (size_t i = 0; i < n; ++i)
        if (g.is_entry(p, i)) in[i] = unknown_state;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (!p.is_code(i) || in[i] == State{}) continue;
            const Item& it = p.items[i];
            const State after = it.kind == Item::Code ? transfer(it.insn, in[i], live_out[i]) : in[i];
            for (size_t s : g.succ[i]) {
                if (g.is_entry(p, s)) continue;
                const State m = meet(in[s], after);
                if (!(m == in[s])) {
                    in[s] = m;
                    changed = true;
                }
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (p.is_code(i) && in[i] == State{}) in[i] = unknown_state;  // never reached
    return in;
}

}  // namespace translator
