/* A flat .COM image: loaded at offset 100h of its segment, code and data
   together, then the zeroed .bss and the 256-byte stack. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    /* Data keeps the alignment the compiler gave it (words at even
       addresses), which its code may rely on. */
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    __bss_start = .;
    .bss (NOLOAD) : { *(.bss .bss.* COMMON) }
    __bss_end = .;
    . = ALIGN(2);
    __stack_bottom = .;
    . += 256;
    __stack_top = .;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.got*) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors cannot run in the .COM program")
ASSERT(__stack_top <= 0xFFF0, "the program does not fit one 64 KB segment")
