/*
 * Judges the bytes of a single instruction for an 8086 and answers with a reason, or an empty
 * string when there is no objection. One check needs the encoding alone, so it serves code at rest
 * as well as code being run; the other also needs the CL the instruction will start with. Both
 * look past the prefixes first.
 */
#include "i8086.hpp"

#include <cstdio>

namespace i8086 {

namespace {

std::string hex(uint8_t b) {
    char s[8];
    std::snprintf(s, sizeof s, "%02Xh", b);
    return s;
}

// The opcode after any prefixes the 8086 has: segment overrides, LOCK and
// the two REPs.
size_t skip_prefixes(const uint8_t* code, size_t size) {
    size_t i = 0;
    while (i < size) {
        uint8_t b = code[i];
        if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0xF0 || b == 0xF2 ||
            b == 0xF3)
            ++i;
        else
            break;
    }
    // Equals size when there are only prefixes, so callers must compare before reading the opcode.
    return i;
}

}  // namespace

std::string not_8086(const uint8_t* code, size_t size) {
    const size_t at = skip_prefixes(code, size);
    if (at >= size) return "prefixes without an instruction";
    const uint8_t op = code[at];
    const bool has_modrm = at + 1 < size;
    const uint8_t modrm = has_modrm ? code[at + 1] : 0;
    // Bits 3 to 5 pick the operation within a group: D1 F0 has reg 6 and is refused, D1 E0 has reg
    // 4 and passes.
    const unsigned reg = (modrm >> 3) & 7;
    const unsigned mod = modrm >> 6;
    const std::string what = "not an 8086 instruction: opcode " + hex(op);
    if (op == 0x0F) return what + " (a two-byte opcode)";
    if (op >= 0x60 && op <= 0x6F) return what + " (80186 and later, or a 386 prefix)";
    if (op == 0xC0 || op == 0xC1 || op == 0xC8 || op == 0xC9) return what + " (80186 and later)";
    if (op >= 0xD8 && op <= 0xDF) return what + " (a coprocessor escape)";
    if (op == 0x9B) return what + " (a coprocessor wait)";
    if (op == 0xD6 || op == 0xF1 || op == 0x82) return what + " (undocumented)";
    // AAM and AAD carry their base as a second byte; only base ten (0Ah) passes.
    if ((op == 0xD4 || op == 0xD5) && (at + 1 >= size || code[at + 1] != 0x0A))
        return what + " (undocumented base)";
    auto group = [&](bool bad) { return bad ? what + " /" + std::to_string(reg) + " (undocumented)" : ""; };
    if (op >= 0xD0 && op <= 0xD3) return group(reg == 6);
    if (op == 0xF6 || op == 0xF7) return group(reg == 1);
    if (op == 0x8F || op == 0xC6 || op == 0xC7) return group(reg != 0);
    if (op == 0xFE) return group(reg >= 2);
    if (op == 0xFF) return group(reg == 7);
    if (op == 0x8C || op == 0x8E) return reg >= 4 ? what + " (a segment register after DS)" : "";
    if ((op == 0x8D || op == 0xC4 || op == 0xC5) && mod == 3)
        return what + " (a register where memory belongs)";
    return "";
}

std::string differs_on_8086(const uint8_t* code, size_t size, uint8_t cl) {
    const size_t at = skip_prefixes(code, size);
    if (at >= size) return "";
    const uint8_t op = code[at];
    // An 8086 stores SP as already lowered by 2, a 386 the value from before the push.
    if (op == 0x54) return "push sp, which an 8086 runs otherwise";
    // A 386 uses the low five bits of CL, so 32 shifts by 0 there, while an 8086 shifts all 32
    // times; up to 31 they agree.
    if ((op == 0xD2 || op == 0xD3) && cl >= 32)
        return "a shift or rotate by CL = " + std::to_string(cl) + ", which a 386 masks";
    return "";
}

}  // namespace i8086
