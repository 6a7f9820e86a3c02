# The helper routines that translated code calls, in 8086 assembly: the
# status word rebuilt from the flags, the compiler's arithmetic helpers,
# and memcpy, memmove and memset. Nothing here knows the system it runs on;
# a layer's own start-up (platform/dos/start.s) goes before it.
#
# The translated code keeps the MSP430 registers where the translator's
# register map (translator/registers.hpp) puts them: r9 in DI, r10 in SI,
# r12 in CX, r13 in BX, r14 in DX, and r4 to r8, r11 and r15 in the words
# __qdx_r4 ... (defined by the translated code); SP is SP, AX and BP are
# scratch. Every routine here that the compiler may call is named in the
# translator's list of this file's routines, which a test holds to the
# .globl lines below. A routine called as a C function follows the MSP430
# calling convention in those terms: arguments in r12 to r15, the result in
# r12 (and r13 for 32 bits); it may change r11 to r15, AX, BP and the
# flags, and keeps r4 to r10 and SP.
        .code16
        .arch i8086

# The MSP430 status word, rebuilt in AX from the 8086 flags: C (bit 0),
# Z (bit 1), N (bit 2) and V (bit 8). The carry is found where the code
# before left it: in CF, in not CF (after sub and cmp, where CF is the
# borrow) or in not ZF (after and, bit and xor). Every register but AX, and
# the flags, are kept. Z, N and V come from ZF, SF and OF.
        .section .text.qdx_sr, "ax"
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
# Each helper in a section of its own, so that only those called are linked.
        .section .text.qdx_sr_cf, "ax"
        .globl  __qdx_sr_cf
__qdx_sr_cf:
        pushf
        pushw   %bp
        movw    %sp, %bp
        call    .Lznv
        testb   $0x01, 2(%bp)
        jz      1f
        orb     $1, %al
1:      popw    %bp
        popf
        ret
        .section .text.qdx_sr_notcf, "ax"
        .globl  __qdx_sr_notcf
__qdx_sr_notcf:
        pushf
        pushw   %bp
        movw    %sp, %bp
        call    .Lznv
        testb   $0x01, 2(%bp)
        jnz     1f
        orb     $1, %al
1:      popw    %bp
        popf
        ret
        .section .text.qdx_sr_notzf, "ax"
        .globl  __qdx_sr_notzf
__qdx_sr_notzf:
        pushf
        pushw   %bp
        movw    %sp, %bp
        call    .Lznv
        testb   $0x40, 2(%bp)
        jnz     1f
        orb     $1, %al
1:      popw    %bp
        popf
        ret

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

# r12 = r12 / r13 and r12 = r12 % r13, signed, truncated toward zero. The
# 8086's IDIV faults on -32768 / -1, whose quotient has no 16-bit form:
# a divisor of -1 is a negation instead (and a remainder of 0).
        .section .text.__mspabi_divi, "ax"
        .globl  __mspabi_divi
__mspabi_divi:
        movw    %cx, %ax
        cmpw    $-1, %bx
        je      1f
        cwd
        idivw   %bx
        movw    %ax, %cx
        ret
1:      negw    %cx
        ret
        .section .text.__mspabi_remi, "ax"
        .globl  __mspabi_remi
__mspabi_remi:
        movw    %cx, %ax
        cmpw    $-1, %bx
        je      1f
        cwd
        idivw   %bx
        movw    %dx, %cx
        ret
1:      xorw    %cx, %cx
        ret

# r13:r12 = r13:r12 / r15:r14 and r13:r12 = r13:r12 % r15:r14, signed: the
# unsigned division of the magnitudes, the quotient negative when the signs
# differ, the remainder with the dividend's sign.
        .section .text.__mspabi_divli, "ax"
        .globl  __mspabi_divli, __mspabi_remli
__mspabi_divli:
        movw    %bx, %ax
        xorw    __qdx_r15, %ax
        pushw   %ax             # bit 15: the quotient's sign
        call    .Lmagnitudes
        call    __mspabi_divul
        jmp     .Lsign
__mspabi_remli:
        pushw   %bx             # bit 15: the remainder's sign
        call    .Lmagnitudes
        call    __mspabi_remul
.Lsign:
        popw    %ax
        testw   %ax, %ax
        jns     1f
        negw    %bx
        negw    %cx
        sbbw    $0, %bx
1:      ret
.Lmagnitudes:
        testw   %bx, %bx
        jns     1f
        negw    %bx
        negw    %cx
        sbbw    $0, %bx
1:      testw   $0x8000, __qdx_r15
        jz      2f
        negw    __qdx_r15
        negw    %dx
        sbbw    $0, __qdx_r15
2:      ret

# r12 = r12 << r13, r12 = r12 >> r13 (logical) and r12 = r12 >> r13
# (arithmetic), for counts 0 to 15.
        .section .text.__mspabi_slli, "ax"
        .globl  __mspabi_slli
__mspabi_slli:
        movw    %cx, %ax
        movw    %bx, %cx
        shlw    %cl, %ax
        movw    %ax, %cx
        ret
        .section .text.__mspabi_srli, "ax"
        .globl  __mspabi_srli
__mspabi_srli:
        movw    %cx, %ax
        movw    %bx, %cx
        shrw    %cl, %ax
        movw    %ax, %cx
        ret
        .section .text.__mspabi_srai, "ax"
        .globl  __mspabi_srai
__mspabi_srai:
        movw    %cx, %ax
        movw    %bx, %cx
        sarw    %cl, %ax
        movw    %ax, %cx
        ret

# r13:r12 = r13:r12 << r14, >> r14 (logical) and >> r14 (arithmetic), for
# counts 0 to 31, a bit a step.
        .section .text.__mspabi_slll, "ax"
        .globl  __mspabi_slll
__mspabi_slll:
        movw    %dx, %ax
        testw   %ax, %ax
        jz      2f
1:      shlw    %cx
        rclw    %bx
        decw    %ax
        jnz     1b
2:      ret
        .section .text.__mspabi_srll, "ax"
        .globl  __mspabi_srll
__mspabi_srll:
        movw    %dx, %ax
        testw   %ax, %ax
        jz      2f
1:      shrw    %bx
        rcrw    %cx
        decw    %ax
        jnz     1b
2:      ret
        .section .text.__mspabi_sral, "ax"
        .globl  __mspabi_sral
__mspabi_sral:
        movw    %dx, %ax
        testw   %ax, %ax
        jz      2f
1:      sarw    %bx
        rcrw    %cx
        decw    %ax
        jnz     1b
2:      ret

# The block copy, move and fill the compiler may call: r12 the destination,
# r13 the source or the byte, r14 the count; r12 is returned.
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
        .section .text.memmove, "ax"
        .globl  memmove
memmove:                        # as memcpy, for blocks that may overlap
        cmpw    %bx, %cx
        jbe     memcpy          # a destination below the source: forward
        pushw   %si
        pushw   %di
        movw    %cx, %ax
        movw    %cx, %di
        addw    %dx, %di
        decw    %di
        movw    %bx, %si
        addw    %dx, %si
        decw    %si
        movw    %dx, %cx
        std
        rep movsb
        cld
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
