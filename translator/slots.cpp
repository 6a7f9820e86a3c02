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
//
// The push of a private word keeps a stack slot that holds not the word
// but whatever AX held: an SP-relative read or write of such a slot, where
// the stack depth is known, is refused at its line, since no MSP430 value
// is there to find (the compiler reaches its saves only by pop).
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
    bool lost = false;     // SP written as a value: the depth is no longer known
    bool on_slot = false;  // an operand lies on a slot
};

// Whether bytes [offset, offset + width) above SP meet a slot.
bool meets_slot(const Stack& st, int offset, int width) {
    for (int slot : st.slots) {
        const int at = st.depth - slot;
        if (offset < at + 2 && at < offset + width) return true;
    }
    return false;
}

// SP as an operand of insn: whether it breaks rules 1 to 3 (s.ok), meets
// a slot, or leaves the depth unknown.
void sp_operands(const Insn& insn, Stack& st, Step& s) {
    for (size_t k = 0; k < insn.ops.size(); ++k) {
        const Operand& o = insn.ops[k];
        if (o.reg != 1) continue;
        const bool sp_step = insn.op->form == Form::Two && k == 1 && o.mode == Mode::Reg &&
                             insn.op->shortcut == Shortcut::Step &&
                             insn.ops[0].mode == Mode::Immediate && is_number(insn.ops[0].expr);
        if (o.mode == Mode::Reg && !sp_step) s.ok = false;  // rule 1
        const bool written = insn.op->form == Form::Two && k == 1 && insn.op->dst != Dst::Keep;
        if (o.mode == Mode::Reg && !sp_step && written) s.lost = true;
        if (o.mode == Mode::Indexed || o.mode == Mode::Indirect) {
            const bool numeric = o.mode == Mode::Indirect || is_number(o.expr);
            if (!numeric) s.ok = false;  // rule 2
            const int offset = o.mode == Mode::Indexed && numeric ? std::stoi(o.expr) : 0;
            const int width = insn.byte ? 1 : 2;
            if (!st.slots.empty() && offset + width > st.depth - st.slots.back()) s.ok = false;  // rule 3
            if (numeric && meets_slot(st, offset, width)) s.on_slot = true;
        }
        if (sp_step) st.depth -= insn.op->step * std::stoi(insn.ops[0].expr);
    }
}

Step step(const Insn& insn, const RegisterMap& m, Stack st, bool leaves) {
    Step s;
    const Form form = insn.op->form;
    const bool slot = (form == Form::Push || form == Form::Pop) &&
                      insn.ops[0].mode == Mode::Reg && m.private_slot[insn.ops[0].reg];
    sp_operands(insn, st, s);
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
    // ok: no rule broken yet; tracked: the depth still known everywhere.
    std::vector<bool> ok(count, true), tracked(count, true), any(count, false);
    std::vector<Stack> in(n);
    for (size_t i = 0; i < n; ++i)
        if (g.is_entry(p, i)) in[i].reached = true;
    auto lose = [&](size_t i) {
        if (fs.of[i] < 0) return;
        ok[static_cast<size_t>(fs.of[i])] = false;
        tracked[static_cast<size_t>(fs.of[i])] = false;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (!p.is_code(i) || !in[i].reached || fs.of[i] < 0) continue;
            const size_t f = static_cast<size_t>(fs.of[i]);
            if (!tracked[f]) continue;
            Stack st = in[i];
            if (p.items[i].kind == Item::Code) {
                const Insn& insn = p.items[i].insn;
                const Step s = step(insn, fs.maps[f], st, g.succ[i].empty());
                if (s.on_slot)
                    refuse(insn.line, "a saved register's stack slot holds no value to read or write", insn.text);
                if (!s.ok) ok[f] = false;
                if (s.pushes_slot) any[f] = true;
                if (s.lost) {
                    lose(i);
                    continue;
                }
                st = s.after;
            }
            for (size_t s : g.succ[i]) {
                if (g.is_entry(p, s)) continue;
                if (!in[s].reached) {
                    in[s] = st;
                    changed = true;
                } else if (!(in[s] == st)) {
                    lose(s);  // rule 7
                }
            }
        }
    }
    std::vector<bool> no_slots(count);
    for (size_t f = 0; f < count; ++f) no_slots[f] = ok[f] && any[f];  // rule 8
    return no_slots;
}

}  // namespace translator
