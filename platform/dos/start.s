# The DOS start-up and the one way to DOS, in 8086 assembly, linked before
# the translator's runtime (translator/runtime.s) and the translated code,
# whose register map (translator/registers.hpp) this follows: r12 in CX,
# the result in r12; r4 to r10 (r10 in SI) kept.
        .code16
        .arch i8086

# Entry at 100h, with CS = DS = ES = SS = the PSP's segment and SP at the
# top of the segment. The stack moves to its place above the program, .bss
# is cleared, and the dialog runs; it never returns.
        .section .text.start, "ax"
        .globl  _start
_start:
        movw    $__stack_top, %sp
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        call    run_order_dialog

# bool dos_call(DosRegisters* r): INT 21h with AX, BX, CX and DX from the
# block at r12 (in that order). The block then holds what DOS left in
# them, and the result is the carry: 1 when DOS reports an error.
        .section .text.dos_call, "ax"
        .globl  dos_call
dos_call:
        pushw   %si
        movw    %cx, %si
        movw    (%si), %ax
        movw    2(%si), %bx
        movw    4(%si), %cx
        movw    6(%si), %dx
        int     $0x21
        movw    %ax, (%si)
        movw    %bx, 2(%si)
        movw    %cx, 4(%si)
        movw    %dx, 6(%si)
        sbbw    %cx, %cx
        negw    %cx
        popw    %si
        ret

