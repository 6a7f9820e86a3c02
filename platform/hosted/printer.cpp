// The printer channel: what is written to it is gathered in a static buffer
// and handed over in as few writes as can be: at the closing form feed,
// when the buffer is full, and at exit. So the form leaves in one piece:
// appenders to one fd-4 file get whole forms, and a run killed before its
// form is finished leaves none of it. The first hand-over decides where
// the form goes: fd 4 when the program was started with it, else the
// layer's own printer. A fault does not stop the dialog; it is told once,
// at exit.
#include "console/decimal.hpp"
#include "platform/hosted/hosted.hpp"

namespace qdx::hosted {

namespace {

enum class Printer : uint8_t { undecided, fd4, device, failed };

struct PrinterState {
    Printer mode;
    uint16_t used;
    PrinterFault fault;  // the first fault of fd 4, or why the job never started
    char buffer[printer_buffer_size];
};

PrinterState printer;

void hand_over() {
    if (printer.used == 0) return;
    if (printer.mode == Printer::undecided || printer.mode == Printer::fd4) {
        const uint32_t error = write_channel(channel_printer, printer.buffer, printer.used);
        if (error == not_open && printer.mode == Printer::undecided) {
            printer.fault = printer_start();
            printer.mode = printer.fault.reason == nullptr ? Printer::device : Printer::failed;
        } else {
            printer.mode = Printer::fd4;
            // Every later write is still tried; the first fault is the one told.
            if (error != 0 && printer.fault.reason == nullptr)
                printer.fault = printer_error("", error);
        }
    }
    if (printer.mode == Printer::device) printer_put(printer.buffer, printer.used);
    printer.used = 0;
}

Text text_of(const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0') ++n;
    return Text{text, n};
}

}  // namespace

void printer_write(const char* data, uint16_t count) {
    while (count != 0) {
        uint16_t n = static_cast<uint16_t>(printer_buffer_size - printer.used);
        if (n > count) n = count;
        for (uint16_t i = 0; i < n; ++i) printer.buffer[printer.used + i] = data[i];
        printer.used = static_cast<uint16_t>(printer.used + n);
        data += n;
        count = static_cast<uint16_t>(count - n);
        if (printer.used == printer_buffer_size) hand_over();
    }
    if (printer.used != 0 && printer.buffer[printer.used - 1] == '\f') hand_over();
}

uint8_t printer_finish(uint8_t exit_code) {
    hand_over();
    const PrinterFault fault = printer.mode == Printer::device ? printer_end() : printer.fault;
    if (fault.reason == nullptr) return exit_code;
    // "qdx: the order form was not printed: " reason detail, line end.
    char text[256];
    Text detail{nullptr, 0};
    if (fault.detail == PrinterFault::Detail::error)
        detail = text_of(error_text(fault.value, text));
    else if (fault.detail == PrinterFault::Detail::number)
        detail = format_decimal(fault.value);
    const Text parts[] = {text_of("qdx: the order form was not printed: "), text_of(fault.reason),
                          detail, text_of(error_line_end)};
    for (const Text& part : parts)
        if (part.length != 0) write_channel(channel_error, part.data, part.length);
    return exit_code == 0 ? exit_form_not_printed : exit_code;
}

}  // namespace qdx::hosted
