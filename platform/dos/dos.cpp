// The DOS platform layer: a tiny-model .COM program (CS = DS = ES = SS =
// the PSP's segment) that reaches DOS only through INT 21h, by way of
// dos_call in start.s. It is compiled as the core is, for the MSP430's
// 16-bit model, and translated to 8086 code.
#include <stdint.h>

#include "console/platform.hpp"

// From the linker script: the top of the 256-byte stack above .bss.
extern "C" char __stack_top[];

namespace {

// AX, BX, CX and DX for one INT 21h call, and what DOS leaves in them.
struct DosRegisters {
    uint16_t ax, bx, cx, dx;
};

}  // namespace

// Returns the carry: true when DOS reports an error (its code in ax).
extern "C" bool dos_call(DosRegisters* registers);

namespace qdx::platform {

namespace {

uint16_t address(const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// The DOS error of the first write to the printer that failed, or that took
// less than it was given; 0 while none has. A form that did not reach the
// printer must not end as a success. DOS has asked Abort, Retry, Fail? by
// then and the buyer chose Fail: the form ends there, since every later
// write would ask again and leave a hole in the sheet.
uint16_t printer_error;
bool printed_some;  // a byte of the form reached the printer

constexpr uint16_t invalid_handle = 6;
constexpr uint16_t short_write = 0xFFFF;  // not a DOS error code

}  // namespace

// AH = 3Fh: read CX bytes from handle BX into DS:DX. Carry set means an
// error code in AX; otherwise AX is the count, 0 at the end of input.
int16_t read(Channel channel, char* buffer, uint16_t count) {
    DosRegisters r{0x3F00, channel, count, address(buffer)};
    if (dos_call(&r)) return -1;
    return static_cast<int16_t>(r.ax);
}

// AH = 40h: write CX bytes from DS:DX to handle BX. Carry set means an
// error code in AX; otherwise AX is the count written. Only the printer's
// result is examined: there is nobody to tell when the screen fails. A
// carry is a failure whatever AX holds.
void write(Channel channel, const char* data, uint16_t count) {
    const bool printer = channel == channel_printer;
    if (printer && printer_error != 0) return;
    DosRegisters r{0x4000, channel, count, address(data)};
    const bool failed = dos_call(&r);
    if (!printer) return;
    if (failed) {
        printer_error = r.ax != 0 ? r.ax : short_write;
        return;
    }
    if (r.ax != 0) printed_some = true;
    if (r.ax != count) printer_error = short_write;
}

// Each write reaches DOS as it is made, and DOS closes handle 4 when the
// program ends: nothing is left to do.
void close_printer() {}

// AH = 4Ch: end the program with the return code in AL. A normal end whose
// form did not reach the printer says why and ends with 2, as the other
// platforms do.
void terminate(uint8_t exit_code) {
    if (exit_code == 0 && printer_error != 0) {
        static const char not_printed[] = "qdx: the order form was not printed: ";
        static const char not_open[] = "handle 4 is not open\r\n";
        static const char refused[] = "the printer did not take the form\r\n";
        static const char part[] = "the printer stopped part way\r\n";
        write(channel_error, not_printed, sizeof not_printed - 1);
        if (printed_some)
            write(channel_error, part, sizeof part - 1);
        else if (printer_error == invalid_handle)
            write(channel_error, not_open, sizeof not_open - 1);
        else
            write(channel_error, refused, sizeof refused - 1);
        exit_code = 2;
    }
    DosRegisters r{static_cast<uint16_t>(0x4C00 | exit_code), 0, 0, 0};
    dos_call(&r);
    __builtin_unreachable();
}

// AH = 4Ah: resize the block at ES (the PSP) to BX paragraphs, ending at
// the top of the stack. The result is not examined.
void shrink_memory() {
    DosRegisters r{0x4A00, static_cast<uint16_t>((address(__stack_top) + 15) >> 4), 0, 0};
    dos_call(&r);
}

}  // namespace qdx::platform
