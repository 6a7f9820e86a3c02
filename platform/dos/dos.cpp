// The DOS platform layer: a tiny-model .COM program (CS = DS = ES = SS =
// the PSP's segment) that reaches DOS only through INT 21h. Every
// interrupt call the program makes is in this file.
#include <stdint.h>

#include "console/platform.hpp"
#include "order/order.hpp"

// From the linker script: the end of .bss and the top of the 256-byte
// stack that follows it.
extern "C" char __bss_start[], __bss_end[], __stack_top[];

// Entry at 100h. First the processor: the rest of the program is compiled
// for a 386 (32-bit operand and address prefixes), which an 8086, 8088,
// 80186 or 286 would run as other instructions. The FLAGS test tells them
// apart with plain 8086 instructions: an 8086/8088/80186 cannot clear FLAGS
// bits 12 to 15, a 286 in real mode cannot set them, a 386 can do both.
// Older processors get one line on standard error and exit code 3, before
// anything else is done. Then the stack moves to its place above the
// program, .bss is cleared, and the dialog runs; it never returns.
asm(R"(
    .section .text.start, "ax"
    .globl _start
    .code16
_start:
    pushf
    pushf
    popw    %ax
    andw    $0x0FFF, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      .Lolder_processor
    movw    $0x7000, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    popf
    testw   $0x7000, %ax
    jnz     .Lprocessor_ok
.Lolder_processor:
    movw    $0x4000, %ax
    movw    $2, %bx
    movw    $.Lneeds_386_end - .Lneeds_386, %cx
    movw    $.Lneeds_386, %dx
    int     $0x21
    movw    $0x4C03, %ax
    int     $0x21
.Lneeds_386:
    .ascii  "QDX needs an 80386 or later processor."
    .byte   13, 10
.Lneeds_386_end:
.Lprocessor_ok:
    .code16gcc
    movl    $__stack_top, %esp
    cld
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb
    calll   _ZN3qdx16run_order_dialogEv
)");

namespace qdx::platform {

// AH = 3Fh: read CX bytes from handle BX into DS:DX. Carry set means an
// error code in AX; otherwise AX is the count, 0 at the end of input.
int16_t read(Channel channel, char* buffer, uint16_t count) {
    uint16_t result;
    bool failed;
    asm volatile("int $0x21"
                 : "=a"(result), "=@ccc"(failed)
                 : "a"(uint16_t{0x3F00}), "b"(channel), "c"(count),
                   "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer)))
                 : "memory");
    if (failed) return -1;
    return static_cast<int16_t>(result);
}

namespace {

// The DOS error of the first write to the printer that failed, or that took
// less than it was given; 0 while none has. A form that did not reach the
// printer must not end as a success.
uint16_t printer_error;

constexpr uint16_t invalid_handle = 6;

}  // namespace

// AH = 40h: write CX bytes from DS:DX to handle BX. Carry set means an
// error code in AX; otherwise AX is the count written. Only the printer's
// result is examined: there is nobody to tell when the screen fails.
void write(Channel channel, const char* data, uint16_t count) {
    uint16_t result;
    bool failed;
    asm volatile("int $0x21"
                 : "=a"(result), "=@ccc"(failed)
                 : "a"(uint16_t{0x4000}), "b"(channel), "c"(count),
                   "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data)))
                 : "memory");
    if (channel == channel_printer && printer_error == 0 && (failed || result != count))
        printer_error = failed ? result : 0xFFFF;
}

// AH = 4Ch: end the program with the return code in AL. A normal end whose
// form did not reach the printer says why and ends with 2, as the other
// platforms do.
void terminate(uint8_t exit_code) {
    if (exit_code == 0 && printer_error != 0) {
        static const char not_printed[] = "qdx: the order form was not printed: ";
        static const char not_open[] = "handle 4 is not open\r\n";
        static const char refused[] = "the printer did not take the form\r\n";
        write(channel_error, not_printed, sizeof not_printed - 1);
        if (printer_error == invalid_handle)
            write(channel_error, not_open, sizeof not_open - 1);
        else
            write(channel_error, refused, sizeof refused - 1);
        exit_code = 2;
    }
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | exit_code)) : "memory");
    __builtin_unreachable();
}

// AH = 4Ah: resize the block at ES (the PSP) to BX paragraphs, ending at
// the top of the stack. AX and, on failure, BX are changed; the result is
// not examined.
void shrink_memory() {
    uint16_t paragraphs =
        static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__stack_top) + 15) >> 4);
    uint16_t ignored;
    asm volatile("int $0x21"
                 : "=a"(ignored), "+b"(paragraphs)
                 : "a"(uint16_t{0x4A00})
                 : "memory", "cc");
}

}  // namespace qdx::platform
