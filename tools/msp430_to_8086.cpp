// msp430_to_8086: turns the assembly that clang's MSP430 back end writes
// (llc -march=msp430) into 8086 assembly for GNU as, under `.code16` and
// `.arch i8086`, so that the assembler itself refuses any later instruction.
//
//     msp430_to_8086 INPUT.s OUTPUT.s
//
// Both targets have 16-bit registers and pointers, so the MSP430's data
// model is the 8086 tiny model's. The translator knows a fixed set of
// instruction forms, operands and directives; anything else stops it with
// the file, the line and the form, and no output is written: a newer
// compiler can never produce a wrong program in silence.
//
// Registers. r1 is SP. r9, r10, r12, r13 and r14 live in DI, SI, CX, BX and
// DX; r4 to r8, r11 and r15 are words in memory (__qdx_r4 ...). AX is
// scratch within one translated instruction, and BP the base for an
// operand whose register cannot address memory on the 8086 (only BX, SI,
// DI and BP can, and SP cannot at all). The runtime (platform/dos/
// runtime.S) relies on this mapping.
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
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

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
    return std::regex_match(text, symbol_re);
}

// ---------------------------------------------------------------------------
// Instructions, with the MSP430's emulated mnemonics turned into the core
// instructions they stand for.

struct Insn {
    std::string op;  // mov add addc sub subc cmp and bit bis bic xor rra rrc swpb sxt
                     // push pop call ret jmp j<cc> clrc setc
    bool byte = false;
    std::vector<Operand> ops;  // source then destination, or the one operand
    int line = 0;
    std::string text;
};

const std::set<std::string> two_operand = {"mov", "add", "addc", "sub", "subc", "cmp",
                                           "and", "bit", "bis",  "bic", "xor"};
const std::set<std::string> one_operand = {"rra", "rrc", "swpb", "sxt", "push", "pop", "call"};
const std::map<std::string, std::string> jumps = {
    {"jmp", "jmp"}, {"jeq", "jeq"}, {"jz", "jeq"}, {"jne", "jne"}, {"jnz", "jne"},
    {"jhs", "jhs"}, {"jc", "jhs"},  {"jlo", "jlo"}, {"jnc", "jlo"}, {"jn", "jn"},
    {"jge", "jge"}, {"jl", "jl"}};

Operand immediate(const std::string& e) {
    Operand o;
    o.mode = Mode::Immediate;
    o.expr = e;
    return o;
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
    // The emulated instructions.
    static const std::map<std::string, std::pair<std::string, std::string>> with_constant = {
        {"clr", {"mov", "0"}},  {"tst", {"cmp", "0"}},   {"inc", {"add", "1"}},
        {"incd", {"add", "2"}}, {"dec", {"sub", "1"}},   {"decd", {"sub", "2"}},
        {"inv", {"xor", "-1"}}, {"adc", {"addc", "0"}},  {"sbc", {"subc", "0"}}};
    if (auto e = with_constant.find(mnemonic); e != with_constant.end()) {
        want(1);
        in.op = e->second.first;
        in.ops = {immediate(e->second.second), ops[0]};
    } else if (mnemonic == "rla" || mnemonic == "rlc") {
        want(1);
        in.op = mnemonic == "rla" ? "add" : "addc";
        in.ops = {ops[0], ops[0]};
    } else if (mnemonic == "ret" || mnemonic == "clrc" || mnemonic == "setc" ||
               mnemonic == "nop") {
        want(0);
        in.op = mnemonic;
    } else if (mnemonic == "br") {
        want(1);
        if (ops[0].mode != Mode::Immediate || !std::regex_match(ops[0].expr, symbol_re))
            refuse(line, "only a branch to a label is known", text);
        in.op = "jmp";
        in.ops = {ops[0]};
        in.ops[0].mode = Mode::Label;
    } else if (auto j = jumps.find(mnemonic); j != jumps.end()) {
        want(1);
        if (ops[0].mode != Mode::Label) refuse(line, "a jump needs a label", text);
        in.op = j->second;
        in.ops = ops;
    } else if (two_operand.count(mnemonic)) {
        want(2);
        in.op = mnemonic;
        in.ops = ops;
        // Writes to the program counter: a return or a jump.
        if (ops[1].mode == Mode::Reg && ops[1].reg == 0) {
            if (mnemonic == "mov" && !in.byte && ops[0].mode == Mode::AutoInc &&
                ops[0].reg == 1) {
                in.op = "ret";
                in.ops.clear();
            } else if (mnemonic == "mov" && !in.byte && ops[0].mode == Mode::Immediate &&
                       std::regex_match(ops[0].expr, symbol_re)) {
                in.op = "jmp";
                in.ops = {ops[0]};
                in.ops[0].mode = Mode::Label;
            } else {
                refuse(line, "this write to the program counter is not known", text);
            }
        } else if (ops[1].mode == Mode::Reg && ops[1].reg == 2) {
            // The status register as destination: only the carry's own
            // instructions are known.
            if (!in.byte && ops[0].mode == Mode::Immediate && ops[0].expr == "1" &&
                (mnemonic == "bic" || mnemonic == "bis")) {
                in.op = mnemonic == "bic" ? "clrc" : "setc";
                in.ops.clear();
            } else {
                refuse(line, "this write to the status register is not known", text);
            }
        }
    } else if (one_operand.count(mnemonic)) {
        want(1);
        in.op = mnemonic;
        in.ops = ops;
    } else {
        refuse(line, "instruction not known", text);
    }
    return in;
}

// ---------------------------------------------------------------------------
// The flags

enum FlagBit : unsigned { FC = 1, FZ = 2, FN = 4, FV = 8, FALL = 15 };

// Where each MSP430 flag lives in the 8086 flags. Top: no path has reached
// this point yet.
enum class Carry { Top, CF, NotCF, NotZF, Unknown };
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

bool reads_sr(const Insn& in) {
    for (const Operand& o : in.ops)
        if (o.mode == Mode::Reg && o.reg == 2) return true;
    return false;
}

unsigned jump_uses(const std::string& op) {
    if (op == "jeq" || op == "jne") return FZ;
    if (op == "jhs" || op == "jlo") return FC;
    if (op == "jn") return FN;
    if (op == "jge" || op == "jl") return FN | FV;
    return 0;
}

unsigned uses(const Insn& in) {
    unsigned u = jump_uses(in.op);
    if (in.op == "addc" || in.op == "subc" || in.op == "rrc") u |= FC;
    if (reads_sr(in)) u |= FALL;
    return u;
}

bool sets_all(const std::string& op) {
    static const std::set<std::string> s = {"add", "addc", "sub", "subc", "cmp",  "and",
                                            "bit", "xor",  "rra", "rrc",  "sxt", "call"};
    return s.count(op) != 0;
}

unsigned defs(const Insn& in) {
    if (sets_all(in.op)) return FALL;
    if (in.op == "clrc" || in.op == "setc") return FC;
    return 0;
}

// ---------------------------------------------------------------------------
// The register mapping

// Where each MSP430 register lives: an 8086 register, or a word in memory.
// The caller-saved registers live in one place for the whole program. A
// function's callee-saved registers (r4 to r10) may be placed as suits it:
// every one it changes it saves and restores itself, so which 8086 home
// each one has inside it is its own affair. And since the whole program is
// translated at once, a function that no call path leads back to keeps r4
// to r8 in words of its own, which no other function touches: saving them
// is then no longer needed, and only the stack slot is kept.
struct RegMap {
    const char* home[16] = {nullptr, "%sp", nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, "%di", "%si",  nullptr,
                            "%cx",   "%bx", "%dx",   nullptr};
    std::string slot_name[16];
    bool private_slot[16] = {};
    RegMap() {
        for (int r = 0; r < 16; ++r) slot_name[r] = "__qdx_r" + std::to_string(r);
    }
};
const RegMap default_map;
const RegMap* M = &default_map;  // the map of the function being translated

const char* home(int r) { return M->home[r]; }
bool in_hw(int r) { return M->home[r] != nullptr; }
// The byte halves of CX, BX and DX, which SI, DI and memory do not have.
const char* half(int r, bool high) {
    std::string h = M->home[r] ? M->home[r] : "";
    static const char* const halves[][3] = {{"%cx", "%cl", "%ch"}, {"%bx", "%bl", "%bh"},
                                            {"%dx", "%dl", "%dh"}};
    for (const auto& x : halves)
        if (h == x[0]) return x[high ? 2 : 1];
    return nullptr;
}
const char* low(int r) { return half(r, false); }
const char* high(int r) { return half(r, true); }
bool is_base(int r) {
    std::string h = M->home[r] ? M->home[r] : "";
    return h == "%bx" || h == "%si" || h == "%di";
}
std::string slot(int r) { return M->slot_name[r]; }
const int memory_regs[] = {4, 5, 6, 7, 8, 11, 15};
const std::string scratch = "__qdx_t";  // a word for a byte that has no byte register

std::string plus(const std::string& expr, int k) {
    if (k == 0) return expr;
    if (is_number(expr)) return std::to_string(std::stol(expr) + k);
    return expr + "+" + std::to_string(k);
}

// x86 instructions that leave the flags as they are.
bool keeps_flags(const std::string& line) {
    std::string m = line.substr(0, line.find_first_of(" \t"));
    static const std::set<std::string> keep = {
        "mov", "movw", "movb", "lea", "xchg", "xchgb", "xchgw", "push", "pushw", "pushf",
        "pop", "popw", "not", "notw", "notb", "cbw", "nop", "jmp", "ret"};
    if (keep.count(m) || m[0] == 'j') return true;
    // The status-word helpers keep the flags.
    return m == "call" && line.find("__qdx_sr_") != std::string::npos;
}

// ---------------------------------------------------------------------------
// Code generation for one instruction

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

// What the translation of one instruction cannot prove; reported once the
// flow of the flags has settled.
struct Refusal {
    int line;
    std::string why, text;
};

struct X {  // an 8086 operand
    enum Kind { Reg, Mem, Imm } kind;
    std::string text;
};

class Translator {
public:
    explicit Translator(const Insn& in, const State& state, unsigned live_after, BpCache bp)
        : in_(in), state_(state), live_(live_after), bp0_(bp) {}

    // Translates into `out`; the state of the flags after it is returned.
    State run(std::vector<std::string>& out, BpCache& bp_after) {
        State after = state_;
        Emitter e = attempt(0, after);
        bool keeps = defs(in_) == 0 && in_.op != "call";
        if (keeps && live_ != 0 && e.clobbers) {
            // The MSP430 instruction leaves the flags, its translation does
            // not, and a flag is still to be read: keep them around it.
            after = state_;
            Emitter w = attempt(2, after);
            out.push_back("\tpushf");
            out.insert(out.end(), w.lines.begin(), w.lines.end());
            out.push_back("\tpopf");
            bp_after = w.bp;
            return after;
        }
        if (keeps && e.clobbers) after = unknown_state;
        out.insert(out.end(), e.lines.begin(), e.lines.end());
        bp_after = e.bp;
        return after;
    }

private:
    const Insn& in_;
    State state_;
    unsigned live_;
    BpCache bp0_;

    [[noreturn]] void no(const std::string& why) const { throw Refusal{in_.line, why, in_.text}; }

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

    Emitter attempt(int bias, State& after) {
        Emitter e;
        e.bias = bias;
        e.bp = bp0_;
        const std::string& op = in_.op;
        if (two_operand.count(op)) {
            two(e, after);
        } else if (op == "rra" || op == "rrc" || op == "swpb" || op == "sxt") {
            shift(e, after);
        } else if (op == "push" || op == "pop") {
            stack(e);
        } else if (op == "call") {
            const Operand& o = in_.ops[0];
            if (o.mode != Mode::Immediate || !std::regex_match(o.expr, symbol_re))
                no("only a call of a named routine is known");
            e.emit("call " + o.expr);
            after = unknown_state;
            e.bp.source.clear();
        } else if (op == "ret") {
            e.emit("ret");
        } else if (op == "jmp") {
            e.emit("jmp " + in_.ops[0].expr);
        } else if (op[0] == 'j') {
            e.emit(jump(op) + " " + in_.ops[0].expr);
        } else if (op == "clrc" || op == "setc") {
            e.emit(op == "clrc" ? "clc" : "stc");
            after.c = Carry::CF;
        } else if (op == "nop") {
        } else {
            no("instruction not known");
        }
        return e;
    }

    std::string jump(const std::string& op) const {
        auto carry = [&](bool set) -> std::string {
            switch (state_.c) {
            case Carry::CF: return set ? "jc" : "jnc";
            case Carry::NotCF: return set ? "jnc" : "jc";
            case Carry::NotZF: return set ? "jnz" : "jz";
            default: no("a jump on a carry that is not known");
            }
        };
        auto need = [&](Plain p) {
            if (p != Plain::Known) no("a jump on a flag that is not known");
        };
        if (op == "jeq" || op == "jne") {
            need(state_.z);
            return op == "jeq" ? "je" : "jne";
        }
        if (op == "jhs") return carry(true);
        if (op == "jlo") return carry(false);
        if (op == "jn") {
            need(state_.n);
            return "js";
        }
        need(state_.n);
        need(state_.v);
        return op == "jge" ? "jge" : "jl";
    }

    // rra, rrc, swpb and sxt on a register or memory.
    void shift(Emitter& e, State& after) {
        const std::string& op = in_.op;
        const Operand& d = in_.ops[0];
        if (in_.byte && op != "rra" && op != "rrc") no("this byte form is not known");
        if (d.mode == Mode::Immediate || d.mode == Mode::Label || d.mode == Mode::AutoInc ||
            (d.mode == Mode::Reg && (d.reg < 4)))
            no("this operand is not known here");
        if (op == "rrc") {
            if (state_.c == Carry::NotCF) e.emit("cmc");
            else if (state_.c != Carry::CF) no("rrc where the carry is not known");
        }
        std::string x86 = op == "rra" ? "sar" : "rcr";
        if (op == "rra" || op == "rrc") {
            X t = destination(e, d, true);
            e.emit(x86 + sfx() + " " + t.text);
            finish_destination(e, d, true);
            after = op == "rra" ? State{Carry::CF, Plain::Known, Plain::Known, Plain::Known}
                                : State{Carry::CF, Plain::Unknown, Plain::Unknown, Plain::Unknown};
            return;
        }
        // swpb and sxt work in AX, or in the register's own halves.
        if (d.mode == Mode::Reg) invalidate(e, d.reg);
        if (op == "swpb" && d.mode == Mode::Reg && low(d.reg)) {
            e.emit(std::string("xchg ") + high(d.reg) + ", " + low(d.reg));
            return;
        }
        X t = d.mode == Mode::Reg ? X{in_hw(d.reg) ? X::Reg : X::Mem,
                                      in_hw(d.reg) ? home(d.reg) : slot(d.reg)}
                                  : memory(e, d);
        e.emit("mov " + t.text + ", %ax");
        if (op == "swpb") {
            e.emit("xchg %ah, %al");
        } else {
            e.emit("cbw");
            if (live_ != 0) {
                e.emit("test %ax, %ax");
                after = {Carry::NotZF, Plain::Known, Plain::Known, Plain::Known};
            } else {
                after = unknown_state;
            }
        }
        e.emit("mov %ax, " + t.text);
    }

    void stack(Emitter& e) {
        const Operand& o = in_.ops[0];
        if (in_.byte) no("a byte push or pop is not known");
        if (in_.op == "pop") {
            if (o.mode != Mode::Reg || o.reg < 4) no("pop only into a register is known");
            if (M->private_slot[o.reg]) e.emit("pop %ax");  // the slot only
            else e.emit("pop " + (in_hw(o.reg) ? std::string(home(o.reg)) : slot(o.reg)));
            invalidate(e, o.reg);
            if (e.bp.source == "sp") e.bp.source.clear();
            return;
        }
        if (o.mode == Mode::Reg) {
            if (o.reg < 4) no("this push is not known");
            if (M->private_slot[o.reg]) e.emit("push %ax");  // the slot only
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

    // After a write of a byte to a register: the MSP430 clears its high byte.
    void finish_destination(Emitter& e, const Operand& d, bool writes) {
        if (!writes || d.mode != Mode::Reg) return;
        int r = d.reg;
        if (via_ax_) {
            e.emit("movb $0, %ah");
            e.emit(std::string("mov %ax, ") + home(r));
        } else if (in_.byte && in_hw(r)) {
            e.emit(std::string("movb $0, ") + high(r));
        } else if (in_.byte) {
            e.emit("movb $0, " + slot(r) + "+1");
        }
        invalidate(e, r);
        if (r == 1 && e.bp.source == "sp") e.bp.source.clear();
    }

    void two(Emitter& e, State& after) {
        const std::string& op = in_.op;
        Operand s = in_.ops[0];
        const Operand& d = in_.ops[1];
        const bool writes = op != "cmp" && op != "bit";
        const bool reads_dst = op != "mov";
        const bool flags = defs(in_) != 0;

        if (op == "addc") {
            if (state_.c == Carry::NotCF) e.emit("cmc");
            else if (state_.c != Carry::CF) no("addc where the carry is not known");
        } else if (op == "subc") {
            if (state_.c == Carry::CF) e.emit("cmc");
            else if (state_.c != Carry::NotCF) no("subc where the carry is not known");
        }

        // Flags after the translation, when it is the plain one.
        if (flags) {
            if (op == "add" || op == "addc") after = {Carry::CF, Plain::Known, Plain::Known, Plain::Known};
            else if (op == "sub" || op == "subc" || op == "cmp")
                after = {Carry::NotCF, Plain::Known, Plain::Known, Plain::Known};
            else if (op == "and" || op == "bit")
                after = {Carry::NotZF, Plain::Known, Plain::Known, Plain::Known};
            else if (op == "xor") after = {Carry::NotZF, Plain::Known, Plain::Known, Plain::Unknown};
        }

        // The source as the status word: rebuilt from the 8086 flags in AX.
        bool src_in_ax = false;
        if (s.mode == Mode::Reg && s.reg == 2) {
            if (in_.byte) no("a byte read of the status register is not known");
            e.emit("call " + sr_helper());
            src_in_ax = true;
        }
        if (s.mode == Mode::Reg && (s.reg == 0 || s.reg == 3)) no("this source register is not known");
        if (s.mode == Mode::Label) no("a symbolic operand is not known");
        if (s.mode == Mode::AutoInc && (op != "mov" || d.mode != Mode::Reg || d.reg == s.reg))
            no("@rN+ is known only as the source of a mov into another register");
        if (s.mode == Mode::Reg && s.reg == 1 && e.bias != 0) no("SP read inside kept flags");

        // Shorter forms where the flags they set or leave do not matter.
        const bool num = s.mode == Mode::Immediate && is_number(s.expr);
        const long v = num ? std::stol(s.expr) : 0;
        const bool hw_dst = d.mode == Mode::Reg && d.reg >= 4 && in_hw(d.reg);
        const bool cv_dead = (live_ & (FC | FV)) == 0;
        if (op == "mov" && num && v == 0 && hw_dst && live_ == 0) {
            e.emit(std::string("xor ") + home(d.reg) + ", " + home(d.reg));
            invalidate(e, d.reg);
            return;
        }
        if (op == "mov" && in_.byte && s.mode == Mode::Immediate && hw_dst) {
            e.emit("movw $((" + s.expr + ")&255), " + home(d.reg));
            invalidate(e, d.reg);
            return;
        }
        if ((op == "add" || op == "sub") && num && (v == 1 || v == -1 || v == 2 || v == -2) &&
            cv_dead && !(d.mode == Mode::Reg && d.reg == 1)) {
            const bool up = (op == "add") == (v > 0);
            const int times = (v == 2 || v == -2) ? 2 : 1;
            if (times == 1 || hw_dst) {
                X t = destination(e, d, true);
                for (int i = 0; i < times; ++i) e.emit((up ? "inc" : "dec") + sfx() + " " + t.text);
                finish_destination(e, d, true);
                after = {Carry::Unknown, Plain::Known, Plain::Known, Plain::Known};
                return;
            }
        }
        if (op == "cmp" && num && v == 0 && d.mode == Mode::Reg && d.reg >= 4) {
            X t = destination(e, d, true);
            if (t.kind == X::Reg) e.emit("test" + sfx() + " " + t.text + ", " + t.text);
            else e.emit("cmp" + sfx() + " $0, " + t.text);
            return;
        }
        if (op == "xor" && num && v == -1 && live_ == 0) {
            X t = destination(e, d, true);
            e.emit("not" + sfx() + " " + t.text);
            finish_destination(e, d, true);
            after = unknown_state;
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
        X dst = destination(e, d, reads_dst);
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
            !((op == "add" || op == "sub") && src.kind == X::Imm))
            no("only adding to or subtracting from SP is known");

        std::string x86;
        if (op == "mov") x86 = "mov";
        else if (op == "add") x86 = "add";
        else if (op == "addc") x86 = "adc";
        else if (op == "sub") x86 = "sub";
        else if (op == "subc") x86 = "sbb";
        else if (op == "cmp") x86 = "cmp";
        else if (op == "and" || op == "bic") x86 = "and";
        else if (op == "bit") x86 = "test";
        else if (op == "bis") x86 = "or";
        else if (op == "xor") x86 = "xor";

        if (op == "bic") {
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
        if (op == "mov" && in_.byte && d.mode == Mode::Reg && !in_hw(d.reg) && d.reg >= 4) {
            // A byte into a register in memory: the whole word, high byte 0.
            if (src.kind == X::Imm) {
                e.emit("movw $((" + s.expr + ")&255), " + dst.text);
            } else {
                if (src.text != "%al") e.emit("movb " + src.text + ", %al");
                e.emit("movb $0, %ah");
                e.emit("mov %ax, " + dst.text);
            }
            invalidate(e, d.reg);
            if (!post.empty()) e.emit(post);
            return;
        }
        e.emit(x86 + sfx() + " " + src.text + ", " + dst.text);
        finish_destination(e, d, writes);
        if (!post.empty()) {
            e.emit(post);
            invalidate(e, s.reg);
        }
        if (d.mode == Mode::Reg && d.reg == 1 && e.bp.source == "sp") e.bp.source.clear();
    }
};

// ---------------------------------------------------------------------------
// The file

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
};

Program read_program(std::istream& in) {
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

void write_program(const Program& p, std::ostream& out) {
    // The code, as one stream over the text sections, for the flow of the
    // flags. A function's entry is reached from its callers: no flag is
    // known there and none may be read before it is set.
    const size_t n = p.items.size();
    std::map<std::string, size_t> label_at;
    for (size_t i = 0; i < n; ++i)
        if (p.items[i].kind == Item::Label && p.items[i].text_section) label_at[p.items[i].text] = i;
    std::set<std::string> entries = p.functions;
    for (const Item& it : p.items)
        if (it.kind == Item::Code && it.insn.op == "call") entries.insert(it.insn.ops[0].expr);
    for (const Item& it : p.items)
        if (it.kind == Item::Directive && it.text.rfind(".globl", 0) == 0)
            entries.insert(trim(it.text.substr(6)));

    // Successors of each item in the code stream.
    std::vector<std::vector<size_t>> succ(n);
    auto next_code = [&](size_t i) {
        for (size_t j = i + 1; j < n; ++j)
            if (p.items[j].text_section && p.items[j].kind != Item::Directive) return j;
        return n;
    };
    for (size_t i = 0; i < n; ++i) {
        const Item& it = p.items[i];
        if (!it.text_section || it.kind == Item::Directive) continue;
        size_t nx = next_code(i);
        if (it.kind == Item::Label) {
            if (nx < n) succ[i].push_back(nx);
            continue;
        }
        const std::string& op = it.insn.op;
        if (op == "ret") continue;
        if (op == "jmp") {
            const std::string& target = it.insn.ops[0].expr;
            auto t = label_at.find(target);
            // A jump to a routine is a tail call: no flag goes with it. A
            // local label must be one of this file's code.
            if (t == label_at.end() && target.rfind(".L", 0) == 0)
                refuse(it.line, "a jump to a label that is not in the code", it.insn.text);
            if (t != label_at.end() && !entries.count(target)) succ[i].push_back(t->second);
            continue;
        }
        if (op[0] == 'j') {
            auto t = label_at.find(it.insn.ops[0].expr);
            if (t == label_at.end()) refuse(it.line, "a conditional jump out of the code", it.insn.text);
            succ[i].push_back(t->second);
        }
        if (nx < n) succ[i].push_back(nx);
    }

    // Which flags are still to be read after each item.
    std::vector<unsigned> live_in(n, 0), live_out(n, 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = n; k-- > 0;) {
            const Item& it = p.items[k];
            if (!it.text_section || it.kind == Item::Directive) continue;
            unsigned o = 0;
            for (size_t s : succ[k]) {
                const Item& t = p.items[s];
                if (t.kind == Item::Label && entries.count(t.text)) continue;
                o |= live_in[s];
            }
            unsigned in = o;
            if (it.kind == Item::Code) in = uses(it.insn) | (o & ~defs(it.insn));
            if (o != live_out[k] || in != live_in[k]) {
                live_out[k] = o;
                live_in[k] = in;
                changed = true;
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (p.items[i].kind == Item::Label && entries.count(p.items[i].text) && live_in[i] != 0)
            refuse(p.items[i].line, "a flag is read before anything sets it", p.items[i].text);

    // The functions, each from its entry label to the next one, and where
    // each keeps its registers.
    std::vector<int> fn_of(n, -1);
    std::vector<std::string> fn_name;
    for (size_t i = 0, f = 0; i < n; ++i) {
        const Item& it = p.items[i];
        if (!it.text_section || it.kind == Item::Directive) continue;
        if (it.kind == Item::Label && entries.count(it.text)) {
            f = fn_name.size();
            fn_name.push_back(it.text);
        }
        if (!fn_name.empty()) fn_of[i] = static_cast<int>(f);
    }
    const size_t fns = fn_name.size();
    std::vector<RegMap> maps(fns);
    std::vector<std::set<size_t>> calls(fns);
    std::map<std::string, size_t> fn_index;
    for (size_t f = 0; f < fns; ++f) fn_index[fn_name[f]] = f;
    std::vector<std::map<int, int>> weight(fns);
    std::vector<std::set<int>> pushed(fns), used(fns);
    std::vector<bool> returns(fns, false);
    for (size_t i = 0; i < n; ++i) {
        const Item& it = p.items[i];
        if (it.kind != Item::Code || fn_of[i] < 0) continue;
        const size_t f = static_cast<size_t>(fn_of[i]);
        const Insn& in = it.insn;
        if ((in.op == "call" || in.op == "jmp") && !in.ops.empty()) {
            auto g = fn_index.find(in.ops[0].expr);
            if (g != fn_index.end()) calls[f].insert(g->second);
        }
        if (in.op == "ret") returns[f] = true;
        if (in.op == "push" && in.ops[0].mode == Mode::Reg) pushed[f].insert(in.ops[0].reg);
        for (const Operand& o : in.ops) {
            if (o.reg < 4 || o.reg > 10) continue;
            used[f].insert(o.reg);
            if (o.mode == Mode::Reg) weight[f][o.reg] += in.byte ? 0 : 1;
            else if (o.mode == Mode::Indexed || o.mode == Mode::Indirect || o.mode == Mode::AutoInc)
                weight[f][o.reg] += 3;
        }
    }
    for (size_t f = 0; f < fns; ++f) {
        // Recursive: a call path leads back to it.
        std::set<size_t> seen;
        std::vector<size_t> todo(calls[f].begin(), calls[f].end());
        bool recursive = false;
        while (!todo.empty()) {
            size_t g = todo.back();
            todo.pop_back();
            if (g == f) recursive = true;
            if (!seen.insert(g).second) continue;
            todo.insert(todo.end(), calls[g].begin(), calls[g].end());
        }
        RegMap& m = maps[f];
        // The callee-saved registers this function may place as it likes:
        // those it saves, or all it uses when it never returns.
        std::vector<int> own;
        bool movable = true;
        for (int r = 4; r <= 10; ++r) {
            if (!used[f].count(r)) continue;
            if (!returns[f] || pushed[f].count(r)) own.push_back(r);
            else if (r == 9 || r == 10) movable = false;
        }
        if (movable) {
            std::stable_sort(own.begin(), own.end(),
                             [&](int a, int b) { return weight[f][a] > weight[f][b]; });
            const char* homes[] = {"%di", "%si"};
            for (int r = 4; r <= 10; ++r)
                if (std::find(own.begin(), own.end(), r) != own.end()) m.home[r] = nullptr;
            for (size_t k = 0; k < own.size(); ++k) {
                int r = own[k];
                if (k < 2) {
                    m.home[r] = homes[k];
                } else if (!recursive) {
                    m.slot_name[r] = ".Lqdx_f" + std::to_string(f) + "_r" + std::to_string(r);
                    m.private_slot[r] = true;
                }
            }
            // A register that was at home in DI or SI and is not used here
            // keeps no meaning; any other keeps its default home.
        }
    }
    auto map_of = [&](size_t i) { return fn_of[i] < 0 ? &default_map : &maps[static_cast<size_t>(fn_of[i])]; };

    // Where each flag lives, and what BP holds, before each item, along the
    // flow, until it settles.
    auto is_entry = [&](size_t i) {
        return p.items[i].kind == Item::Label && entries.count(p.items[i].text) != 0;
    };
    std::vector<State> state_in(n);
    std::vector<BpCache> bp_in(n);
    std::vector<std::vector<std::string>> code(n);
    for (bool first = true;; first = false) {
        std::vector<State> next_in(n);
        std::vector<BpCache> next_bp(n);
        for (size_t i = 0; i < n; ++i)
            if (is_entry(i)) next_in[i] = unknown_state;
        if (first) state_in = next_in;
        for (size_t i = 0; i < n; ++i) {
            const Item& it = p.items[i];
            if (!it.text_section || it.kind == Item::Directive) continue;
            if (state_in[i] == State{}) continue;  // not reached yet
            State after = state_in[i];
            BpCache bp_after = bp_in[i];
            if (it.kind == Item::Code) {
                M = map_of(i);
                try {
                    code[i].clear();
                    after = Translator(it.insn, state_in[i], live_out[i], bp_in[i])
                                .run(code[i], bp_after);
                } catch (const Refusal&) {
                    after = unknown_state;
                    bp_after = {};
                }
            }
            for (size_t s : succ[i]) {
                if (is_entry(s)) continue;
                if (next_in[s] == State{}) next_bp[s] = bp_after;
                else if (!(next_bp[s].source == bp_after.source && next_bp[s].bias == bp_after.bias))
                    next_bp[s] = {};
                next_in[s] = meet(next_in[s], after);
            }
        }
        bool same = next_in == state_in;
        for (size_t i = 0; same && i < n; ++i)
            same = next_bp[i].source == bp_in[i].source && next_bp[i].bias == bp_in[i].bias;
        if (same) break;
        state_in = next_in;
        bp_in = next_bp;
    }
    // The settled translation; what it cannot prove stops it here.
    for (size_t i = 0; i < n; ++i) {
        const Item& it = p.items[i];
        if (it.kind != Item::Code) continue;
        BpCache bp_after;
        code[i].clear();
        const bool reached = !(state_in[i] == State{});
        State st = reached ? state_in[i] : unknown_state;
        M = map_of(i);
        try {
            Translator(it.insn, st, live_out[i], reached ? bp_in[i] : BpCache{}).run(code[i], bp_after);
        } catch (const Refusal& r) {
            refuse(r.line, r.why, r.text);
        }
    }
    M = &default_map;

    out << "# Translated from the MSP430 assembly " << input_name << ".\n";
    out << "\t.code16\n\t.arch i8086\n";
    for (size_t i = 0; i < n; ++i) {
        const Item& it = p.items[i];
        if (it.kind == Item::Directive) out << "\t" << it.text << "\n";
        else if (it.kind == Item::Label) out << it.text << ":\n";
        else
            for (const std::string& l : code[i]) out << l << "\n";
    }
    out << "\n# The MSP430 registers that live in memory, and a byte of scratch.\n";
    out << "\t.bss\n\t.p2align 1\n";
    for (int r : memory_regs) out << "\t.globl " << slot(r) << "\n" << slot(r) << ":\t.skip 2\n";
    for (const RegMap& m : maps)
        for (int r = 4; r <= 10; ++r)
            if (m.private_slot[r]) out << m.slot_name[r] << ":\t.skip 2\n";
    out << scratch << ":\t.skip 2\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: msp430_to_8086 INPUT.s OUTPUT.s\n";
        return 2;
    }
    input_name = argv[1];
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "msp430_to_8086: cannot read " << argv[1] << "\n";
        return 2;
    }
    Program p = read_program(in);
    std::ostringstream text;
    write_program(p, text);
    std::ofstream out(argv[2]);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "msp430_to_8086: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 2;
    }
    return 0;
}
