/*
 * Loads a program image at offset 0x100 of one real-mode segment in a Unicorn CPU and gathers its
 * output, faults and costs in a Run. The entry function builds a Machine, maps memory, sets the
 * registers and installs three hooks, whose user pointer leads back to that Machine. Interrupts
 * are answered there as DOS services, while the code and memory hooks check each step against the
 * chosen processor and the segment's layout. The checks share the point at which the program sets
 * its own stack, and the first fault ends the run.
 */
#include "dos_machine.hpp"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>

#include "i8086.hpp"

namespace dos {

namespace {

constexpr uint16_t psp_segment = 0x1000;
// Linear address of the segment: 0x1000 << 4 is 0x10000, so the program's first byte, at offset
// 0x100, lies at 0x10100.
constexpr uint64_t base = uint64_t{psp_segment} << 4;
constexpr uint64_t memory_size = 1 << 20;
// Ends a program that loops forever. Unicorn reports no error at this count, so such a run is
// caught by its missing exit code.
constexpr uint64_t instruction_limit = 50'000'000;

struct Machine {
    uc_engine* uc = nullptr;
    Run result;
    std::string input;
    // Never passes input.size(), so the subtraction in function 3Fh cannot wrap.
    size_t input_at = 0;
    unsigned read_size = 0;
    uint32_t image_end = 0;  // offset just past the loaded file
    // Until this is set, memory accesses are held only to the segment's bounds, because the
    // stack's top is not yet known.
    bool stack_set = false;
    Cpu cpu = Cpu::i386;
    Faults faults;
    int printer_writes = 0;
    bool flags_pushed = false;  // the last instruction was PUSHF

    uint16_t reg16(int reg) {
        uint32_t v = 0;
        uc_reg_read(uc, reg, &v);
        return static_cast<uint16_t>(v);
    }
    void set16(int reg, uint16_t value) {
        uint32_t v = 0;
        uc_reg_read(uc, reg, &v);
        v = (v & 0xFFFF0000u) | value;
        uc_reg_write(uc, reg, &v);
    }
    // Carry is bit 0 of FLAGS, where DOS reports success or failure; the other flags stay as the
    // program left them.
    void set_carry(bool on) {
        uint32_t flags = 0;
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
        flags = on ? (flags | 1u) : (flags & ~1u);
        uc_reg_write(uc, UC_X86_REG_EFLAGS, &flags);
    }
    // Keeps the first reason, since later hooks may still report before the emulator stops. Being
    // void, it lets callers write `return fail(...)`.
    void fail(const std::string& why) {
        if (result.fault.empty()) result.fault = why;
        uc_emu_stop(uc);
    }

    void interrupt(uint32_t number) {
        if (number != 0x21) return fail("INT " + std::to_string(number));
        const uint16_t ax = reg16(UC_X86_REG_AX), bx = reg16(UC_X86_REG_BX),
                       cx = reg16(UC_X86_REG_CX), dx = reg16(UC_X86_REG_DX);
        const uint16_t ds = reg16(UC_X86_REG_DS);
        // DS:DX as a linear address: DS 0x1000 and DX 0x0200 give 0x10200.
        const uint64_t buffer = (uint64_t{ds} << 4) + dx;
        result.functions.push_back(static_cast<uint8_t>(ax >> 8));
        switch (ax >> 8) {
        case 0x3F: {
            if (bx != 0) return fail("read from handle " + std::to_string(bx));
            result.read_requests.push_back(cx);
            // This read is already in the list, so its number is the size less one; the default of
            // -1 matches none.
            if (static_cast<int>(result.read_requests.size()) - 1 == faults.read_fails) {
                set16(UC_X86_REG_AX, 5);  // access denied
                set_carry(true);
                return;
            }
            // With 12 bytes of input, CX 128 and a read_size of 7, reads give 7, 5 and then 0. AX
            // 0 with carry clear is how DOS reports the end of input.
            size_t n = std::min<size_t>(cx, input.size() - input_at);
            if (read_size != 0) n = std::min<size_t>(n, read_size);
            uc_mem_write(uc, buffer, input.data() + input_at, n);
            input_at += n;
            set16(UC_X86_REG_AX, static_cast<uint16_t>(n));
            set_carry(false);
            return;
        }
        case 0x40: {
            std::string bytes(cx, '\0');
            uc_mem_read(uc, buffer, bytes.data(), cx);
            // Counted before the faults are applied, so failed writes are included. The test on BX
            // keeps the index inside the array.
            if (bx < 5) ++result.writes[bx];
            if (bx == 4) {
                const int n = printer_writes++;
                // Numbers start at 0, so a printer_from of 99 fails the 100th write and those
                // after it. A failed write returns before its bytes reach prn.
                if ((faults.printer_from >= 0 && n >= faults.printer_from) ||
                    n == faults.printer_only) {
                    set16(UC_X86_REG_AX, faults.printer_error);
                    set_carry(true);
                    return;
                }
            }
            if (bx == 4 && faults.printer_room >= 0) {
                const size_t room = static_cast<size_t>(faults.printer_room);
                // The inner min keeps the unsigned difference from wrapping. With room 1000 and
                // 990 bytes printed, a write of 20 keeps 10 and answers AX 10.
                bytes.resize(std::min(bytes.size(), room - std::min(room, result.prn.size())));
            }
            if (bx == 1) result.out += bytes;
            else if (bx == 2) result.err += bytes;
            else if (bx == 4) result.prn += bytes;
            else return fail("write to handle " + std::to_string(bx));
            set16(UC_X86_REG_AX, static_cast<uint16_t>(bytes.size()));
            set_carry(false);
            return;
        }
        case 0x4A:
            if (result.resized) return fail("a second resize");
            result.resized = true;
            result.resize_segment = reg16(UC_X86_REG_ES);
            result.resize_paragraphs = bx;
            set_carry(false);
            return;
        case 0x4C:
            // AL gives 0 to 255, so a value still at -1 afterwards means this call was never made.
            result.exit_code = ax & 0xFF;
            uc_emu_stop(uc);
            return;
        default:
            return fail("INT 21h function " + std::to_string(ax >> 8));
        }
    }

    // An older processor's FLAGS, as PUSHF left them on the stack.
    void fake_pushed_flags(uint32_t esp) {
        const uint64_t at = (uint64_t{reg16(UC_X86_REG_SS)} << 4) + (esp & 0xFFFF);
        uint16_t flags = 0;
        uc_mem_read(uc, at, &flags, sizeof flags);
        // A pushed 0x7202 becomes 0xF202 for an 8086 and 0x0202 for a 286.
        flags = cpu == Cpu::i8086 ? static_cast<uint16_t>(flags | 0xF000)
                                  : static_cast<uint16_t>(flags & 0x0FFF);
        uc_mem_write(uc, at, &flags, sizeof flags);
    }

    // Runs before each instruction, so ESP and CL are those the instruction will start with.
    void step(uint64_t address, uint32_t size) {
        ++result.instructions;
        uint32_t esp = 0;
        uc_reg_read(uc, UC_X86_REG_ESP, &esp);
        if (esp > 0xFFFF) return fail("ESP above 64 KB");
        // Patched before the instruction after PUSHF runs, so that a POP there already sees the
        // older processor's bits.
        if (flags_pushed) fake_pushed_flags(esp);
        if (cpu != Cpu::i386) {
            // Every instruction must be one an 8086 runs, with the result it
            // gives there.
            uint8_t code[16] = {};
            const size_t n = std::min<size_t>(size, sizeof code);
            uc_mem_read(uc, address, code, n);
            std::string why = i8086::not_8086(code, n);
            if (why.empty()) why = i8086::differs_on_8086(code, n, static_cast<uint8_t>(reg16(UC_X86_REG_CX)));
            if (!why.empty()) {
                char at[16];
                std::snprintf(at, sizeof at, "%04X: ", static_cast<unsigned>(address - base));
                return fail(at + why);
            }
            flags_pushed = code[0] == 0x9C;
        }
        if (!stack_set) {
            // DOS leaves SP at the top of the segment; the program's own
            // stack lies below it, above the program.
            if (esp < 0xFF00) {
                // SP starts at 0xFFFE, so a value below 0xFF00 is taken as the program's move to
                // its own stack, and the depth is measured from there.
                stack_set = true;
                result.stack_top = esp;
                result.lowest_sp = esp;
            }
            return;
        }
        result.lowest_sp = std::min(result.lowest_sp, esp);
    }

    void memory(uc_mem_type type, uint64_t address, int size) {
        uint64_t offset = address - base;
        // An address below base wraps the offset, so it is tested first.
        if (address < base || offset + static_cast<uint64_t>(size) > 0x10000)
            return fail("memory outside the program's segment");
        if (!stack_set) return;
        // An access may end exactly at stack_top: a word at stack_top - 2 passes, one at stack_top
        // - 1 fails.
        if (offset + static_cast<uint64_t>(size) > result.stack_top)
            return fail("memory above the program's stack");
        if (type == UC_MEM_WRITE && offset < image_end)
            return fail("a write into the program image at " + std::to_string(offset));
    }
};

void on_interrupt(uc_engine*, uint32_t number, void* self) {
    static_cast<Machine*>(self)->interrupt(number);
}
void on_code(uc_engine*, uint64_t address, uint32_t size, void* self) {
    static_cast<Machine*>(self)->step(address, size);
}
void on_memory(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* self) {
    static_cast<Machine*>(self)->memory(type, address, size);
}

}  // namespace

Run run(const std::string& image, const std::string& input, unsigned read_size, Cpu cpu,
        const Faults& faults) {
    Machine m;
    m.faults = faults;
    m.input = input;
    m.read_size = read_size;
    m.cpu = cpu;
    m.image_end = static_cast<uint32_t>(0x100 + image.size());
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &m.uc) != UC_ERR_OK) {
        m.result.fault = "no emulator";
        return m.result;
    }
    uc_mem_map(m.uc, 0, memory_size, UC_PROT_ALL);
    // The PSP: INT 20h at offset 0, and the top of memory at offset 2.
    const uint8_t psp[] = {0xCD, 0x20, 0x00, 0xA0};
    uc_mem_write(m.uc, base, psp, sizeof psp);
    uc_mem_write(m.uc, base + 0x100, image.data(), image.size());
    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) {
        uint32_t segment = psp_segment;
        uc_reg_write(m.uc, reg, &segment);
    }
    // DOS starts a .COM with SP at the top of the segment and a zero word
    // pushed there.
    uint32_t sp = 0xFFFE;
    // A near RET from this stack pops the zero word and lands on the PSP's INT 20h, which is then
    // reported as a fault, not as an exit.
    uc_reg_write(m.uc, UC_X86_REG_ESP, &sp);

    uc_hook h1, h2, h3;
    // A begin of 1 above an end of 0 makes Unicorn call the hook for the whole address range.
    uc_hook_add(m.uc, &h1, UC_HOOK_INTR, reinterpret_cast<void*>(on_interrupt), &m, 1, 0);
    uc_hook_add(m.uc, &h2, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), &m, 1, 0);
    uc_hook_add(m.uc, &h3, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                reinterpret_cast<void*>(on_memory), &m, 1, 0);

    uc_err err = uc_emu_start(m.uc, base + 0x100, 0, 0, instruction_limit);
    // A reason recorded by a hook says more than Unicorn's own error, so it is not overwritten.
    if (err != UC_ERR_OK && m.result.fault.empty())
        m.result.fault = std::string("emulation stopped: ") + uc_strerror(err);
    if (m.result.exit_code < 0 && m.result.fault.empty())
        m.result.fault = "the program did not end through INT 21h function 4Ch";
    uc_close(m.uc);
    return m.result;
}

}  // namespace dos
