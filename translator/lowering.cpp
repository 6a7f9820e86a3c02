// Pass 7: lowering. Each instruction translated once, from the facts:
// the flags live after it, where each flag lives before it, and its
// function's register map. BP may keep a copy of a base from one
// instruction to the next along straight-line code. The shorter forms
// where the flags allow are peepholes.cpp's table.
#include "lowering.hpp"

namespace translator {

bool keeps_flags(const std::string& line) {
    static const std::set<std::string> keep = {
        "mov", "movw", "movb", "lea", "xchg", "xchgb", "xchgw", "push", "pushw", "pushf",
        "pop", "popw", "not", "notw", "notb", "cbw", "nop", "jmp", "ret"};
    const std::string m = line.substr(0, line.find_first_of(" \t"));
    if (keep.count(m) || m[0] == 'j') return true;
    if (m != "call") return false;
    const std::string target = trim(line.substr(m.size()));
    for (const char* h : status_word_helpers)
        if (target == h) return true;
    return false;
}

namespace {

std::string plus(const std::string& expr, int k) {
    if (k == 0) return expr;
    if (is_number(expr)) return std::to_string(std::stol(expr) + k);
    return expr + "+" + std::to_string(k);
}

}  // namespace

BpCache Lowering::run(std::vector<std::string>& out) {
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

const char* Lowering::half(int r, bool high) const {
    const std::string h = map_.home[r] ? map_.home[r] : "";
    static const char* const halves[][3] = {{"%cx", "%cl", "%ch"}, {"%bx", "%bl", "%bh"},
                                            {"%dx", "%dl", "%dh"}};
    for (const auto& x : halves)
        if (h == x[0]) return x[high ? 2 : 1];
    return nullptr;
}

bool Lowering::is_base(int r) const {
    const std::string h = map_.home[r] ? map_.home[r] : "";
    return h == "%bx" || h == "%si" || h == "%di";
}

// BP made to hold `source` (a register's 8086 name, or "sp").
void Lowering::load_bp(Emitter& e, const std::string& source, const std::string& from) {
    if (e.bp.source == source) return;
    e.emit("mov " + from + ", %bp");
    e.bp.source = source;
    e.bp.bias = e.bias;
}

// The memory operand of an indexed, indirect or absolute MSP430 operand
// (parse has refused PC, SR and the constant generator as bases).
X Lowering::memory(Emitter& e, const Operand& o) {
    if (o.mode == Mode::Absolute) return {X::Mem, o.expr};
    std::string disp = o.mode == Mode::Indexed ? o.expr : "";
    int r = o.reg;
    if (r == 1) {
        load_bp(e, "sp", "%sp");
        return {X::Mem, plus(disp.empty() ? "0" : disp, e.bp.bias) + "(%bp)"};
    }
    if (is_base(r)) return {X::Mem, disp + "(" + home(r) + ")"};
    std::string name = in_hw(r) ? home(r) : slot(r);
    load_bp(e, name, name);
    return {X::Mem, disp + "(%bp)"};
}

std::string Lowering::sr_helper() const {
    if (state_.z != Plain::Known || state_.n != Plain::Known || state_.v != Plain::Known)
        no("the status register is read where its flags are not known");
    switch (state_.c) {
    case Carry::CF: return "__qdx_sr_cf";
    case Carry::NotCF: return "__qdx_sr_notcf";
    case Carry::NotZF: return "__qdx_sr_notzf";
    default: no("the status register is read where the carry is not known");
    }
}

Emitter Lowering::attempt(int bias) {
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
void Lowering::call(Emitter& e) {
    const Operand& o = in_.ops[0];
    const std::string x86 = op_.x86;
    if (o.mode == Mode::Immediate) e.emit(x86 + " " + o.expr);
    else if (o.mode == Mode::Reg && o.reg == 1) no("this call is not known");
    else if (o.mode == Mode::Reg) e.emit(x86 + " *" + (in_hw(o.reg) ? home(o.reg) : slot(o.reg)));
    else e.emit(x86 + " *" + memory(e, o).text);
    e.bp.source.clear();
}

// Makes the MSP430 carry ready where the 8086 instruction reads it.
void Lowering::carry_in(Emitter& e) {
    if (op_.carry_in == Carry::None) return;
    const Carry other = op_.carry_in == Carry::CF ? Carry::NotCF : Carry::CF;
    if (state_.c == other) e.emit("cmc");
    else if (state_.c != op_.carry_in) no(std::string(op_.name) + " where the carry is not known");
}

std::string Lowering::jump() const {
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
void Lowering::shift(Emitter& e) {
    const Operand& d = in_.ops[0];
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
        if (live_ != 0) e.emit("test %ax, %ax");  // cbw sets no flags
    }
    e.emit("mov %ax, " + t.text);
}

void Lowering::stack(Emitter& e) {
    const Operand& o = in_.ops[0];
    if (op_.form == Form::Push) return push(e, o);
    if (o.mode != Mode::Reg || o.reg < 4) no("pop only into a register is known");
    if (map_.private_slot[o.reg] && no_slots_) return;
    if (map_.private_slot[o.reg]) e.emit("pop %ax");  // the slot only
    else e.emit("pop " + (in_hw(o.reg) ? std::string(home(o.reg)) : slot(o.reg)));
    invalidate(e, o.reg);
    if (e.bp.source == "sp") e.bp.source.clear();
}

void Lowering::push(Emitter& e, const Operand& o) {
    if (o.mode == Mode::Reg) {
        if (o.reg < 4) no("this push is not known");
        if (map_.private_slot[o.reg] && no_slots_) return;
        if (map_.private_slot[o.reg]) e.emit("push %ax");  // the slot only
        else e.emit("push " + (in_hw(o.reg) ? std::string(home(o.reg)) : slot(o.reg)));
    } else if (o.mode == Mode::Immediate) {
        e.emit("mov $" + o.expr + ", %ax");
        e.emit("push %ax");
    } else if (o.mode == Mode::Indexed || o.mode == Mode::Absolute || o.mode == Mode::Indirect) {
        X m = memory(e, o);
        e.emit("push " + m.text);
    } else {
        no("this push is not known");
    }
    if (e.bp.source == "sp") e.bp.source.clear();
}

void Lowering::invalidate(Emitter& e, int r) {
    std::string name = in_hw(r) ? home(r) : slot(r);
    if (e.bp.source == name) e.bp.source.clear();
}

// The destination of a read-modify-write byte or word operation. A byte
// in SI, DI or memory that has no byte register of its own goes through
// AL.
X Lowering::destination(Emitter& e, const Operand& d, bool reads) {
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
void Lowering::finish_destination(Emitter& e, const Operand& d, bool writes) {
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

// The checks of a two-operand instruction's operands before any form is
// chosen; whether its source, the status word, is then in AX.
bool Lowering::two_checks(Emitter& e) {
    const Operand& s = in_.ops[0];
    const Operand& d = in_.ops[1];
    bool src_in_ax = false;
    if (s.mode == Mode::Reg && s.reg == 2) {
        // The status word, rebuilt from the 8086 flags in AX.
        if (in_.byte) no("a byte read of the status register is not known");
        e.emit("call " + sr_helper());
        src_in_ax = true;
    }
    if (s.mode == Mode::Reg && (s.reg == 0 || s.reg == 3)) no("this source register is not known");
    // SP has no byte half on the 8086.
    if (in_.byte && s.mode == Mode::Reg && s.reg == 1) no("a byte read of SP is not known");
    if (s.mode == Mode::Label) no("a symbolic operand is not known");
    // @rN+ into another register or an absolute word; where the carry is
    // read, its register must step without changing the flags.
    if (s.mode == Mode::AutoInc &&
        ((d.mode != Mode::Reg && d.mode != Mode::Absolute) ||
         (d.mode == Mode::Reg && d.reg == s.reg) ||
         (op_.carry_in != Carry::None && !in_hw(s.reg))))
        no("@rN+ is known only as the source for another register or an absolute word");
    if (s.mode == Mode::Reg && s.reg == 1 && e.bias != 0) no("SP read inside kept flags");
    return src_in_ax;
}

// @rN+ as a source: the memory it reads; `post` the step done after the
// operation, where the step cannot come first.
X Lowering::autoinc_source(Emitter& e, std::string& post) {
    const int step = in_.byte ? 1 : 2;
    const int r = in_.ops[0].reg;
    if (is_base(r)) {
        post = "lea " + std::to_string(step) + "(" + home(r) + "), " + home(r);
        return {X::Mem, std::string("(") + home(r) + ")"};
    }
    if (r == 1) no("@r1+ as a source is known only as a return");
    std::string name = in_hw(r) ? home(r) : slot(r);
    load_bp(e, name, name);
    if (in_hw(r)) e.emit("lea " + std::to_string(step) + "(%bp), " + name);
    else e.emit("add" + std::string("w $") + std::to_string(step) + ", " + name);
    e.bp.source = "";  // BP still holds the old address, which is what is read
    return {X::Mem, "(%bp)"};
}

// A register as the source, once the destination is known.
X Lowering::register_source(Emitter& e, const Operand& s, bool moves) {
    const int r = s.reg;
    if (r == 1) return {X::Reg, "%sp"};
    if (!in_hw(r)) return {X::Mem, slot(r)};
    if (!in_.byte) return {X::Reg, home(r)};
    if (low(r)) return {X::Reg, low(r)};
    if (!via_ax_ || moves) {
        // A byte of SI or DI, through AL while the destination does not
        // need it, or where the destination's old value is not read: AL
        // takes the byte where the result is put together.
        e.emit(std::string("mov ") + home(r) + ", %ax");
        return {X::Reg, "%al"};
    }
    e.emit(std::string("mov ") + home(r) + ", " + scratch);
    return {X::Mem, scratch};
}

// bic: dst &= ~src.
void Lowering::invert_source(Emitter& e, X& src) {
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

// A byte moved into a register in memory: the whole word, high byte 0
// where it is read later.
void Lowering::byte_into_memory_word(Emitter& e, const X& src, const X& dst) {
    const int r = in_.ops[1].reg;
    if (src.kind == X::Imm) {
        const std::string value = "$((" + in_.ops[0].expr + ")&255), ";
        e.emit((clears(r) ? "movw " : "movb ") + value + dst.text);
    } else if (!clears(r) && src.kind == X::Reg) {
        e.emit("movb " + src.text + ", " + dst.text);
    } else {
        if (src.text != "%al") e.emit("movb " + src.text + ", %al");
        if (clears(r)) {
            e.emit("movb $0, %ah");
            e.emit("mov %ax, " + dst.text);
        } else {
            e.emit("movb %al, " + dst.text);
        }
    }
    invalidate(e, r);
}

void Lowering::two(Emitter& e) {
    const Operand& s = in_.ops[0];
    const Operand& d = in_.ops[1];
    const bool moves = op_.dst == Dst::Write;
    carry_in(e);
    bool src_in_ax = two_checks(e);
    if (peephole(*this, e)) return;

    X src{X::Imm, ""};
    std::string post;  // an autoincrement done after the operation
    if (src_in_ax) src = {X::Reg, "%ax"};
    else if (s.mode == Mode::Immediate) src = {X::Imm, "$" + s.expr};
    else if (s.mode == Mode::AutoInc) src = autoinc_source(e, post);
    // A source in memory for a destination in memory goes through AX,
    // read before the destination may need BP.
    const bool src_in_memory = s.mode == Mode::Indexed || s.mode == Mode::Absolute ||
                               s.mode == Mode::Indirect;
    const bool dst_in_memory = d.mode == Mode::Indexed || d.mode == Mode::Absolute ||
                               (d.mode == Mode::Reg && d.reg >= 4 && !in_hw(d.reg));
    if (dst_in_memory && src_in_memory) {
        X m = memory(e, s);
        e.emit("mov" + sfx() + " " + m.text + ", " + acc());
        src = {X::Reg, acc()};
        src_in_ax = true;
    }
    X dst = destination(e, d, !moves);
    if (src_in_ax && via_ax_) no("no register is left for this operation");
    if (!src_in_ax && s.mode == Mode::Reg) src = register_source(e, s, moves);
    else if (!src_in_ax && src_in_memory) src = memory(e, s);
    if (src.kind == X::Mem && dst.kind == X::Mem) {  // so never via AL
        e.emit("mov" + sfx() + " " + src.text + ", " + acc());
        src = {X::Reg, acc()};
    }
    if (dst.kind == X::Reg && dst.text == "%sp" &&
        !(op_.shortcut == Shortcut::Step && src.kind == X::Imm))
        no("only adding to or subtracting from SP is known");
    if (op_.shortcut == Shortcut::InvertSource) invert_source(e, src);
    if (moves && in_.byte && d.mode == Mode::Reg && !in_hw(d.reg) && d.reg >= 4) {
        byte_into_memory_word(e, src, dst);
        if (!post.empty()) e.emit(post);
        return;
    }
    // A register moved to itself is no instruction.
    if (!(moves && src.kind == X::Reg && src.text == dst.text))
        e.emit(op_.x86 + sfx() + " " + src.text + ", " + dst.text);
    finish_destination(e, d, op_.dst != Dst::Keep);
    if (!post.empty()) {
        e.emit(post);
        invalidate(e, s.reg);
    }
    if (d.mode == Mode::Reg && d.reg == 1 && e.bp.source == "sp") e.bp.source.clear();
}

Lowered lower(const Program& p, const FlowGraph& g, const Facts& facts) {
    const size_t n = p.items.size();
    const Functions& fs = facts.functions;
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
        bp = Lowering(it.insn, facts.homes[i], facts.live_out[i], facts.high_out[i], bp,
                      fs.map_of(i), no_slots, l.words)
                 .run(l.code[i]);
    }
    return l;
}

}  // namespace translator
