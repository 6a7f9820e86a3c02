// Pass 1: parse. The MSP430 assembly as items (directives, labels and
// instructions), with the MSP430's emulated mnemonics turned into the
// operations they stand for (operations.def). A form it does not know
// stops it here.
#include <iostream>
#include <regex>

#include "program.hpp"

namespace translator {

// Only refuse reads this, as the prefix of its message. Nothing in parse sets it, so it has to be
// filled in before parsing starts.
std::string input_name;

// Callers rely on this not returning: parse_insn goes on to dereference in.op right after the
// check that refuses a null one.
void refuse(int line, const std::string& why, const std::string& text) {
    std::cerr << input_name << ":" << line << ": " << why << ": " << text << "\n";
    std::exit(1);
}

// '\r' counts as blank, so lines ending in CRLF parse like those ending in LF. A string of blanks
// alone gives "".
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

namespace {

const std::regex number_re(R"(-?[0-9]+)");
const std::regex symbol_re(R"([A-Za-z_.][A-Za-z0-9_.$]*)");
// A number, or a symbol with at most one numeric offset: `tab+4` passes, `4+tab` and `a+b` do not.
const std::regex expr_re(R"((-?[0-9]+)|([A-Za-z_.][A-Za-z0-9_.$]*([+-][0-9]+)?))");
// The whole text must match, so `r15` is a register while `r16` and `r05` are not.
const std::regex reg_re(R"(r([0-9]|1[0-5]))");

}  // namespace

// Tests the form alone, in decimal; it says nothing of whether the value fits a type.
bool is_number(const std::string& s) { return std::regex_match(s, number_re); }
bool is_symbol(const std::string& s) { return std::regex_match(s, symbol_re); }

namespace {

// ';' starts a comment in the MSP430 assembly, except inside a string.
std::string strip_comment(const std::string& s) {
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escaped character is skipped whole, so the \" in "a\";b" does not end the string and
        // the ';' after it stays text.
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

// Splits operands at commas outside parentheses (an instruction has no
// string operand).
std::vector<std::string> split_operands(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : s) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (depth == 0 && c == ',') {
            out.push_back(trim(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last operand has no comma to push it. `r4,` gives "r4" and "", and parse_operand rejects
    // the empty one; blank text gives no operands.
    if (!trim(cur).empty() || !out.empty()) out.push_back(trim(cur));
    return out;
}

// operations.def is included once each for OP, ALIAS, JUMP and SPECIAL, with one of them defined
// here each time, so a single list feeds all the tables.
#define OP(name, form, x86, bytes, reads, sets, carry, known, carry_in, dst, shortcut, step, jump_if) \
    {#name, Form::form, x86, bytes, reads, sets, Carry::carry, known, Carry::carry_in, Dst::dst,       \
     Shortcut::shortcut, step, jump_if},
constexpr Operation operations[] = {
#include "operations.def"
};
#undef OP

// Each field of a row is one its operation's form reads: a field set
// where nothing reads it is a mistake in the table.
constexpr bool rows_are_sound() {
    for (const Operation& op : operations) {
        if (op.jump_if != 0 && op.form != Form::Branch) return false;
        if ((op.known & ~unsigned{FZ | FN | FV}) != 0) return false;  // C's home is `carry`
        if (op.bytes && op.form != Form::Two && op.form != Form::Rotate) return false;
        if (op.step != 0 && op.shortcut != Shortcut::Step) return false;
        // Both sides are truth values, so this fails a row that names a carry home without setting
        // FC, and also one that sets FC without naming a home.
        if ((op.carry == Carry::None) != ((op.sets & FC) == 0)) return false;
    }
    return true;
}
static_assert(rows_are_sound(), "operations.def: a field set where its form never reads it");

// The pointer leads into a static table, so an Insn may hold it for the whole run. Names taken
// from the tables themselves are used without a null check, so each must have an OP row.
const Operation* find_operation(const std::string& name) {
    for (const Operation& op : operations)
        if (name == op.name) return &op;
    return nullptr;
}

// Serves two tables: mnemonics that gain a source operand, and jump names that are merely
// respelled, whose constant is null and is not read.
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
// One accepted write to r0 or r2: `source` is a pattern for matches, `destination` the register
// number, and `becomes` the operation that replaces the instruction.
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

int parse_reg(const std::string& s) {
    std::smatch m;
    if (!std::regex_match(s, m, reg_re)) return -1;
    return std::stoi(m[1].str());
}

// The order of the tests matters: `r5` is also a valid symbol, so registers come first and the
// bare label last. On false, o may be partly filled and has to be discarded.
bool parse_operand(const std::string& text, Operand& o) {
    if (text.empty()) return false;
    if (int r = parse_reg(text); r >= 0) {
        o.mode = Mode::Reg;
        o.reg = r;
        return true;
    }
    if (text[0] == '#' || text[0] == '&') {
        o.mode = text[0] == '#' ? Mode::Immediate : Mode::Absolute;
        o.expr = text.substr(1);
        return std::regex_match(o.expr, expr_re);
    }
    if (text[0] == '@') {
        bool inc = text.back() == '+';
        // For `@r5+`, 4 - 1 - 1 = 2 characters remain after the '@', which is `r5`; for `@r5` it
        // is 3 - 1 = 2.
        o.reg = parse_reg(text.substr(1, text.size() - 1 - (inc ? 1 : 0)));
        o.mode = inc ? Mode::AutoInc : Mode::Indirect;
        return o.reg >= 0;
    }
    size_t open = text.find('(');
    if (open != std::string::npos && text.back() == ')') {
        o.mode = Mode::Indexed;
        o.expr = text.substr(0, open);
        // For `-2(r4)`, open is 2 and the size 6, so this takes 6 - 2 - 2 = 2 characters from
        // index 3: `r4`.
        o.reg = parse_reg(text.substr(open + 1, text.size() - open - 2));
        return o.reg >= 0 && std::regex_match(o.expr, expr_re);
    }
    // A bare name takes no offset: `loop+2` fails here, though `#loop+2` is accepted above.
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

// reg stays -1, so tests on register numbers pass over this operand.
Operand immediate(const std::string& e) {
    Operand o;
    o.mode = Mode::Immediate;
    o.expr = e;
    return o;
}

// Besides checking what was written, this count tells special whether the replacing operation
// keeps the source operand.
size_t operand_count(Form f) {
    switch (f) {
    case Form::Two: return 2;
    case Form::Return:
    case Form::SetCarry:
    case Form::Nop: return 0;
    default: return 1;
    }
}

// The operands, each known; PC, SR and the constant generator address
// nothing the compiler means (it writes their constants as #N).
std::vector<Operand> operands_of(const std::vector<std::string>& texts, int line,
                                 const std::string& text) {
    std::vector<Operand> ops;
    for (const std::string& t : texts) {
        Operand o;
        if (!parse_operand(t, o)) refuse(line, "operand not known", text);
        const bool addresses = o.mode == Mode::Indexed || o.mode == Mode::Indirect ||
                               o.mode == Mode::AutoInc;
        // r1 is left out of this list because stack accesses such as `2(r1)` are ordinary
        // operands.
        if (addresses && (o.reg == 0 || o.reg == 2 || o.reg == 3))
            refuse(line, "this base register is not known", text);
        ops.push_back(o);
    }
    return ops;
}

// A write to the program counter or the status register: one of the
// SPECIAL rows, or refused.
void special(Insn& in, const std::string& mnemonic, const std::vector<Operand>& ops,
             const std::string& source_text) {
    for (const Special& s : specials) {
        // A byte instruction matches no row, so a .b write to r0 or r2 ends in the refusal below.
        if (mnemonic != s.operation || ops[1].reg != s.destination || in.byte ||
            !matches(ops[0], source_text, s.source))
            continue;
        in.op = find_operation(s.becomes);
        // The destination disappears, being implied by the new operation; the source stays only if
        // that operation takes one operand.
        in.ops = operand_count(in.op->form) == 1 ? std::vector<Operand>{ops[0]} : std::vector<Operand>{};
        return;
    }
    refuse(in.line,
           ops[1].reg == 0 ? "this write to the program counter is not known"
                           : "this write to the status register is not known",
           in.text);
}

// The mnemonic without its .b or .w; whether it was .b.
std::string size_suffix(std::string mnemonic, bool& byte) {
    // The length test keeps the subtraction from wrapping and leaves at least one character of the
    // mnemonic. `mov.b` gives `mov` and true; `mov.w` and `mov` both give `mov` and false.
    const auto ends = [&](const char* s) {
        return mnemonic.size() > 2 && mnemonic.compare(mnemonic.size() - 2, 2, s) == 0;
    };
    byte = ends(".b");
    if (byte || ends(".w")) mnemonic.resize(mnemonic.size() - 2);
    return mnemonic;
}

Insn parse_insn(const std::string& text, int line) {
    Insn in;
    in.line = line;
    in.text = text;
    const size_t sp = text.find_first_of(" \t");
    const std::string rest = sp == std::string::npos ? "" : trim(text.substr(sp));
    std::string mnemonic = size_suffix(text.substr(0, sp), in.byte);
    const std::vector<std::string> texts = rest.empty() ? std::vector<std::string>{}
                                                        : split_operands(rest);
    // Operands are read before the mnemonic is looked up, so a line with both unknown is refused
    // for its operand.
    const std::vector<Operand> ops = operands_of(texts, line, text);
    auto want = [&](size_t n) {
        if (ops.size() != n) refuse(line, "wrong number of operands", text);
    };
    // A renamed jump carries on to the lookup below, and so passes the same operand checks as one
    // written under the operation's own name.
    for (const Alias& a : jump_names)
        if (mnemonic == a.name) mnemonic = a.operation;
    for (const Alias& a : aliases) {
        if (mnemonic != a.name) continue;
        want(1);
        in.op = find_operation(a.operation);
        // One written operand becomes two. With the constant 1, `r5` becomes `#1, r5`; with an
        // empty constant the operand is both source and destination, `r5, r5`. This returns early
        // because the count check below would expect two written operands.
        in.ops = {*a.constant ? immediate(a.constant) : ops[0], ops[0]};
        return in;
    }
    in.op = find_operation(mnemonic);
    // A Table operation cannot be written by its own name; it arises from a jump through TABLE(rN)
    // or from a SPECIAL row.
    if (!in.op || in.op->form == Form::Table) refuse(line, "instruction not known", text);
    if (in.byte && !in.op->bytes) refuse(line, "this byte form is not known", text);
    // The tests below index ops[0] and ops[1], so the count has to be settled first.
    want(operand_count(in.op->form));
    in.ops = ops;
    if (in.op->form == Form::Jump && ops[0].mode == Mode::Immediate && is_symbol(ops[0].expr))
        in.ops[0].mode = Mode::Label;  // br #label
    // This has to come before the label check, which an Indexed operand would fail.
    if (in.op->form == Form::Jump && is_table(ops[0])) {
        in.op = find_operation("jmpt");  // br TABLE(rN)
        return in;
    }
    if ((in.op->form == Form::Branch || in.op->form == Form::Jump) && in.ops[0].mode != Mode::Label)
        refuse(line, "a jump needs a label", text);
    // special gets the source as it was spelled, because some patterns are compared with the exact
    // text.
    if (in.op->form == Form::Two && ops[1].mode == Mode::Reg && (ops[1].reg == 0 || ops[1].reg == 2))
        special(in, mnemonic, ops, texts[0]);
    return in;
}

// The state carried from line to line. Code ahead of any section directive counts as text, since
// in_text starts true.
struct Reader {
    Program p;
    int line = 0;
    bool in_text = true;
    bool dropping = false;  // inside a section that is left out

    // Each item records the section in force when it is added, so later passes need not track
    // sections themselves.
    void keep(const std::string& s) { p.items.push_back({Item::Directive, s, {}, line, in_text}); }
    void section(const std::string& s, const std::string& name, const std::string& args);
    void directive(const std::string& s);
    void statement(std::string s);
};

// A section: code, data, or one that is left out.
void Reader::section(const std::string& s, const std::string& name, const std::string& args) {
    // `.section .rodata,"a"` gives `.rodata`; without a comma find returns npos and the whole
    // argument is the name.
    std::string sect = name == ".section" ? trim(args.substr(0, args.find(','))) : name;
    if (sect.size() > 1 && sect.front() == '"') sect = sect.substr(1, sect.size() - 2);
    // Set afresh at every section directive, so the next section that is kept ends the dropping.
    // in_text is left as it was meanwhile.
    dropping = sect == ".note.GNU-stack" || sect == ".linker-options" ||
               sect == ".llvm_addrsig" || sect.rfind(".comment", 0) == 0;
    if (dropping) return;
    // A prefix test, so `.text.main` counts as code and `.rodata.str` as data.
    auto starts = [&](const char* pfx) { return sect.rfind(pfx, 0) == 0; };
    if (starts(".text")) in_text = true;
    else if (starts(".rodata") || starts(".data") || starts(".bss")) in_text = false;
    else refuse(line, "section not known", s);
    // Comes after in_text is set, so the directive is marked with the section it opens.
    keep(s);
}

void Reader::directive(const std::string& s) {
    const std::string name = s.substr(0, s.find_first_of(" \t"));
    const std::string args = trim(s.substr(name.size()));
    // Tested before `dropping`, because only a section directive can end a dropped section.
    if (name == ".text" || name == ".data" || name == ".bss" || name == ".section")
        return section(s, name, args);
    if (dropping) return;
    if (name == ".ident" || name == ".addrsig" || name == ".addrsig_sym" || name == ".file")
        return;
    // Code needs no alignment on the 8086, and each byte of it would be a
    // byte of the file; data keeps it.
    if (name == ".p2align") {
        if (!in_text) keep(s);
        return;
    }
    // `.type main,@function` adds `main` to the functions; the directive itself is kept as well,
    // by the symbol list below.
    if (name == ".type" && args.find("@function") != std::string::npos)
        p.functions.insert(trim(args.substr(0, args.find(','))));
    static const std::set<std::string> symbol_directives = {".globl", ".local", ".size",
                                                            ".comm", ".weak", ".type"};
    static const std::set<std::string> data_directives = {
        ".byte", ".short", ".long", ".quad", ".ascii", ".asciz", ".zero", ".skip"};
    if (data_directives.count(name) && in_text)
        refuse(line, "data in a code section is not known", s);
    if (!symbol_directives.count(name) && !data_directives.count(name))
        refuse(line, "directive not known", s);
    keep(s);
}

void Reader::statement(std::string s) {
    // A label, possibly before an instruction on the same line.
    std::smatch m;
    // Only name characters may stand before the colon, so `.ascii "a: b"` is not taken for a
    // label.
    static const std::regex label_re(R"(^([A-Za-z_.$][A-Za-z0-9_.$]*):\s*(.*)$)");
    if (std::regex_match(s, m, label_re)) {
        if (!dropping) p.items.push_back({Item::Label, m[1].str(), {}, line, in_text});
        // m refers into s, so both captures are copied out before s is replaced.
        s = trim(m[2].str());
        if (s.empty()) return;
    }
    // Has to follow the label test, since a local label such as `.L1:` begins with a dot too.
    if (s[0] == '.') return directive(s);
    // Labels and directives in a dropped section vanish quietly, but losing an instruction would
    // change the program.
    if (dropping) refuse(line, "an instruction in a section that is left out", s);
    if (!in_text) refuse(line, "an instruction in a data section", s);
    p.items.push_back({Item::Code, "", parse_insn(s, line), line, true});
}

}  // namespace

Program parse(std::istream& in) {
    Reader r;
    for (std::string raw; std::getline(in, raw);) {
        // Counted before blank and comment lines are skipped, so refusals give the line of the
        // input.
        ++r.line;
        const std::string s = trim(strip_comment(raw));
        // statement reads s[0], so it must not be given an empty line.
        if (!s.empty()) r.statement(s);
    }
    return r.p;
}

}  // namespace translator
