# The start-up code, the one way to DOS and the helper routines that the
# translated code calls, in 8086 assembly.
#
# The translated code keeps the MSP430 registers as tools/msp430_to_8086
# maps them: r9 in DI, r10 in SI, r12 in CX, r13 in BX, r14 in DX, and r4 to
# r8, r11 and r15 in the words __qdx_r4 ... (defined by the translated
# code); SP is SP, AX and BP are scratch. A routine called as a C function
# follows the MSP430 calling convention in those terms: arguments in r12 to
# r15, the result in r12 (and r13 for 32 bits); it may change r11 to r15,
# AX, BP and the flags, and keeps r4 to r10 and SP.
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

# The MSP430 status word, rebuilt in AX from the 8086 flags: C (bit 0),
# Z (bit 1), N (bit 2) and V (bit 8). The carry is found where the code
# before left it: in CF, in not CF (after sub and cmp, where CF is the
# borrow) or in not ZF (after and, bit and xor). Every register but AX, and
# the flags, are kept. Z, N and V come from ZF, SF and OF.
        .section .text.qdx_sr, "ax"
        .globl  __qdx_sr_cf, __qdx_sr_notcf, __qdx_sr_notzf
.Lznv:                          # 2(%bp): the flags; gives Z, N and V in AX
        xorw    %ax, %ax
        testb   $0x40, 2(%bp)
        jz      1f
        orb     $2, %al
1:      testb   $0x80, 2(%bp)
        jz      2f
        orb     $4, %al
2:      testb   $0x08, 3(%bp)
        jz      3f
        orb     $1, %ah
3:      ret
__qdx_sr_cf:
        pushf
        pushw   %bp
        movw    %sp, %bp
        call    .Lznv
        testb   $0x01, 2(%bp)
        jz      .Lsr_done
.Lsr_carry:
        orb     $1, %al
.Lsr_done:
        popw    %bp
        popf
        ret
__qdx_sr_notcf:
        pushf
        pushw   %bp
        movw    %sp, %bp
        call    .Lznv
        testb   $0x01, 2(%bp)
        jz      .Lsr_carry
        jmp     .Lsr_done
__qdx_sr_notzf:
        pushf
        pushw   %bp
        movw    %sp, %bp
        call    .Lznv
        testb   $0x40, 2(%bp)
        jz      .Lsr_carry
        jmp     .Lsr_done

# r12 = r12 * r13 (the low 16 bits).
        .section .text.__mspabi_mpyi, "ax"
        .globl  __mspabi_mpyi
__mspabi_mpyi:
        movw    %cx, %ax
        mulw    %bx
        movw    %ax, %cx
        ret

# r13:r12 = r13:r12 * r15:r14 (the low 32 bits): the low words' whole
# product, and the low halves of the two cross products in the high word.
        .section .text.__mspabi_mpyl, "ax"
        .globl  __mspabi_mpyl
__mspabi_mpyl:
        movw    %dx, %bp
        movw    %bx, %ax
        mulw    %bp
        movw    %ax, %bx
        movw    __qdx_r15, %ax
        mulw    %cx
        addw    %ax, %bx
        movw    %cx, %ax
        mulw    %bp
        addw    %dx, %bx
        movw    %ax, %cx
        ret

# r12 = r12 / r13 and r12 = r12 % r13, unsigned.
        .section .text.__mspabi_divu, "ax"
        .globl  __mspabi_divu
__mspabi_divu:
        movw    %cx, %ax
        xorw    %dx, %dx
        divw    %bx
        movw    %ax, %cx
        ret
        .section .text.__mspabi_remu, "ax"
        .globl  __mspabi_remu
__mspabi_remu:
        movw    %cx, %ax
        xorw    %dx, %dx
        divw    %bx
        movw    %dx, %cx
        ret

# r13:r12 = r13:r12 / r15:r14 and r13:r12 = r13:r12 % r15:r14, unsigned,
# one quotient bit a step. The remainder grows in DI:SI, which are kept.
        .section .text.__mspabi_divul, "ax"
        .globl  __mspabi_divul, __mspabi_remul
__mspabi_divul:
        call    .Ldivide
        popw    %di
        popw    %si
        ret
__mspabi_remul:
        call    .Ldivide
        movw    %si, %cx
        movw    %di, %bx
        popw    %di
        popw    %si
        ret
.Ldivide:
        popw    %ax             # the return address goes above the saved SI, DI
        pushw   %si
        pushw   %di
        pushw   %ax
        xorw    %si, %si
        xorw    %di, %di
        movw    $32, %bp
1:      shlw    %cx
        rclw    %bx
        rclw    %si
        rclw    %di
        jc      2f              # 33 bits are more than any divisor
        cmpw    __qdx_r15, %di
        jb      3f
        ja      2f
        cmpw    %dx, %si
        jb      3f
2:      subw    %dx, %si
        sbbw    __qdx_r15, %di
        incw    %cx             # the quotient bit; the shift left bit 0 clear
3:      decw    %bp
        jnz     1b
        ret

# The block copy and fill the compiler may call: r12 the destination, r13
# the source or the byte, r14 the count; r12 is returned.
        .section .text.memcpy, "ax"
        .globl  memcpy
memcpy:
        pushw   %si
        pushw   %di
        movw    %cx, %di
        movw    %bx, %si
        movw    %cx, %ax
        movw    %dx, %cx
        rep movsb
        movw    %ax, %cx
        popw    %di
        popw    %si
        ret
        .section .text.memset, "ax"
        .globl  memset
memset:
        pushw   %di
        movw    %cx, %di
        movw    %cx, %bp
        movw    %bx, %ax
        movw    %dx, %cx
        rep stosb
        movw    %bp, %cx
        popw    %di
        ret
