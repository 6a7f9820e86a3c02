#include "platform/printer.hpp"

#include "console/decimal.hpp"
#include "platform/printer_fault.hpp"

namespace qdx::platform {

namespace {

enum class Printer : uint8_t { undecided, fd4, device, failed };

struct PrinterState {
    Printer mode;
    uint16_t used;
    PrinterFault fault;  // the first fault of fd 4, or why the job never started
    char buffer[printer_buffer_size];
};

PrinterState printer;

// The first bytes handed over decide where the form goes: fd 4 when the
// program was started with it, else the platform's own printing.
void hand_over() {
    if (printer.used == 0) return;
    if (printer.mode == Printer::undecided || printer.mode == Printer::fd4) {
        const uint32_t error = printer_port::fd4_write(printer.buffer, printer.used);
        if (error == fd4_closed && printer.mode == Printer::undecided) {
            printer.fault = printer_port::device_start();
            printer.mode = printer.fault.reason == nullptr ? Printer::device : Printer::failed;
        } else {
            printer.mode = Printer::fd4;
            // Every later write is still tried; the first fault is the one told.
            if (error != 0 && printer.fault.reason == nullptr)
                printer.fault = printer_error("", error);
        }
    }
    if (printer.mode == Printer::device) printer_port::device_write(printer.buffer, printer.used);
    printer.used = 0;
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

bool printer_finish() {
    hand_over();
    const PrinterFault fault =
        printer.mode == Printer::device ? printer_port::device_finish() : printer.fault;
    if (fault.reason == nullptr) return false;
    char text[256];
    Text detail{nullptr, 0};
    if (fault.detail == PrinterFault::Detail::error)
        detail = text_of(printer_port::error_text(fault.value, text));
    else if (fault.detail == PrinterFault::Detail::number)
        detail = format_decimal(fault.value);
    report_printer_fault(printer_port::write_error, printer_port::error_line_end, fault.reason,
                         detail);
    return true;
}

}  // namespace qdx::platform
