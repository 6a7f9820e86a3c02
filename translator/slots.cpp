// Pass 5: unneeded stack slots. The push and pop of a private word keep
// only a stack slot, for the stack offsets of what lies above it. A
// function may do without them when, at each instruction, the stack depth
// is known, the slots on the stack are the last of them pushed in their
// pairs, and every access relative to SP lies below the lowest slot: then
// each such access finds what it found before, SP having moved by the
// slots' bytes as everything pushed after them has. SP is never read as a
// value.
//
// The rules, each of which loses a function its no_slots:
//   1. SP read or written as a value, but for adding or subtracting a number
//   2. an SP-relative operand whose offset is not a number
//   3. an SP-relative access that reaches a slot or above it
//   4. a pop onto a slot that is not its pair's, or a slot's pop elsewhere
//   5. SP moved above a slot that is not popped
//   6. a return or a jump out with a slot still on the stack
//   7. two paths that meet with different depths or slots
//   8. no private word pushed at all (nothing to do without)
#include "program.hpp"

namespace translator {

namespace {

struct Stack {
    bool reached = false;
    int depth = 0;           // bytes below the entry's SP
    std::vector<int> slots;  // the depth just after each slot's push
    bool operator==(const Stack&) const = default;
};

struct Step {
    Stack after;
    bool ok = true;
    bool pushes_slot = false;
};

// SP as an operand of insn: fine, or breaking rules 1 to 3.
bool sp_operands_fine(const Insn& insn, Stack& st) {
    bool fine = true;
    for (size_t k = 0; k < insn.ops.size(); ++k) {
        const Operand& o = insn.ops[k];
        if (o.reg != 1) continue;
        const bool sp_step = insn.op->form == Form::Two && k == 1 && o.mode == Mode::Reg &&
                             insn.op->shortcut == Shortcut::Step &&
                             insn.ops[0].mode == Mode::Immediate && is_number(insn.ops[0].expr);
        if (o.mode == Mode::Reg && !sp_step) fine = false;  // rule 1
        if (o.mode == Mode::Indexed || o.mode == Mode::Indirect) {
            const bool numeric = o.mode == Mode::Indirect || is_number(o.expr);
            if (!numeric) fine = false;  // rule 2
            const int offset = o.mode == Mode::Indexed && numeric ? std::stoi(o.expr) : 0;
            const int width = insn.byte ? 1 : 2;
            if (!st.slots.empty() && offset + width > st.depth - st.slots.back()) fine = false;  // rule 3
        }
        if (sp_step) st.depth -= insn.op->step * std::stoi(insn.ops[0].expr);
    }
    return fine;
}

Step step(const Insn& insn, const RegisterMap& m, Stack st, bool leaves) {
    Step s;
    const Form form = insn.op->form;
    const bool slot = (form == Form::Push || form == Form::Pop) &&
                      insn.ops[0].mode == Mode::Reg && m.private_slot[insn.ops[0].reg];
    s.ok = sp_operands_fine(insn, st);
    if (form == Form::Push) st.depth += 2;
    if (form == Form::Push && slot) {
        st.slots.push_back(st.depth);
        s.pushes_slot = true;
    }
    if (form == Form::Pop) {
        const bool on_slot = !st.slots.empty() && st.slots.back() == st.depth;
        if (on_slot != slot) s.ok = false;  // rule 4
        if (on_slot) st.slots.pop_back();
        st.depth -= 2;
    }
    if (!st.slots.empty() && st.depth < st.slots.back()) s.ok = false;  // rule 5
    const bool exits = form == Form::Return || (form == Form::Jump && leaves);
    if (exits && !st.slots.empty()) s.ok = false;  // rule 6
    s.after = st;
    return s;
}

}  // namespace

std::vector<bool> unneeded_slots(const Program& p, const FlowGraph& g, const Functions& fs) {
    const size_t n = p.items.size();
    const size_t count = fs.name.size();
    std::vector<bool> ok(count, true), any(count, false);
    std::vector<Stack> in(n);
    for (size_t i = 0; i < n; ++i)
        if (g.is_entry(p, i)) in[i].reached = true;
    auto fail = [&](size_t i) {
        if (fs.of[i] >= 0) ok[static_cast<size_t>(fs.of[i])] = false;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (!p.is_code(i) || !in[i].reached || fs.of[i] < 0) continue;
            const size_t f = static_cast<size_t>(fs.of[i]);
            if (!ok[f]) continue;
            Stack st = in[i];
            if (p.items[i].kind == Item::Code) {
                const Step s = step(p.items[i].insn, fs.maps[f], st, g.succ[i].empty());
                if (!s.ok) fail(i);
                if (s.pushes_slot) any[f] = true;
                st = s.after;
            }
            for (size_t s : g.succ[i]) {
                if (g.is_entry(p, s)) continue;
                if (!in[s].reached) {
                    in[s] = st;
                    changed = true;
                } else if (!(in[s] == st)) {
                    fail(s);  // rule 7
                }
            }
        }
    }
    std::vector<bool> no_slots(count);
    for (size_t f = 0; f < count; ++f) no_slots[f] = ok[f] && any[f];  // rule 8
    return no_slots;
}

}  // namespace translator
