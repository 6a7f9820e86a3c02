# CLOSE4.COM: closes handle 4 and runs QDX.COM in the same console, so that
# QDX.COM starts with no printer handle; ends with QDX.COM's exit code (99
# when it cannot be started). Built by the tests for DOSBox.
    .code16
    .text
    .globl _start
_start:
    # Keep only the first 4 KB of this program's block, its stack at the
    # top of them, so that DOS has room for QDX.COM.
    movw    $0x1000, %sp
    movw    $0x4A00, %ax
    movw    $0x1000 / 16, %bx
    int     $0x21
    # Close handle 4; the child gets a copy of this handle table.
    movw    $0x3E00, %ax
    movw    $4, %bx
    int     $0x21
    # Run QDX.COM with an empty command tail.
    movw    %cs, tail_segment
    movw    %cs, fcb1_segment
    movw    %cs, fcb2_segment
    movw    %sp, saved_sp
    movw    $0x4B00, %ax
    movw    $program, %dx
    movw    $parameters, %bx
    int     $0x21
    # Old DOS versions return with only CS kept.
    movw    %cs, %cx
    movw    %cx, %ss
    movw    %cs:saved_sp, %sp
    movw    %cx, %ds
    movw    %cx, %es
    movb    $99, %al
    jc      done
    movb    $0x4D, %ah
    int     $0x21
done:
    movb    $0x4C, %ah
    int     $0x21

program:
    .asciz  "QDX.COM"
tail:
    .byte   0, 13
fcb:
    .byte   0
    .fill   15, 1, 0
parameters:
    .word   0                 # this program's environment
    .word   tail
tail_segment:
    .word   0
    .word   fcb
fcb1_segment:
    .word   0
    .word   fcb
fcb2_segment:
    .word   0
saved_sp:
    .word   0
