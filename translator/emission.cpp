// Pass 8: emission. The program, then every register word it uses: those
// of the calling convention always, which the runtime and other units may
// read, and any other one the code names. Or, for the tests, what the
// analyses found.
#include <ostream>

#include "program.hpp"

namespace translator {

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
    for (int r : memory_registers) {
        out << "\t.globl " << shared.slot[r] << "\n" << shared.slot[r] << ":\t.skip 2\n";
        defined.insert(shared.slot[r]);
    }
    for (const std::string& w : l.words)
        if (defined.insert(w).second) out << w << ":\t.skip 2\n";
    out << scratch << ":\t.skip 2\n";
}

namespace {

std::string flags_text(unsigned f) {
    std::string s;
    for (auto [b, name] : {std::pair{FC, 'C'}, {FZ, 'Z'}, {FN, 'N'}, {FV, 'V'}})
        if (f & b) s += name;
    return s.empty() ? "-" : s;
}

std::string state_text(const State& s) {
    static const char* const carry[] = {"top", "CF", "!CF", "!ZF", "?", "none"};
    std::string t = std::string("C=") + carry[static_cast<int>(s.c)];
    for (auto [p, name] : {std::pair{s.z, 'Z'}, {s.n, 'N'}, {s.v, 'V'}})
        if (p == Plain::Known) t += std::string(" ") + name;
    return t;
}

}  // namespace

// Each function: its name, whether it is recursive and does without its
// slots, and each callee-saved register not at its shared home. Then each
// instruction: its line | its text | the flags live after it | where each
// flag lives before it.
void write_facts(const Program& p, const Facts& facts, std::ostream& out) {
    const RegisterMap shared;
    const Functions& fs = facts.functions;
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
        out << it.line << " | " << it.insn.text << " | " << flags_text(facts.live_out[i]) << " | "
            << state_text(facts.homes[i]) << "\n";
    }
}

}  // namespace translator
