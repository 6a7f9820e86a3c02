// Where the translated code keeps the MSP430 registers, and the routines of
// runtime.s and of the layer's start-up, which are written for this map.
//
// r1 is SP. r9, r10, r12, r13 and r14 live in DI, SI, CX, BX and DX; r4 to
// r8, r11 and r15 are words in memory (__qdx_r4 ...). AX is scratch within
// one translated instruction, and BP the base for an operand whose register
// cannot address memory on the 8086 (only BX, SI, DI and BP can, and SP
// cannot at all). A function may place its callee-saved registers (r4 to
// r10) elsewhere inside itself; the calling convention between functions
// and with the runtime is this map's.
#pragma once

#include <string>

namespace translator {

struct RegisterMap {
    // An 8086 register, or nullptr for a word in memory named slot[r].
    const char* home[16] = {nullptr, "%sp", nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, "%di", "%si",  nullptr,
                            "%cx",   "%bx", "%dx",   nullptr};
    std::string slot[16];
    // A word of this function's own, which needs no saving: push and pop of
    // it keep only the stack slot.
    bool private_slot[16] = {};
    RegisterMap() {
        for (int r = 0; r < 16; ++r) slot[r] = "__qdx_r" + std::to_string(r);
    }
};

// The registers kept in memory under the calling convention; the runtime
// reads __qdx_r15 and the test harnesses read and write these.
inline constexpr int memory_registers[] = {4, 5, 6, 7, 8, 11, 15};

// The routines of runtime.s that translated code may call.
inline constexpr const char* runtime_routines[] = {
    "memcpy",         "memmove",        "memset",         "__mspabi_mpyi",
    "__mspabi_mpyl",  "__mspabi_divu",  "__mspabi_remu",  "__mspabi_divul",
    "__mspabi_remul", "__mspabi_divi",  "__mspabi_remi",  "__mspabi_divli",
    "__mspabi_remli", "__mspabi_slli",  "__mspabi_srli",  "__mspabi_srai",
    "__mspabi_slll",  "__mspabi_srll",  "__mspabi_sral",
};

// The routines of the layer's start-up (platform/dos/start.s) that
// translated code may call.
inline constexpr const char* layer_routines[] = {"dos_call"};

// The compiler's 64-bit helpers, which the runtime does not have: a call of
// one is refused by its name.
inline constexpr const char* wide_routines[] = {
    "__mspabi_mpyll", "__mspabi_divlli", "__mspabi_divull", "__mspabi_remlli",
    "__mspabi_remull", "__mspabi_sllll", "__mspabi_srlll", "__mspabi_srall",
};

// The runtime's status-word helpers, which keep every flag.
inline constexpr const char* status_word_helpers[] = {"__qdx_sr_cf", "__qdx_sr_notcf",
                                                      "__qdx_sr_notzf"};

}  // namespace translator
