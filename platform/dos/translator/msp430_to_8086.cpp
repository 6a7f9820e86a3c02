// msp430_to_8086: turns the assembly that clang's MSP430 back end writes
// (llc -march=msp430) into 8086 assembly for GNU as, under `.code16` and
// `.arch i8086`, so that the assembler itself refuses any later instruction.
//
//     msp430_to_8086 INPUT.s OUTPUT.s
//     msp430_to_8086 --facts INPUT.s OUTPUT.txt   (what the analysis found)
//
// Both targets have 16-bit registers and pointers, so the MSP430's data
// model is the 8086 tiny model's. The translator knows a fixed set of
// instruction forms, operands and directives; anything else stops it with
// the file, the line and the form, and no output is written: a newer
// compiler can never produce a wrong program in silence. Where each MSP430
// register lives is registers.hpp's map; what each operation means is
// operations.def.
//
// Flags. The MSP430 and the 8086 disagree on what some flags mean: after
// sub and cmp the MSP430 carry is NOT-borrow where CF is the borrow; after
// and, bit and xor the MSP430 carry is "not zero"; inc and dec set the
// MSP430 carry but leave CF; the MSP430's bic, bis and mov leave every flag
// where the 8086's and and or set them. So the translator works out, along
// the control flow, which MSP430 flags are still to be read after each
// instruction and where each one lives in the 8086 flags (C in CF, in not
// CF or in not ZF), and translates each instruction so that every flag
// that is read holds what the MSP430 would hold. A read of a flag it
// cannot prove is refused.
//
// The passes, in order: parse, flow graph, flag liveness, high-byte
// liveness, functions and register homes, unneeded stack slots, flag homes
// (forward), lowering, emission. The analyses
// compute facts only; the lowering reads them and translates each
// instruction once.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "registers.hpp"

namespace {

using translator::RegisterMap;

std::string input_name;

[[noreturn]] void refuse(int line, const std::string& why, const std::string& text) {
    std::cerr << input_name << ":" << line << ": " << why << ": " << text << "\n";
    std::exit(1);
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// ';' starts a comment in the MSP430 assembly, except inside a string.
std::string strip_comment(const std::string& s) {
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (quoted && s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && s[i] == ';') {
            return s.substr(0, i);
        }
    }
    return s;
}

// Splits operands at commas outside parentheses and strings.
std::vector<std::string> split_operands(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted && c == '\\' && i + 1 < s.size()) {
            cur += c;
            cur += s[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') ++depth;
        if (!quoted && c == ')') --depth;
        if (!quoted && depth == 0 && c == ',') {
            out.push_back(trim(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!trim(cur).empty() || !out.empty()) out.push_back(trim(cur));
    return out;
}

// ---------------------------------------------------------------------------
// The operations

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

#define OP(name, form, x86, bytes, reads, sets, carry, known, carry_in, dst, shortcut, step, jump_if) \
    {#name, Form::form, x86, bytes, reads, sets, Carry::carry, known, Carry::carry_in, Dst::dst,       \
     Shortcut::shortcut, step, jump_if},
constexpr Operation operations[] = {
#include "operations.def"
};
#undef OP

const Operation* find_operation(const std::string& name) {
    for (const Operation& op : operations)
        if (name == op.name) return &op;
    return nullptr;
}

struct Alias {
    const char* name;
    const char* operation;
    const char* constant;
};
#define ALIAS(name, operation, constant) {#name, #operation, constant},
constexpr Alias aliases[] = {
#include "operations.def"
};
#undef ALIAS
#define JUMP(name, operation) {#name, #operation, nullptr},
constexpr Alias jump_names[] = {
#include "operations.def"
};
#undef JUMP
struct Special {
    const char* operation;
    const char* source;
    int destination;
    const char* becomes;
};
#define SPECIAL(operation, source, destination, becomes) {#operation, source, destination, #becomes},
constexpr Special specials[] = {
#include "operations.def"
};
#undef SPECIAL

// ---------------------------------------------------------------------------
// Operands

enum class Mode { Reg, Indexed, Absolute, Indirect, AutoInc, Immediate, Label };

struct Operand {
    Mode mode = Mode::Reg;
    int reg = -1;
    std::string expr;  // displacement, address, immediate or label
};

const std::regex number_re(R"(-?[0-9]+)");
const std::regex symbol_re(R"([A-Za-z_.][A-Za-z0-9_.$]*)");
const std::regex expr_re(R"((-?[0-9]+)|([A-Za-z_.][A-Za-z0-9_.$]*([+-][0-9]+)?))");
const std::regex reg_re(R"(r([0-9]|1[0-5]))");

bool is_number(const std::string& s) { return std::regex_match(s, number_re); }
bool is_symbol(const std::string& s) { return std::regex_match(s, symbol_re); }

int parse_reg(const std::string& s) {
    std::smatch m;
    if (!std::regex_match(s, m, reg_re)) return -1;
    return std::stoi(m[1].str());
}

bool parse_operand(const std::string& text, Operand& o) {
    if (text.empty()) return false;
    if (int r = parse_reg(text); r >= 0) {
        o.mode = Mode::Reg;
        o.reg = r;
        return true;
    }
    if (text[0] == '#') {
        o.mode = Mode::Immediate;
        o.expr = text.substr(1);
        return std::regex_match(o.expr, expr_re);
    }
    if (text[0] == '&') {
        o.mode = Mode::Absolute;
        o.expr = text.substr(1);
        return std::regex_match(o.expr, expr_re);
    }
    if (text[0] == '@') {
        bool inc = text.back() == '+';
        o.reg = parse_reg(text.substr(1, text.size() - 1 - (inc ? 1 : 0)));
        o.mode = inc ? Mode::AutoInc : Mode::Indirect;
        return o.reg >= 0;
    }
    size_t open = text.find('(');
    if (open != std::string::npos && text.back() == ')') {
        o.mode = Mode::Indexed;
        o.expr = text.substr(0, open);
        o.reg = parse_reg(text.substr(open + 1, text.size() - open - 2));
        return o.reg >= 0 && std::regex_match(o.expr, expr_re);
    }
    o.mode = Mode::Label;
    o.expr = text;
    return is_symbol(text);
}

// A jump table's operand: TABLE(rN), the table a symbol.
bool is_table(const Operand& o) {
    return o.mode == Mode::Indexed && !is_number(o.expr) && is_symbol(o.expr);
}

// Whether an operand matches a source pattern of the SPECIAL rows:
// "#label" any immediate symbol, "table(rN)" a jump table, otherwise its
// exact text.
bool matches(const Operand& o, const std::string& text, const std::string& pattern) {
    if (pattern == "#label") return o.mode == Mode::Immediate && is_symbol(o.expr);
    if (pattern == "table(rN)") return is_table(o);
    return text == pattern;
}

// ---------------------------------------------------------------------------
// Pass 1: parse. Instructions, with the MSP430's emulated mnemonics turned
// into the operations they stand for.

struct Insn {
    const Operation* op = nullptr;
    bool byte = false;
    std::vector<Operand> ops;  // source then destination, or the one operand
    int line = 0;
    std::string text;
};

Operand immediate(const std::string& e) {
    Operand o;
    o.mode = Mode::Immediate;
    o.expr = e;
    return o;
}

size_t operand_count(Form f) {
    switch (f) {
    case Form::Two: return 2;
    case Form::Return:
    case Form::SetCarry:
    case Form::Nop: return 0;
    default: return 1;
    }
}

Insn parse_insn(const std::string& text, int line) {
    Insn in;
    in.line = line;
    in.text = text;
    std::string mnemonic = text, rest;
    size_t sp = text.find_first_of(" \t");
    if (sp != std::string::npos) {
        mnemonic = text.substr(0, sp);
        rest = trim(text.substr(sp));
    }
    if (mnemonic.size() > 2 && mnemonic.compare(mnemonic.size() - 2, 2, ".b") == 0) {
        in.byte = true;
        mnemonic.resize(mnemonic.size() - 2);
    } else if (mnemonic.size() > 2 && mnemonic.compare(mnemonic.size() - 2, 2, ".w") == 0) {
        mnemonic.resize(mnemonic.size() - 2);
    }
    std::vector<std::string> texts = rest.empty() ? std::vector<std::string>{}
                                                  : split_operands(rest);
    std::vector<Operand> ops;
    for (const std::string& t : texts) {
        Operand o;
        if (!parse_operand(t, o)) refuse(line, "operand not known", text);
        ops.push_back(o);
    }
    auto want = [&](size_t n) {
        if (ops.size() != n) refuse(line, "wrong number of operands", text);
    };
    for (const Alias& a : jump_names)
        if (mnemonic == a.name) mnemonic = a.operation;
    for (const Alias& a : aliases) {
        if (mnemonic != a.name) continue;
        want(1);
        in.op = find_operation(a.operation);
        in.ops = {*a.constant ? immediate(a.constant) : ops[0], ops[0]};
        return in;
    }
    in.op = find_operation(mnemonic);
    if (!in.op || in.op->form == Form::Table) refuse(line, "instruction not known", text);
    want(operand_count(in.op->form));
    in.ops = ops;
    if (in.op->form == Form::Jump && ops[0].mode == Mode::Immediate && is_symbol(ops[0].expr))
        in.ops[0].mode = Mode::Label;  // br #label
    if (in.op->form == Form::Jump && is_table(ops[0])) {
        in.op = find_operation("jmpt");  // br TABLE(rN)
        return in;
    }
    if ((in.op->form == Form::Branch || in.op->form == Form::Jump) && in.ops[0].mode != Mode::Label)
        refuse(line, "a jump needs a label", text);
    if (in.op->form != Form::Two) return in;
    // Writes to the program counter and the status register.
    if (ops[1].mode == Mode::Reg && (ops[1].reg == 0 || ops[1].reg == 2)) {
        for (const Special& s : specials) {
            if (mnemonic != s.operation || ops[1].reg != s.destination || in.byte ||
                !matches(ops[0], texts[0], s.source))
                continue;
            in.op = find_operation(s.becomes);
            in.ops = operand_count(in.op->form) == 1 ? std::vector<Operand>{ops[0]} : std::vector<Operand>{};
            if (in.op->form == Form::Jump) in.ops[0].mode = Mode::Label;
            return in;
        }
        refuse(line,
               ops[1].reg == 0 ? "this write to the program counter is not known"
                               : "this write to the status register is not known",
               text);
    }
    return in;
}

struct Item {
    enum Kind { Directive, Label, Code } kind;
    std::string text;  // a directive's line, a label's name
    Insn insn;
    int line = 0;
    bool text_section = false;
};

struct Program {
    std::vector<Item> items;
    std::set<std::string> functions;
    bool is_code(size_t i) const { return items[i].text_section && items[i].kind != Item::Directive; }
};

Program parse(std::istream& in) {
    Program p;
    std::string raw;
    int line = 0;
    bool in_text = true;
    bool dropping = false;  // inside a section that is left out
    while (std::getline(in, raw)) {
        ++line;
        std::string s = trim(strip_comment(raw));
        if (s.empty()) continue;
        // A label, possibly before an instruction on the same line.
        std::smatch m;
        static const std::regex label_re(R"(^([A-Za-z_.$][A-Za-z0-9_.$]*):\s*(.*)$)");
        if (std::regex_match(s, m, label_re)) {
            if (!dropping) {
                Item it{Item::Label, m[1].str(), {}, line, in_text};
                p.items.push_back(it);
            }
            s = trim(m[2].str());
            if (s.empty()) continue;
        }
        if (s[0] == '.') {
            std::string name = s.substr(0, s.find_first_of(" \t"));
            std::string args = trim(s.substr(name.size()));
            if (name == ".text" || name == ".data" || name == ".bss" || name == ".section") {
                std::string section = name == ".section"
                                          ? trim(args.substr(0, args.find(',')))
                                          : name;
                if (section.size() > 1 && section.front() == '"') section = section.substr(1, section.size() - 2);
                dropping = false;
                if (section == ".note.GNU-stack" || section == ".linker-options" ||
                    section == ".llvm_addrsig" || section.rfind(".comment", 0) == 0) {
                    dropping = true;
                    continue;
                }
                auto starts = [&](const char* pfx) { return section.rfind(pfx, 0) == 0; };
                if (starts(".text")) in_text = true;
                else if (starts(".rodata") || starts(".data") || starts(".bss")) in_text = false;
                else refuse(line, "section not known", s);
                p.items.push_back({Item::Directive, s, {}, line, in_text});
                continue;
            }
            if (dropping) continue;
            if (name == ".ident" || name == ".addrsig" || name == ".addrsig_sym" ||
                name == ".file")
                continue;
            if (name == ".p2align") {
                // Code needs no alignment on the 8086, and each byte of it
                // would be a byte of the file; data keeps it.
                if (!in_text) p.items.push_back({Item::Directive, s, {}, line, in_text});
                continue;
            }
            if (name == ".type") {
                if (args.find("@function") != std::string::npos)
                    p.functions.insert(trim(args.substr(0, args.find(','))));
                p.items.push_back({Item::Directive, s, {}, line, in_text});
                continue;
            }
            static const std::set<std::string> symbol_directives = {".globl", ".local", ".size",
                                                                    ".comm", ".weak"};
            static const std::set<std::string> data_directives = {
                ".byte", ".short", ".long", ".quad", ".ascii", ".asciz", ".zero", ".skip"};
            if (symbol_directives.count(name)) {
                p.items.push_back({Item::Directive, s, {}, line, in_text});
                continue;
            }
            if (data_directives.count(name)) {
                if (in_text) refuse(line, "data in a code section is not known", s);
                p.items.push_back({Item::Directive, s, {}, line, in_text});
                continue;
            }
            refuse(line, "directive not known", s);
        }
        if (dropping) refuse(line, "an instruction in a section that is left out", s);
        if (!in_text) refuse(line, "an instruction in a data section", s);
        Item it{Item::Code, "", parse_insn(s, line), line, true};
        p.items.push_back(it);
    }
    return p;
}

// ---------------------------------------------------------------------------
// Pass 2: the flow graph. The code is one stream over the text sections.
// A function's entry is reached from its callers: no flag is known there
// and none may be read before it is set. Every call and tail call goes to a
// routine of this file or of the runtime.

struct FlowGraph {
    std::set<std::string> entries;
    std::vector<std::vector<size_t>> succ, pred;
    bool is_entry(const Program& p, size_t i) const {
        return p.items[i].kind == Item::Label && entries.count(p.items[i].text) != 0;
    }
};

bool in_runtime(const std::string& name) {
    for (const char* r : translator::runtime_routines)
        if (name == r) return true;
    return false;
}

FlowGraph flow_graph(const Program& p) {
    FlowGraph g;
    const size_t n = p.items.size();
    std::map<std::string, size_t> label_at;
    std::set<std::string> defined;
    for (size_t i = 0; i < n; ++i) {
        if (p.items[i].kind != Item::Label) continue;
        defined.insert(p.items[i].text);
        if (p.items[i].text_section) label_at[p.items[i].text] = i;
    }
    g.entries = p.functions;
    for (const Item& it : p.items) {
        if (it.kind != Item::Code) continue;
        const Form f = it.insn.op->form;
        if (f != Form::Call && f != Form::Jump) continue;
        const Operand& o = it.insn.ops[0];
        if (f == Form::Call && (o.mode == Mode::AutoInc || o.mode == Mode::Label ||
                                (o.mode == Mode::Immediate && !is_symbol(o.expr)) ||
                                (o.mode == Mode::Reg && (o.reg < 4 && o.reg != 1))))
            refuse(it.line, "this call is not known", it.insn.text);
        if (f == Form::Call && o.mode != Mode::Immediate) continue;  // through a pointer
        const std::string& target = o.expr;
        if (f == Form::Jump && target.rfind(".L", 0) == 0) {
            // A local label must be one of this file's code.
            if (!label_at.count(target))
                refuse(it.line, "a jump to a label that is not in the code", it.insn.text);
            continue;
        }
        if (!defined.count(target) && !in_runtime(target)) {
            bool wide = false;
            for (const char* w : translator::wide_routines) wide = wide || target == w;
            refuse(it.line,
                   wide ? "64-bit arithmetic is not in the runtime"
                        : "a routine that is neither in this file nor in the runtime",
                   it.insn.text);
        }
        if (f == Form::Call) g.entries.insert(target);
    }
    for (const Item& it : p.items)
        if (it.kind == Item::Directive && it.text.rfind(".globl", 0) == 0)
            g.entries.insert(trim(it.text.substr(6)));

    g.succ.assign(n, {});
    g.pred.assign(n, {});
    auto next_code = [&](size_t i) {
        for (size_t j = i + 1; j < n; ++j)
            if (p.is_code(j)) return j;
        return n;
    };
    for (size_t i = 0; i < n; ++i) {
        if (!p.is_code(i)) continue;
        const Item& it = p.items[i];
        size_t nx = next_code(i);
        if (it.kind == Item::Label) {
            if (nx < n) g.succ[i].push_back(nx);
            continue;
        }
        const Form f = it.insn.op->form;
        if (f == Form::Return) continue;
        if (f == Form::Jump) {
            // A jump to a routine is a tail call: no flag goes with it.
            auto t = label_at.find(it.insn.ops[0].expr);
            if (t != label_at.end() && !g.entries.count(t->first)) g.succ[i].push_back(t->second);
            continue;
        }
        if (f == Form::Table) {
            // Every label of the table, which is the .short lines after
            // its label in a data section.
            const std::string& table = it.insn.ops[0].expr;
            size_t at = n;
            for (size_t j = 0; j < n; ++j)
                if (p.items[j].kind == Item::Label && !p.items[j].text_section && p.items[j].text == table) at = j;
            if (at == n) refuse(it.line, "a jump table that is not in the file", it.insn.text);
            size_t entries = 0;
            for (size_t j = at + 1; j < n && p.items[j].kind == Item::Directive &&
                                    p.items[j].text.rfind(".short", 0) == 0;
                 ++j, ++entries) {
                const std::string target = trim(p.items[j].text.substr(6));
                auto t = label_at.find(target);
                if (t == label_at.end() || g.entries.count(target) || target.rfind(".L", 0) != 0)
                    refuse(p.items[j].line, "a jump table entry that is not a label of the code",
                           p.items[j].text);
                g.succ[i].push_back(t->second);
            }
            if (entries == 0) refuse(it.line, "a jump table without entries", it.insn.text);
            continue;
        }
        if (f == Form::Branch) {
            auto t = label_at.find(it.insn.ops[0].expr);
            if (t == label_at.end()) refuse(it.line, "a conditional jump out of the code", it.insn.text);
            g.succ[i].push_back(t->second);
        }
        if (nx < n) g.succ[i].push_back(nx);
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t s : g.succ[i])
            if (!g.is_entry(p, s)) g.pred[s].push_back(i);
    return g;
}

// ---------------------------------------------------------------------------
// Pass 3: flag liveness. Which MSP430 flags are still to be read after
// each item, backward to a fixpoint.

bool reads_sr(const Insn& in) {
    for (const Operand& o : in.ops)
        if (o.mode == Mode::Reg && o.reg == 2) return true;
    return false;
}

unsigned uses(const Insn& in) { return in.op->reads | (reads_sr(in) ? unsigned{FALL} : 0u); }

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

std::vector<unsigned> flag_liveness(const Program& p, const FlowGraph& g) {
    const size_t n = p.items.size();
    const Liveness l = backward_liveness(
        p, g,
        [&](size_t s, unsigned live) { return g.is_entry(p, s) ? 0u : live; },
        [](size_t, const Insn& insn, unsigned o) {
            return uses(insn) | (o & ~insn.op->sets);
        });
    const std::vector<unsigned>& live_in = l.in;
    for (size_t i = 0; i < n; ++i)
        if (g.is_entry(p, i) && live_in[i] != 0)
            refuse(p.items[i].line, "a flag is read before anything sets it", p.items[i].text);
    return l.out;
}

// Pass 3b: high-byte liveness. A byte written to a register clears its
// high byte on the MSP430; that clear needs doing only where a later
// instruction may read the register's whole word before writing it again.
// Backward, for each item, the registers whose high byte is still to be
// read after it. A call reads its arguments r12 to r15; a return, and a
// jump out of the file's code, read every register but SP, PC and SR.

constexpr unsigned bit(int r) { return 1u << r; }
constexpr unsigned arguments = bit(12) | bit(13) | bit(14) | bit(15);
constexpr unsigned clobbered = bit(11) | arguments;
constexpr unsigned all_registers = 0xFFF0;  // r4 to r15

unsigned word_uses(const Insn& in, bool leaves) {
    const Form f = in.op->form;
    unsigned u = 0;
    for (const Operand& o : in.ops)
        if ((o.mode == Mode::Indexed || o.mode == Mode::Indirect || o.mode == Mode::AutoInc) && o.reg >= 0)
            u |= bit(o.reg);  // an address
    const auto reg = [](const Operand& o) { return o.mode == Mode::Reg ? bit(o.reg) : 0u; };
    switch (f) {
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
    const Form f = in.op->form;
    const auto reg = [](const Operand& o) { return o.mode == Mode::Reg && o.reg >= 4 ? bit(o.reg) : 0u; };
    switch (f) {
    case Form::Two: return in.op->dst != Dst::Keep ? reg(in.ops[1]) : 0u;
    case Form::Rotate:
    case Form::Swap:
    case Form::Extend:
    case Form::Pop: return reg(in.ops[0]);
    case Form::Call: return clobbered;
    default: return 0;
    }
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

// ---------------------------------------------------------------------------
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

Functions functions_and_homes(const Program& p, const FlowGraph& g) {
    const size_t n = p.items.size();
    Functions fs;
    fs.of.assign(n, -1);
    for (size_t i = 0, f = 0; i < n; ++i) {
        if (!p.is_code(i)) continue;
        if (g.is_entry(p, i)) {
            f = fs.name.size();
            fs.name.push_back(p.items[i].text);
        }
        if (!fs.name.empty()) fs.of[i] = static_cast<int>(f);
    }
    const size_t count = fs.name.size();
    fs.maps.resize(count);
    fs.recursive.assign(count, false);
    std::map<std::string, size_t> index;
    for (size_t f = 0; f < count; ++f) index[fs.name[f]] = f;
    std::vector<std::set<size_t>> calls(count);
    std::vector<std::map<int, int>> weight(count);
    std::vector<std::set<int>> pushed(count), used(count);
    std::vector<bool> returns(count, false);
    for (size_t i = 0; i < n; ++i) {
        const Item& it = p.items[i];
        if (it.kind != Item::Code || fs.of[i] < 0) continue;
        const size_t f = static_cast<size_t>(fs.of[i]);
        const Insn& in = it.insn;
        const Form form = in.op->form;
        if ((form == Form::Call || form == Form::Jump) && !in.ops.empty()) {
            auto t = index.find(in.ops[0].expr);
            if (t != index.end()) calls[f].insert(t->second);
            // A call through a pointer may reach any function.
            if (form == Form::Call && in.ops[0].mode != Mode::Immediate)
                for (size_t h = 0; h < count; ++h) calls[f].insert(h);
        }
        if (form == Form::Return) returns[f] = true;
        if (form == Form::Push && in.ops[0].mode == Mode::Reg) pushed[f].insert(in.ops[0].reg);
        for (const Operand& o : in.ops) {
            if (o.reg < 4 || o.reg > 10) continue;
            used[f].insert(o.reg);
            if (o.mode == Mode::Reg) weight[f][o.reg] += in.byte ? 0 : 1;
            else if (o.mode == Mode::Indexed || o.mode == Mode::Indirect || o.mode == Mode::AutoInc)
                weight[f][o.reg] += 3;
        }
    }
    for (size_t f = 0; f < count; ++f) {
        // Recursive: a call path leads back to it.
        std::set<size_t> seen;
        std::vector<size_t> todo(calls[f].begin(), calls[f].end());
        while (!todo.empty()) {
            size_t h = todo.back();
            todo.pop_back();
            if (h == f) fs.recursive[f] = true;
            if (!seen.insert(h).second) continue;
            todo.insert(todo.end(), calls[h].begin(), calls[h].end());
        }
        RegisterMap& m = fs.maps[f];
        // The callee-saved registers this function may place as it likes:
        // those it saves, or all it uses when it never returns.
        std::vector<int> own;
        bool movable = true;
        for (int r = 4; r <= 10; ++r) {
            if (!used[f].count(r)) continue;
            if (!returns[f] || pushed[f].count(r)) own.push_back(r);
            else if (r == 9 || r == 10) movable = false;
        }
        if (!movable) continue;
        std::stable_sort(own.begin(), own.end(),
                         [&](int a, int b) { return weight[f][a] > weight[f][b]; });
        const char* homes[] = {"%di", "%si"};
        for (int r : own) m.home[r] = nullptr;
        for (size_t k = 0; k < own.size(); ++k) {
            int r = own[k];
            if (k < 2) {
                m.home[r] = homes[k];
            } else if (!fs.recursive[f]) {
                m.slot[r] = ".Lqdx_f" + std::to_string(f) + "_r" + std::to_string(r);
                m.private_slot[r] = true;
            }
        }
        // A register that was at home in DI or SI and is not used here
        // keeps no meaning; any other keeps its default home.
    }
    return fs;
}

// Pass 4b: unneeded slots. The push and pop of a private word keep only a
// stack slot, for the stack offsets of what lies above it. A function may
// do without them when, at each instruction, the stack depth is known, the
// slots on the stack are the last of them pushed in their pairs, and every
// access relative to SP lies below the lowest slot: then each such access
// finds what it found before, SP having moved by the slots' bytes as
// everything pushed after them has. SP is never read as a value.

void unneeded_slots(const Program& p, const FlowGraph& g, Functions& fs) {
    const size_t n = p.items.size();
    const size_t count = fs.name.size();
    fs.no_slots.assign(count, false);
    struct Stack {
        int depth = -1;          // bytes below the entry's SP; -1: not reached
        std::vector<int> slots;  // the depth just after each slot's push
        bool operator==(const Stack&) const = default;
    };
    std::vector<bool> ok(count, true), any(count, false);
    std::vector<Stack> in(n);
    for (size_t i = 0; i < n; ++i)
        if (g.is_entry(p, i)) in[i].depth = 0;
    auto fail = [&](size_t i) {
        if (fs.of[i] >= 0) ok[static_cast<size_t>(fs.of[i])] = false;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (!p.is_code(i) || in[i].depth < 0 || fs.of[i] < 0) continue;
            const size_t f = static_cast<size_t>(fs.of[i]);
            if (!ok[f]) continue;
            Stack st = in[i];
            const Item& it = p.items[i];
            if (it.kind == Item::Code) {
                const Insn& insn = it.insn;
                const RegisterMap& m = fs.maps[f];
                const Form form = insn.op->form;
                const bool slot = (form == Form::Push || form == Form::Pop) &&
                                  insn.ops[0].mode == Mode::Reg && m.private_slot[insn.ops[0].reg];
                for (size_t k = 0; k < insn.ops.size(); ++k) {
                    const Operand& o = insn.ops[k];
                    if (o.reg != 1) continue;
                    const bool sp_step = form == Form::Two && k == 1 && o.mode == Mode::Reg &&
                                         insn.op->shortcut == Shortcut::Step &&
                                         insn.ops[0].mode == Mode::Immediate && is_number(insn.ops[0].expr);
                    if (o.mode == Mode::Reg && !sp_step) fail(i);  // SP as a value
                    if (o.mode == Mode::Indexed || o.mode == Mode::Indirect) {
                        const int offset = o.mode == Mode::Indexed && is_number(o.expr) ? std::stoi(o.expr) : 0;
                        if (o.mode == Mode::Indexed && !is_number(o.expr)) fail(i);
                        const int width = insn.byte ? 1 : 2;
                        if (!st.slots.empty() && offset + width > st.depth - st.slots.back()) fail(i);
                    }
                    if (sp_step) st.depth -= insn.op->step * std::stoi(insn.ops[0].expr);
                }
                if (form == Form::Push) st.depth += 2;
                if (form == Form::Push && slot) {
                    st.slots.push_back(st.depth);
                    any[f] = true;
                }
                if (form == Form::Pop) {
                    const bool on_slot = !st.slots.empty() && st.slots.back() == st.depth;
                    if (on_slot != slot) fail(i);
                    if (on_slot) st.slots.pop_back();
                    st.depth -= 2;
                }
                if (!st.slots.empty() && st.depth < st.slots.back()) fail(i);  // a slot released
                const bool leaves = form == Form::Return || (form == Form::Jump && g.succ[i].empty());
                if (leaves && !st.slots.empty()) fail(i);
            }
            for (size_t s : g.succ[i]) {
                if (g.is_entry(p, s)) continue;
                if (in[s].depth < 0) {
                    in[s] = st;
                    changed = true;
                } else if (!(in[s] == st)) {
                    fail(s);  // two depths meet
                }
            }
        }
    }
    for (size_t f = 0; f < count; ++f) fs.no_slots[f] = ok[f] && any[f];
}

// ---------------------------------------------------------------------------
// Pass 5: flag homes. Where each MSP430 flag lives before each item,
// forward to a fixpoint. What an operation leaves is its table row's; a
// flag that no later instruction reads is Unknown, so the lowering is free
// to use a form that changes it.

enum class Plain { Top, Known, Unknown };  // Z in ZF, N in SF, V in OF

struct State {
    Carry c = Carry::Top;
    Plain z = Plain::Top, n = Plain::Top, v = Plain::Top;
    bool operator==(const State&) const = default;
};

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
    auto plain = [&](unsigned bit) { return (op.known & bit) ? Plain::Known : Plain::Unknown; };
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

// ---------------------------------------------------------------------------
// Pass 6: lowering. Each instruction translated once, from the facts:
// the flags live after it, where each flag lives before it, and its
// function's register map. BP may keep a copy of a base from one
// instruction to the next along straight-line code.

// x86 instructions that leave the flags as they are; the status-word
// helpers of the runtime keep them too.
bool keeps_flags(const std::string& line) {
    static const std::set<std::string> keep = {
        "mov", "movw", "movb", "lea", "xchg", "xchgb", "xchgw", "push", "pushw", "pushf",
        "pop", "popw", "not", "notw", "notb", "cbw", "nop", "jmp", "ret"};
    const std::string m = line.substr(0, line.find_first_of(" \t"));
    if (keep.count(m) || m[0] == 'j') return true;
    if (m != "call") return false;
    const std::string target = trim(line.substr(m.size()));
    for (const char* h : translator::status_word_helpers)
        if (target == h) return true;
    return false;
}

std::string plus(const std::string& expr, int k) {
    if (k == 0) return expr;
    if (is_number(expr)) return std::to_string(std::stol(expr) + k);
    return expr + "+" + std::to_string(k);
}

const std::string scratch = "__qdx_t";  // a word for a byte that has no byte register

struct BpCache {
    std::string source;  // what BP holds a copy of: "sp" or a register; empty if nothing
    int bias = 0;        // for "sp": the bytes pushed beyond the MSP430's stack then
};

struct Emitter {
    std::vector<std::string> lines;
    bool clobbers = false;
    int bias = 0;  // bytes pushed below the MSP430's stack pointer (pushf)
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

class Translator {
public:
    Translator(const Insn& in, const State& state, unsigned live_after, unsigned high_after,
               BpCache bp, const RegisterMap& map, bool no_slots, std::set<std::string>& words)
        : in_(in), op_(*in.op), state_(state), live_(live_after), high_(high_after), bp0_(bp),
          map_(map), no_slots_(no_slots), words_(words) {}

    // Translates into `out`; what BP holds after it is returned.
    BpCache run(std::vector<std::string>& out) {
        Emitter e = attempt(0);
        if (op_.sets == 0 && live_ != 0 && e.clobbers) {
            // The MSP430 instruction leaves the flags, its translation does
            // not, and a flag is still to be read: keep them around it.
            Emitter w = attempt(2);
            out.push_back("\tpushf");
            out.insert(out.end(), w.lines.begin(), w.lines.end());
            out.push_back("\tpopf");
            return w.bp;
        }
        out.insert(out.end(), e.lines.begin(), e.lines.end());
        return e.bp;
    }

private:
    const Insn& in_;
    const Operation& op_;
    State state_;
    unsigned live_;
    unsigned high_;  // the registers whose high byte is read later
    BpCache bp0_;
    const RegisterMap& map_;
    bool no_slots_;  // private words' pushes and pops need no stack slot
    std::set<std::string>& words_;  // the register words used

    [[noreturn]] void no(const std::string& why) const { refuse(in_.line, why, in_.text); }

    const char* home(int r) const { return map_.home[r]; }
    bool in_hw(int r) const { return map_.home[r] != nullptr; }
    // The byte halves of CX, BX and DX, which SI, DI and memory do not have.
    const char* half(int r, bool high) const {
        std::string h = map_.home[r] ? map_.home[r] : "";
        static const char* const halves[][3] = {{"%cx", "%cl", "%ch"}, {"%bx", "%bl", "%bh"},
                                                {"%dx", "%dl", "%dh"}};
        for (const auto& x : halves)
            if (h == x[0]) return x[high ? 2 : 1];
        return nullptr;
    }
    const char* low(int r) const { return half(r, false); }
    const char* high(int r) const { return half(r, true); }
    bool is_base(int r) const {
        std::string h = map_.home[r] ? map_.home[r] : "";
        return h == "%bx" || h == "%si" || h == "%di";
    }
    std::string slot(int r) const {
        words_.insert(map_.slot[r]);
        return map_.slot[r];
    }

    std::string sfx() const { return in_.byte ? "b" : "w"; }
    std::string acc() const { return in_.byte ? "%al" : "%ax"; }

    // BP made to hold `source` (a register's 8086 name, or "sp").
    void load_bp(Emitter& e, const std::string& source, const std::string& from) {
        if (e.bp.source == source && (source != "sp")) return;
        if (source == "sp" && e.bp.source == "sp") return;
        e.emit("mov " + from + ", %bp");
        e.bp.source = source;
        e.bp.bias = e.bias;
    }

    // The memory operand of an indexed, indirect or absolute MSP430 operand.
    X memory(Emitter& e, const Operand& o) {
        if (o.mode == Mode::Absolute) return {X::Mem, o.expr};
        std::string disp = o.mode == Mode::Indexed ? o.expr : "";
        int r = o.reg;
        if (r == 1) {
            load_bp(e, "sp", "%sp");
            return {X::Mem, plus(disp.empty() ? "0" : disp, e.bp.bias) + "(%bp)"};
        }
        if (r == 0 || r == 2 || r == 3) no("this base register is not known");
        if (is_base(r)) return {X::Mem, disp + "(" + home(r) + ")"};
        std::string name = in_hw(r) ? home(r) : slot(r);
        load_bp(e, name, name);
        return {X::Mem, disp + "(%bp)"};
    }

    std::string sr_helper() const {
        if (state_.z != Plain::Known || state_.n != Plain::Known || state_.v != Plain::Known)
            no("the status register is read where its flags are not known");
        switch (state_.c) {
        case Carry::CF: return "__qdx_sr_cf";
        case Carry::NotCF: return "__qdx_sr_notcf";
        case Carry::NotZF: return "__qdx_sr_notzf";
        default: no("the status register is read where the carry is not known");
        }
    }

    Emitter attempt(int bias) {
        Emitter e;
        e.bias = bias;
        e.bp = bp0_;
        switch (op_.form) {
        case Form::Two: two(e); break;
        case Form::Rotate:
        case Form::Swap:
        case Form::Extend: shift(e); break;
        case Form::Push:
        case Form::Pop: stack(e); break;
        case Form::Call: call(e); break;
        case Form::Return: e.emit(op_.x86); break;
        case Form::Jump: e.emit(std::string(op_.x86) + " " + in_.ops[0].expr); break;
        case Form::Table: e.emit(std::string(op_.x86) + " *" + memory(e, in_.ops[0]).text); break;
        case Form::Branch: e.emit(jump() + " " + in_.ops[0].expr); break;
        case Form::SetCarry: e.emit(op_.x86); break;
        case Form::Nop: break;
        }
        return e;
    }

    // A call of a named routine, or through a pointer in a register or in
    // memory.
    void call(Emitter& e) {
        const Operand& o = in_.ops[0];
        if (o.mode == Mode::Immediate) e.emit(std::string(op_.x86) + " " + o.expr);
        else if (o.mode == Mode::Reg && o.reg == 1) no("this call is not known");
        else if (o.mode == Mode::Reg) e.emit(std::string(op_.x86) + " *" + (in_hw(o.reg) ? home(o.reg) : slot(o.reg)));
        else e.emit(std::string(op_.x86) + " *" + memory(e, o).text);
        e.bp.source.clear();
    }

    // Makes the MSP430 carry ready where the 8086 instruction reads it.
    void carry_in(Emitter& e) {
        if (op_.carry_in == Carry::None) return;
        const Carry other = op_.carry_in == Carry::CF ? Carry::NotCF : Carry::CF;
        if (state_.c == other) e.emit("cmc");
        else if (state_.c != op_.carry_in) no(std::string(op_.name) + " where the carry is not known");
    }

    std::string jump() const {
        if (op_.reads == FC) {
            const bool set = op_.jump_if != 0;
            switch (state_.c) {
            case Carry::CF: return set ? "jc" : "jnc";
            case Carry::NotCF: return set ? "jnc" : "jc";
            case Carry::NotZF: return set ? "jnz" : "jz";
            default: no("a jump on a carry that is not known");
            }
        }
        if (((op_.reads & FZ) && state_.z != Plain::Known) ||
            ((op_.reads & FN) && state_.n != Plain::Known) ||
            ((op_.reads & FV) && state_.v != Plain::Known))
            no("a jump on a flag that is not known");
        return op_.x86;
    }

    // rra, rrc, swpb and sxt on a register or memory.
    void shift(Emitter& e) {
        const Operand& d = in_.ops[0];
        if (in_.byte && !op_.bytes) no("this byte form is not known");
        if (d.mode == Mode::Immediate || d.mode == Mode::Label || d.mode == Mode::AutoInc ||
            (d.mode == Mode::Reg && (d.reg < 4)))
            no("this operand is not known here");
        carry_in(e);
        if (op_.form == Form::Rotate) {
            X t = destination(e, d, true);
            e.emit(op_.x86 + sfx() + " " + t.text);
            finish_destination(e, d, true);
            return;
        }
        // swpb and sxt work in AX, or in the register's own halves.
        if (d.mode == Mode::Reg) invalidate(e, d.reg);
        if (op_.form == Form::Swap && d.mode == Mode::Reg && low(d.reg)) {
            e.emit(std::string("xchg ") + high(d.reg) + ", " + low(d.reg));
            return;
        }
        X t = d.mode == Mode::Reg ? X{in_hw(d.reg) ? X::Reg : X::Mem,
                                      in_hw(d.reg) ? home(d.reg) : slot(d.reg)}
                                  : memory(e, d);
        e.emit("mov " + t.text + ", %ax");
        if (op_.form == Form::Swap) {
            e.emit(std::string(op_.x86) + " %ah, %al");
        } else {
            e.emit(op_.x86);
            if (live_ != 0) e.emit("test %ax, %ax");
        }
        e.emit("mov %ax, " + t.text);
    }

    void stack(Emitter& e) {
        const Operand& o = in_.ops[0];
        if (in_.byte) no("a byte push or pop is not known");
        if (op_.form == Form::Pop) {
            if (o.mode != Mode::Reg || o.reg < 4) no("pop only into a register is known");
            if (map_.private_slot[o.reg] && no_slots_) return;
            if (map_.private_slot[o.reg]) e.emit("pop %ax");  // the slot only
            else e.emit("pop " + (in_hw(o.reg) ? std::string(home(o.reg)) : slot(o.reg)));
            invalidate(e, o.reg);
            if (e.bp.source == "sp") e.bp.source.clear();
            return;
        }
        if (o.mode == Mode::Reg) {
            if (o.reg < 4) no("this push is not known");
            if (map_.private_slot[o.reg] && no_slots_) return;
            if (map_.private_slot[o.reg]) e.emit("push %ax");  // the slot only
            else e.emit("push " + (in_hw(o.reg) ? std::string(home(o.reg)) : slot(o.reg)));
        } else if (o.mode == Mode::Immediate) {
            e.emit("mov $" + o.expr + ", %ax");
            e.emit("push %ax");
        } else if (o.mode == Mode::Indexed || o.mode == Mode::Absolute ||
                   o.mode == Mode::Indirect) {
            X m = memory(e, o);
            e.emit("push " + m.text);
        } else {
            no("this push is not known");
        }
        if (e.bp.source == "sp") e.bp.source.clear();
    }

    void invalidate(Emitter& e, int r) {
        std::string name = in_hw(r) ? home(r) : slot(r);
        if (e.bp.source == name) e.bp.source.clear();
    }

    // The destination of a read-modify-write byte or word operation. A byte
    // in SI, DI or memory that has no byte register of its own goes
    // through AL.
    bool via_ax_ = false;
    X destination(Emitter& e, const Operand& d, bool reads) {
        via_ax_ = false;
        if (d.mode == Mode::Reg) {
            int r = d.reg;
            if (r == 1) {
                if (in_.byte) no("a byte operation on SP is not known");
                return {X::Reg, "%sp"};
            }
            if (r < 4) no("this destination register is not known");
            if (!in_hw(r)) return {X::Mem, slot(r)};
            if (!in_.byte) return {X::Reg, home(r)};
            if (low(r)) return {X::Reg, low(r)};
            via_ax_ = true;
            if (reads) e.emit(std::string("mov ") + home(r) + ", %ax");
            return {X::Reg, "%al"};
        }
        if (d.mode == Mode::Indexed || d.mode == Mode::Absolute) return memory(e, d);
        no("this destination is not known");
    }

    // Whether the high byte of a register written by this byte operation is
    // read later, and so must be cleared as the MSP430 clears it.
    bool clears(int r) const { return (high_ & bit(r)) != 0; }

    // After a write of a byte to a register: the MSP430 clears its high byte.
    void finish_destination(Emitter& e, const Operand& d, bool writes) {
        if (!writes || d.mode != Mode::Reg) return;
        int r = d.reg;
        if (via_ax_) {
            if (clears(r)) e.emit("movb $0, %ah");
            e.emit(std::string("mov %ax, ") + home(r));
        } else if (in_.byte && in_hw(r) && clears(r)) {
            e.emit(std::string("movb $0, ") + high(r));
        } else if (in_.byte && !in_hw(r) && clears(r)) {
            e.emit("movb $0, " + slot(r) + "+1");
        }
        invalidate(e, r);
        if (r == 1 && e.bp.source == "sp") e.bp.source.clear();
    }

    void two(Emitter& e) {
        Operand s = in_.ops[0];
        const Operand& d = in_.ops[1];
        const bool writes = op_.dst != Dst::Keep;
        const bool moves = op_.dst == Dst::Write;
        const Shortcut shortcut = op_.shortcut;
        carry_in(e);

        // The source as the status word: rebuilt from the 8086 flags in AX.
        bool src_in_ax = false;
        if (s.mode == Mode::Reg && s.reg == 2) {
            if (in_.byte) no("a byte read of the status register is not known");
            e.emit("call " + sr_helper());
            src_in_ax = true;
        }
        if (s.mode == Mode::Reg && (s.reg == 0 || s.reg == 3)) no("this source register is not known");
        if (s.mode == Mode::Label) no("a symbolic operand is not known");
        // @rN+ into another register or an absolute word; where the carry is
        // read, its register must step without changing the flags.
        if (s.mode == Mode::AutoInc &&
            ((d.mode != Mode::Reg && d.mode != Mode::Absolute) ||
             (d.mode == Mode::Reg && d.reg == s.reg) ||
             (op_.carry_in != Carry::None && !in_hw(s.reg))))
            no("@rN+ is known only as the source for another register or an absolute word");
        if (s.mode == Mode::Reg && s.reg == 1 && e.bias != 0) no("SP read inside kept flags");

        // Shorter forms where the flags they set or leave do not matter.
        const bool num = s.mode == Mode::Immediate && is_number(s.expr);
        const long v = num ? std::stol(s.expr) : 0;
        const bool hw_dst = d.mode == Mode::Reg && d.reg >= 4 && in_hw(d.reg);
        const bool cv_dead = (live_ & (FC | FV)) == 0;
        if (shortcut == Shortcut::Zero && num && v == 0 && hw_dst && live_ == 0) {
            e.emit(std::string("xor ") + home(d.reg) + ", " + home(d.reg));
            invalidate(e, d.reg);
            return;
        }
        if (moves && in_.byte && s.mode == Mode::Immediate && hw_dst && !clears(d.reg) && low(d.reg)) {
            e.emit("movb $((" + s.expr + ")&255), " + low(d.reg));
            invalidate(e, d.reg);
            return;
        }
        if (moves && in_.byte && s.mode == Mode::Immediate && hw_dst) {
            e.emit("movw $((" + s.expr + ")&255), " + home(d.reg));
            invalidate(e, d.reg);
            return;
        }
        if (shortcut == Shortcut::Step && num && (v == 1 || v == -1 || v == 2 || v == -2) &&
            cv_dead && !(d.mode == Mode::Reg && d.reg == 1)) {
            const bool up = (op_.step > 0) == (v > 0);
            const int times = (v == 2 || v == -2) ? 2 : 1;
            if (times == 1 || hw_dst) {
                X t = destination(e, d, true);
                for (int i = 0; i < times; ++i) e.emit((up ? "inc" : "dec") + sfx() + " " + t.text);
                finish_destination(e, d, true);
                return;
            }
        }
        if (shortcut == Shortcut::Test && num && v == 0 && d.mode == Mode::Reg && d.reg >= 4) {
            X t = destination(e, d, true);
            if (t.kind == X::Reg) e.emit("test" + sfx() + " " + t.text + ", " + t.text);
            else e.emit("cmp" + sfx() + " $0, " + t.text);
            return;
        }
        if (shortcut == Shortcut::Invert && num && v == -1 && live_ == 0) {
            X t = destination(e, d, true);
            e.emit("not" + sfx() + " " + t.text);
            finish_destination(e, d, true);
            return;
        }

        // A word in memory added to itself: one shift, which sets CF, ZF,
        // SF and OF as the add does (after a shift by one, OF is the sign
        // having changed, which is the add's overflow).
        if (shortcut == Shortcut::Step && op_.step > 0 && !in_.byte && s.mode == Mode::Reg &&
            d.mode == Mode::Reg && s.reg == d.reg && d.reg >= 4 && !in_hw(d.reg)) {
            X t = destination(e, d, true);
            e.emit("shlw " + t.text);
            finish_destination(e, d, true);
            return;
        }

        // The source, except what goes through AX.
        X src{X::Imm, ""};
        std::string post;  // an autoincrement done after the operation
        if (src_in_ax) {
            src = {X::Reg, "%ax"};
        } else if (s.mode == Mode::Immediate) {
            src = {X::Imm, "$" + s.expr};
        } else if (s.mode == Mode::AutoInc) {
            const int step = in_.byte ? 1 : 2;
            const int r = s.reg;
            if (is_base(r)) {
                src = {X::Mem, std::string("(") + home(r) + ")"};
                post = "lea " + std::to_string(step) + "(" + home(r) + "), " + home(r);
            } else if (r == 1) {
                no("@r1+ as a source is known only as a return");
            } else {
                std::string name = in_hw(r) ? home(r) : slot(r);
                load_bp(e, name, name);
                if (in_hw(r)) e.emit("lea " + std::to_string(step) + "(%bp), " + name);
                else e.emit("add" + std::string("w $") + std::to_string(step) + ", " + name);
                e.bp.source = "";  // BP still holds the old address, which is what is read
                src = {X::Mem, "(%bp)"};
            }
        }

        // A source in memory for a destination in memory goes through AX,
        // read before the destination may need BP.
        const bool dst_in_memory = d.mode == Mode::Indexed || d.mode == Mode::Absolute ||
                                   (d.mode == Mode::Reg && d.reg >= 4 && !in_hw(d.reg));
        if (dst_in_memory && (s.mode == Mode::Indexed || s.mode == Mode::Absolute ||
                              s.mode == Mode::Indirect)) {
            X m = memory(e, s);
            e.emit("mov" + sfx() + " " + m.text + ", " + acc());
            src = {X::Reg, acc()};
            src_in_ax = true;
        }

        // The destination.
        X dst = destination(e, d, !moves);
        if (src_in_ax && via_ax_) no("no register is left for this operation");

        // The other sources.
        if (!src_in_ax && s.mode == Mode::Reg && s.reg != 2) {
            int r = s.reg;
            if (r == 1) {
                src = {X::Reg, "%sp"};
            } else if (r == 2) {
            } else if (!in_hw(r)) {
                src = {X::Mem, slot(r)};
            } else if (!in_.byte) {
                src = {X::Reg, home(r)};
            } else if (low(r)) {
                src = {X::Reg, low(r)};
            } else if (!via_ax_) {
                // A byte of SI or DI, through AL while the destination
                // does not need it.
                e.emit(std::string("mov ") + home(r) + ", %ax");
                src = {X::Reg, "%al"};
            } else if (moves) {
                // A byte of SI or DI moved into SI or DI: the destination's
                // old value is not read, so AL takes the byte where the
                // result is put together.
                e.emit(std::string("mov ") + home(r) + ", %ax");
                src = {X::Reg, "%al"};
            } else {
                e.emit(std::string("mov ") + home(r) + ", " + scratch);
                src = {X::Mem, scratch};
            }
        } else if (!src_in_ax && (s.mode == Mode::Indexed || s.mode == Mode::Absolute ||
                                  s.mode == Mode::Indirect)) {
            src = memory(e, s);
        }
        if (src.kind == X::Mem && dst.kind == X::Mem) {
            if (via_ax_) no("no register is left for this operation");
            e.emit("mov" + sfx() + " " + src.text + ", " + acc());
            src = {X::Reg, acc()};
        }
        if (dst.kind == X::Reg && dst.text == "%sp" &&
            !(shortcut == Shortcut::Step && src.kind == X::Imm))
            no("only adding to or subtracting from SP is known");

        const std::string x86 = op_.x86;
        if (shortcut == Shortcut::InvertSource) {
            // dst &= ~src
            if (src.kind == X::Imm) {
                src.text = "$~(" + src.text.substr(1) + ")";
            } else if (src.text == acc()) {
                e.emit("not" + sfx() + " " + acc());
            } else if (!via_ax_) {
                e.emit("mov" + sfx() + " " + src.text + ", " + acc());
                e.emit("not" + sfx() + " " + acc());
                src = {X::Reg, acc()};
            } else if (src.kind == X::Reg) {
                e.emit("mov" + sfx() + " " + src.text + ", " + scratch);
                e.emit("not" + sfx() + " " + scratch);
                src = {X::Mem, scratch};
            } else {
                no("no register is left for this operation");
            }
        }
        if (moves && in_.byte && d.mode == Mode::Reg && !in_hw(d.reg) && d.reg >= 4) {
            // A byte into a register in memory: the whole word, high byte 0.
            if (src.kind == X::Imm) {
                if (clears(d.reg)) e.emit("movw $((" + s.expr + ")&255), " + dst.text);
                else e.emit("movb $((" + s.expr + ")&255), " + dst.text);
            } else if (!clears(d.reg) && src.kind == X::Reg) {
                e.emit("movb " + src.text + ", " + dst.text);
            } else {
                if (src.text != "%al") e.emit("movb " + src.text + ", %al");
                if (clears(d.reg)) {
                    e.emit("movb $0, %ah");
                    e.emit("mov %ax, " + dst.text);
                } else {
                    e.emit("movb %al, " + dst.text);
                }
            }
            invalidate(e, d.reg);
            if (!post.empty()) e.emit(post);
            return;
        }
        // A register moved to itself is no instruction.
        if (!(moves && src.kind == X::Reg && src.text == dst.text))
            e.emit(x86 + sfx() + " " + src.text + ", " + dst.text);
        finish_destination(e, d, writes);
        if (!post.empty()) {
            e.emit(post);
            invalidate(e, s.reg);
        }
        if (d.mode == Mode::Reg && d.reg == 1 && e.bp.source == "sp") e.bp.source.clear();
    }
};


struct Lowered {
    std::vector<std::vector<std::string>> code;  // each item's 8086 lines
    std::set<std::string> words;                 // the register words used
};

Lowered lower(const Program& p, const FlowGraph& g, const std::vector<unsigned>& live_out,
              const std::vector<unsigned>& high_out, const std::vector<State>& homes,
              const Functions& fs) {
    const size_t n = p.items.size();
    Lowered l;
    l.code.resize(n);
    BpCache bp;
    size_t previous = n;  // the code item before this one
    for (size_t i = 0; i < n; ++i) {
        if (!p.is_code(i)) continue;
        // BP's copy holds only where this item is reached from the one
        // before it alone.
        if (!(g.pred[i].size() == 1 && g.pred[i][0] == previous)) bp = {};
        previous = i;
        const Item& it = p.items[i];
        if (it.kind != Item::Code) continue;
        const bool no_slots = fs.of[i] >= 0 && fs.no_slots[static_cast<size_t>(fs.of[i])];
        bp = Translator(it.insn, homes[i], live_out[i], high_out[i], bp, fs.map_of(i), no_slots,
                        l.words)
                 .run(l.code[i]);
    }
    return l;
}

// ---------------------------------------------------------------------------
// Pass 7: emission. The program, then every register word it uses: those
// of the calling convention always, which the runtime and other units may
// read, and any other one the code names.

void emit(const Program& p, const Lowered& l, std::ostream& out) {
    out << "# Translated from the MSP430 assembly " << input_name << ".\n";
    out << "\t.code16\n\t.arch i8086\n";
    for (size_t i = 0; i < p.items.size(); ++i) {
        const Item& it = p.items[i];
        if (it.kind == Item::Directive) out << "\t" << it.text << "\n";
        else if (it.kind == Item::Label) out << it.text << ":\n";
        else
            for (const std::string& line : l.code[i]) out << line << "\n";
    }
    out << "\n# The MSP430 registers that live in memory, and a byte of scratch.\n";
    out << "\t.bss\n\t.p2align 1\n";
    const RegisterMap shared;
    std::set<std::string> defined;
    for (int r : translator::memory_registers) {
        out << "\t.globl " << shared.slot[r] << "\n" << shared.slot[r] << ":\t.skip 2\n";
        defined.insert(shared.slot[r]);
    }
    for (const std::string& w : l.words)
        if (defined.insert(w).second) out << w << ":\t.skip 2\n";
    out << scratch << ":\t.skip 2\n";
}

// What the analysis found, for the tests: each function's registers, then
// each instruction: its line | its text | the flags live after it | where
// each flag lives before it.
std::string flags_text(unsigned f) {
    std::string s;
    for (auto [bit, name] : {std::pair{FC, 'C'}, {FZ, 'Z'}, {FN, 'N'}, {FV, 'V'}})
        if (f & bit) s += name;
    return s.empty() ? "-" : s;
}

std::string state_text(const State& s) {
    static const char* const carry[] = {"top", "CF", "!CF", "!ZF", "?", "none"};
    std::string t = std::string("C=") + carry[static_cast<int>(s.c)];
    for (auto [p, name] : {std::pair{s.z, 'Z'}, {s.n, 'N'}, {s.v, 'V'}})
        if (p == Plain::Known) t += std::string(" ") + name;
    return t;
}

void write_facts(const Program& p, const std::vector<unsigned>& live_out,
                 const std::vector<State>& homes, const Functions& fs, std::ostream& out) {
    const RegisterMap shared;
    for (size_t f = 0; f < fs.name.size(); ++f) {
        out << "function " << fs.name[f] << (fs.recursive[f] ? " recursive" : "")
            << (fs.no_slots[f] ? " no-slots" : "");
        const RegisterMap& m = fs.maps[f];
        for (int r = 4; r <= 10; ++r) {
            const std::string h = m.home[r] ? m.home[r] : m.slot[r];
            const std::string d = shared.home[r] ? shared.home[r] : shared.slot[r];
            if (h != d) out << " r" << r << "=" << (m.private_slot[r] ? "private" : h);
        }
        out << "\n";
    }
    for (size_t i = 0; i < p.items.size(); ++i) {
        const Item& it = p.items[i];
        if (it.kind != Item::Code) continue;
        out << it.line << " | " << it.insn.text << " | " << flags_text(live_out[i]) << " | "
            << state_text(homes[i]) << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool facts = argc == 4 && std::string(argv[1]) == "--facts";
    if (argc != 3 && !facts) {
        std::cerr << "usage: msp430_to_8086 [--facts] INPUT.s OUTPUT\n";
        return 2;
    }
    const char* input = argv[argc - 2];
    const char* output = argv[argc - 1];
    input_name = input;
    std::ifstream in(input);
    if (!in) {
        std::cerr << "msp430_to_8086: cannot read " << input << "\n";
        return 2;
    }
    const Program program = parse(in);
    const FlowGraph graph = flow_graph(program);
    const std::vector<unsigned> live_out = flag_liveness(program, graph);
    const std::vector<unsigned> high_out = high_byte_liveness(program, graph);
    Functions functions = functions_and_homes(program, graph);
    unneeded_slots(program, graph, functions);
    const std::vector<State> homes = flag_homes(program, graph, live_out);
    std::ostringstream text;
    if (facts) {
        write_facts(program, live_out, homes, functions, text);
    } else {
        const Lowered lowered = lower(program, graph, live_out, high_out, homes, functions);
        emit(program, lowered, text);
    }
    std::ofstream out(output);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "msp430_to_8086: cannot write " << output << "\n";
        std::remove(output);
        return 2;
    }
    return 0;
}
