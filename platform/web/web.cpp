// The web platform layer: the core as a WebAssembly module in a page. Its
// three imports come from the page's script: a read of the answers typed
// (which waits for the buyer; the module is made able to wait by binaryen's
// asyncify, for this import only), a write of bytes to a channel, and the
// end of the program, which does not return here.
#include <stdint.h>

#include "order/entry.hpp"
#include "platform/hosted/hosted.hpp"

extern "C" {

// Up to `count` bytes of standard input; 0 at its end, negative on an error.
__attribute__((import_module("qdx"), import_name("read"))) int32_t qdx_read(char* buffer,
                                                                            int32_t count);
__attribute__((import_module("qdx"), import_name("write"))) void qdx_write(int32_t channel,
                                                                           const char* data,
                                                                           int32_t count);
[[noreturn]] __attribute__((import_module("qdx"), import_name("exit"))) void qdx_exit(
    int32_t code);

}  // extern "C"

namespace qdx {

// Answers pasted or fed from elsewhere may end in LF alone, and the last
// may have no line end: the shared translation makes the same dialog of
// them as on the other hosted platforms.
int16_t hosted::read_input(char* buffer, uint16_t count) {
    return static_cast<int16_t>(qdx_read(buffer, count));
}

// The page shows standard output and standard error; it has no fd 4.
// Inlined into the printer channel, which is then seen to meet no fd-4
// fault: what it would tell of one is left out of the module.
[[gnu::always_inline]] hosted::WriteResult hosted::write_channel(Channel channel,
                                                                 const char* data,
                                                                 uint32_t count) {
    if (channel == channel_printer) return no_fd4;
    qdx_write(channel, data, static_cast<int32_t>(count));
    return all_written;
}

[[gnu::always_inline]] hosted::WriteResult hosted::close_fd4() { return no_fd4; }

void hosted::exit_program(uint8_t exit_code) { qdx_exit(exit_code); }

const char* hosted::error_text(uint32_t, char (&buffer)[256]) {
    buffer[0] = '\0';
    return buffer;
}

const char hosted::error_line_end[] = "\n";

// The printer is the page's own form: the bytes go to the page, which lays
// them out on a sheet and opens the browser's print dialog.
hosted::PrinterFault hosted::printer_start() { return no_printer_fault; }

void hosted::printer_put(const char* data, uint32_t count) {
    qdx_write(channel_printer, data, static_cast<int32_t>(count));
}

hosted::PrinterFault hosted::printer_end() { return no_printer_fault; }

}  // namespace qdx

namespace {

// Where asyncify keeps the frames of a read that waits: its two pointers,
// then the saved frames. The page hands it over at each wait.
struct UnwindArea {
    uint32_t next;
    uint32_t end;
    alignas(16) unsigned char frames[1024];
};

UnwindArea unwind_area;

}  // namespace

extern "C" {

__attribute__((export_name("qdx_unwind_area"))) UnwindArea* qdx_unwind_area() {
    unwind_area.next = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(unwind_area.frames));
    unwind_area.end = unwind_area.next + sizeof unwind_area.frames;
    return &unwind_area;
}

// Runs the whole dialog; it ends through the exit import.
__attribute__((export_name("qdx_main"))) void qdx_main() { qdx::run_order_dialog(); }

}  // extern "C"
