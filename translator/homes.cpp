// Pass 4: functions and register homes. Each function runs from its entry
// label to the next one. The caller-saved registers live in one place for
// the whole program. A function's callee-saved registers (r4 to r10) may be
// placed as suits it: every one it changes it saves and restores itself,
// so which 8086 home each one has inside it is its own affair. The two it
// uses most get DI and SI. And since the whole program is translated at
// once, a function that no call path leads back to keeps the others in
// words of its own, which no other function touches: saving them is then
// no longer needed, and only the stack slot is kept. A recursive one keeps
// them in the shared words, which its saves protect.
#include <algorithm>
#include <map>

#include "program.hpp"

namespace translator {

namespace {

// What one function does with the registers and whom it calls.
struct Use {
    std::set<size_t> calls;
    std::map<int, int> weight;  // how much each callee-saved register is used
    std::set<int> pushed, used;
    bool returns = false;
};

void spans(const Program& p, const FlowGraph& g, Functions& fs) {
    fs.of.assign(p.items.size(), -1);
    for (size_t i = 0, f = 0; i < p.items.size(); ++i) {
        if (!p.is_code(i)) continue;
        if (g.is_entry(p, i)) {
            f = fs.name.size();
            fs.name.push_back(p.items[i].text);
        }
        if (!fs.name.empty()) fs.of[i] = static_cast<int>(f);
    }
}

void note(const Insn& in, const std::map<std::string, size_t>& index, size_t count, Use& u) {
    const Form form = in.op->form;
    if ((form == Form::Call || form == Form::Jump) && !in.ops.empty()) {
        auto t = index.find(in.ops[0].expr);
        if (t != index.end()) u.calls.insert(t->second);
        // A call through a pointer may reach any function.
        if (form == Form::Call && in.ops[0].mode != Mode::Immediate)
            for (size_t h = 0; h < count; ++h) u.calls.insert(h);
    }
    if (form == Form::Return) u.returns = true;
    if (form == Form::Push && in.ops[0].mode == Mode::Reg) u.pushed.insert(in.ops[0].reg);
    for (const Operand& o : in.ops) {
        if (o.reg < 4 || o.reg > 10) continue;
        u.used.insert(o.reg);
        if (o.mode == Mode::Reg) u.weight[o.reg] += in.byte ? 0 : 1;
        else if (o.mode == Mode::Indexed || o.mode == Mode::Indirect || o.mode == Mode::AutoInc)
            u.weight[o.reg] += 3;
    }
}

std::vector<Use> uses(const Program& p, const Functions& fs) {
    const size_t count = fs.name.size();
    std::map<std::string, size_t> index;
    for (size_t f = 0; f < count; ++f) index[fs.name[f]] = f;
    std::vector<Use> u(count);
    for (size_t i = 0; i < p.items.size(); ++i)
        if (p.items[i].kind == Item::Code && fs.of[i] >= 0)
            note(p.items[i].insn, index, count, u[static_cast<size_t>(fs.of[i])]);
    return u;
}

// Whether a call path leads from f back to f.
bool recursive(size_t f, const std::vector<Use>& u) {
    std::set<size_t> seen;
    std::vector<size_t> todo(u[f].calls.begin(), u[f].calls.end());
    while (!todo.empty()) {
        const size_t h = todo.back();
        todo.pop_back();
        if (h == f) return true;
        if (!seen.insert(h).second) continue;
        todo.insert(todo.end(), u[h].calls.begin(), u[h].calls.end());
    }
    return false;
}

// The callee-saved registers function f may place as it likes: those it
// saves, or all it uses when it never returns. DI and SI go to the two
// used most; a register that was at home in one of them and is not used
// here keeps no meaning, and any other keeps its default home.
void place(size_t f, const Use& u, bool rec, RegisterMap& m) {
    std::vector<int> own;
    for (int r = 4; r <= 10; ++r) {
        if (!u.used.count(r)) continue;
        if (!u.returns || u.pushed.count(r)) own.push_back(r);
        else if (r == 9 || r == 10) return;  // DI or SI stays the caller's
    }
    // Each register used has its weight.
    std::stable_sort(own.begin(), own.end(),
                     [&](int a, int b) { return u.weight.at(a) > u.weight.at(b); });
    const char* homes[] = {"%di", "%si"};
    for (int r : own) m.home[r] = nullptr;
    for (size_t k = 0; k < own.size(); ++k) {
        const int r = own[k];
        if (k < 2) {
            m.home[r] = homes[k];
        } else if (!rec) {
            m.slot[r] = ".Lqdx_f" + std::to_string(f) + "_r" + std::to_string(r);
            m.private_slot[r] = true;
        }
    }
}

}  // namespace

Functions functions_and_homes(const Program& p, const FlowGraph& g) {
    Functions fs;
    spans(p, g, fs);
    const size_t count = fs.name.size();
    const std::vector<Use> u = uses(p, fs);
    fs.maps.resize(count);
    fs.recursive.assign(count, false);
    for (size_t f = 0; f < count; ++f) {
        fs.recursive[f] = recursive(f, u);
        place(f, u[f], fs.recursive[f], fs.maps[f]);
    }
    return fs;
}

}  // namespace translator
