// Pass 2: the flow graph. The code is one stream over the text sections.
// A function's entry is reached from its callers: no flag is known there
// and none may be read before it is set. Every call and tail call goes to a
// routine of this file, of the runtime or of the layer's start-up.
#include <map>

#include "program.hpp"

namespace translator {

namespace {

template <size_t N>
bool listed(const std::string& name, const char* const (&list)[N]) {
    for (const char* r : list)
        if (name == r) return true;
    return false;
}

struct Labels {
    std::map<std::string, size_t> at;  // each code label's item
    std::set<std::string> defined;     // every label, code or data
};

Labels labels_of(const Program& p) {
    Labels l;
    for (size_t i = 0; i < p.items.size(); ++i) {
        if (p.items[i].kind != Item::Label) continue;
        l.defined.insert(p.items[i].text);
        if (p.items[i].text_section) l.at[p.items[i].text] = i;
    }
    return l;
}

// A call or a jump whose target is known, or refused.
void check_target(const Item& it, const Labels& labels) {
    const Form f = it.insn.op->form;
    const Operand& o = it.insn.ops[0];
    if (f == Form::Call && (o.mode == Mode::AutoInc || o.mode == Mode::Label ||
                            (o.mode == Mode::Immediate && !is_symbol(o.expr)) ||
                            (o.mode == Mode::Reg && (o.reg < 4 && o.reg != 1))))
        refuse(it.line, "this call is not known", it.insn.text);
    if (f == Form::Call && o.mode != Mode::Immediate) return;  // through a pointer
    const std::string& target = o.expr;
    if (f == Form::Jump && target.rfind(".L", 0) == 0) {
        // A local label must be one of this file's code.
        if (!labels.at.count(target))
            refuse(it.line, "a jump to a label that is not in the code", it.insn.text);
        return;
    }
    if (labels.defined.count(target) || listed(target, runtime_routines) ||
        listed(target, layer_routines))
        return;
    refuse(it.line,
           listed(target, wide_routines) ? "64-bit arithmetic is not in the runtime"
                                         : "a routine that is neither in this file nor in the runtime",
           it.insn.text);
}

// The functions' entries: each named a function, each called, each global.
std::set<std::string> entries_of(const Program& p, const Labels& labels) {
    std::set<std::string> entries = p.functions;
    for (const Item& it : p.items) {
        if (it.kind == Item::Directive && it.text.rfind(".globl", 0) == 0)
            entries.insert(trim(it.text.substr(6)));
        if (it.kind != Item::Code) continue;
        const Form f = it.insn.op->form;
        if (f != Form::Call && f != Form::Jump) continue;
        check_target(it, labels);
        if (f == Form::Call && it.insn.ops[0].mode == Mode::Immediate) entries.insert(it.insn.ops[0].expr);
    }
    return entries;
}

// Every label of a jump table, which is the .short lines after its label
// in a data section.
void table_successors(const Program& p, const Item& it, const Labels& labels,
                      const std::set<std::string>& entries, std::vector<size_t>& succ) {
    const size_t n = p.items.size();
    const std::string& table = it.insn.ops[0].expr;
    size_t at = n;
    for (size_t j = 0; j < n; ++j)
        if (p.items[j].kind == Item::Label && !p.items[j].text_section && p.items[j].text == table) at = j;
    if (at == n) refuse(it.line, "a jump table that is not in the file", it.insn.text);
    for (size_t j = at + 1; j < n && p.items[j].kind == Item::Directive &&
                            p.items[j].text.rfind(".short", 0) == 0;
         ++j) {
        const std::string target = trim(p.items[j].text.substr(6));
        auto t = labels.at.find(target);
        if (t == labels.at.end() || entries.count(target) || target.rfind(".L", 0) != 0)
            refuse(p.items[j].line, "a jump table entry that is not a label of the code",
                   p.items[j].text);
        succ.push_back(t->second);
    }
    if (succ.empty()) refuse(it.line, "a jump table without entries", it.insn.text);
}

// Where control goes after item i: `next` is the next code item, or n.
void successors(const Program& p, size_t i, size_t next, const Labels& labels,
                const std::set<std::string>& entries, std::vector<size_t>& succ) {
    const size_t n = p.items.size();
    const Item& it = p.items[i];
    const Form f = it.kind == Item::Label ? Form::Nop : it.insn.op->form;
    if (f == Form::Return) return;
    if (f == Form::Jump) {
        // A jump to a routine is a tail call: no flag goes with it.
        auto t = labels.at.find(it.insn.ops[0].expr);
        if (t != labels.at.end() && !entries.count(t->first)) succ.push_back(t->second);
        return;
    }
    if (f == Form::Table) return table_successors(p, it, labels, entries, succ);
    if (f == Form::Branch) {
        auto t = labels.at.find(it.insn.ops[0].expr);
        if (t == labels.at.end()) refuse(it.line, "a conditional jump out of the code", it.insn.text);
        succ.push_back(t->second);
    }
    if (next < n) succ.push_back(next);
}

}  // namespace

FlowGraph flow_graph(const Program& p) {
    FlowGraph g;
    const size_t n = p.items.size();
    const Labels labels = labels_of(p);
    g.entries = entries_of(p, labels);
    g.succ.assign(n, {});
    g.pred.assign(n, {});
    std::vector<size_t> next(n + 1, n);  // the next code item after each
    for (size_t i = n; i-- > 0;) next[i] = i + 1 < n && p.is_code(i + 1) ? i + 1 : next[i + 1];
    for (size_t i = 0; i < n; ++i)
        if (p.is_code(i)) successors(p, i, next[i], labels, g.entries, g.succ[i]);
    for (size_t i = 0; i < n; ++i)
        for (size_t s : g.succ[i])
            if (!g.is_entry(p, s)) g.pred[s].push_back(i);
    return g;
}

}  // namespace translator
