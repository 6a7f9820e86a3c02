// The five platform operations, the same for every hosted layer, and the
// printer channel behind them.
//
// What is written to the printer channel is gathered in a static buffer
// and handed over in as few writes as can be: at the closing form feed,
// when the buffer is full, and at exit. So the form leaves in one piece:
// appenders to one fd-4 file get whole forms, and a run killed before its
// form is finished leaves none of it. The first hand-over decides where
// the form goes: fd 4 when the program was started with it, else the
// layer's own printer. A fault does not stop the dialog; it is told once,
// at exit.
#include "console/decimal.hpp"
#include "platform/hosted/hosted.hpp"
#include "platform/hosted/line_ends.hpp"

namespace qdx {

namespace hosted {

namespace {

// More than the largest form, so that a form goes out whole.
constexpr uint16_t printer_buffer_size = 4096;

constexpr uint8_t exit_form_not_printed = 2;

enum class Printer : uint8_t { undecided, fd4, fd4_closed, device, failed };

struct PrinterState {
    Printer mode;
    uint16_t used;
    PrinterFault fault;      // the first fault of fd 4, or why the job never started
    const char* fault_tail;  // what that fault of fd 4 left in the file, if anything
    char buffer[printer_buffer_size];
};

PrinterState printer;

// The first failed write to fd 4, as it will be told: the error (none for
// a write that took nothing), then what was left in the file. Inlined
// where a layer's fd-4 writes are seen never to fail (the web page's),
// it leaves no text of a fault behind.
[[gnu::always_inline]] inline void keep_fd4_fault(WriteResult result) {
    if (result.outcome == WriteResult::Outcome::written ||
        result.outcome == WriteResult::Outcome::not_open || printer.fault.reason != nullptr)
        return;
    using Outcome = WriteResult::Outcome;
    if (result.outcome == Outcome::locked_out)
        printer.fault = printer_fault("the form file stayed locked by another program");
    else if (result.outcome == Outcome::not_writable)
        printer.fault = printer_fault("fd 4 is not open for writing");
    else if (result.outcome == Outcome::close_failed)
        printer.fault = printer_error("closing the form file: ", result.error);
    else if (result.outcome == Outcome::stalled)
        printer.fault = result.error == 0
                            ? printer_fault("fd 4 stopped taking the form; none of it went")
                            : printer_number("fd 4 stopped taking the form after ", result.error);
    else
        printer.fault = result.error == 0 ? printer_fault("a write took no bytes")
                                          : printer_error("", result.error);
    if (result.outcome == Outcome::close_failed)
        printer.fault_tail = "; the form may not have reached the file";
    else if (result.outcome == Outcome::stalled && result.error != 0)
        printer.fault_tail = " bytes; the part written cannot be taken back";
    else if (result.outcome == WriteResult::Outcome::part_left)
        printer.fault_tail = "; the part written could not be taken back from the file";
    else if (result.outcome == WriteResult::Outcome::part_left_unlocked)
        printer.fault_tail =
            "; the file could not be locked, so the part written was not taken back";
}

void hand_over() {
    if (printer.used == 0) return;
    if (printer.mode == Printer::undecided || printer.mode == Printer::fd4) {
        const WriteResult result = write_channel(channel_printer, printer.buffer, printer.used);
        if (result.outcome == WriteResult::Outcome::not_open &&
            printer.mode == Printer::undecided) {
            printer.fault = printer_start();
            printer.mode = printer.fault.reason == nullptr ? Printer::device : Printer::failed;
        } else {
            printer.mode = Printer::fd4;
            // Every later write is still tried; the first fault is the one told.
            keep_fd4_fault(result);
        }
    }
    if (printer.mode == Printer::device) printer_put(printer.buffer, printer.used);
    printer.used = 0;
}

void write_printer(const char* data, uint16_t count) {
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

Text text_of(const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0') ++n;
    return Text{text, n};
}

// After the form: hands over what is left and closes fd 4 when the form
// went there. A file's close may be the first to tell of a failed write.
void close_printer_channel() {
    hand_over();
    if (printer.mode != Printer::fd4) return;
    keep_fd4_fault(close_fd4());
    printer.mode = Printer::fd4_closed;
}

// At exit: closes the channel if the form left it open and ends the job;
// when the form was not printed whole, says why on standard error. Gives
// the exit code to end with: a normal end becomes 2 when the form was
// lost; an input failure keeps its own code.
uint8_t finish_printer(uint8_t exit_code) {
    close_printer_channel();
    const PrinterFault fault = printer.mode == Printer::device ? printer_end() : printer.fault;
    if (fault.reason == nullptr) return exit_code;
    char text[256];
    Text detail{nullptr, 0};
    if (fault.detail == PrinterFault::Detail::error)
        detail = text_of(error_text(fault.value, text));
    else if (fault.detail == PrinterFault::Detail::number)
        detail = format_decimal(fault.value);
    // "qdx: the order form was not printed: " reason detail tail, line end.
    const Text parts[] = {text_of("qdx: the order form was not printed: "), text_of(fault.reason),
                          detail, text_of(printer.fault_tail == nullptr ? "" : printer.fault_tail),
                          text_of(error_line_end)};
    for (const Text& part : parts)
        if (part.length != 0) write_channel(channel_error, part.data, part.length);
    return exit_code == 0 ? exit_form_not_printed : exit_code;
}

LoneLfTranslation input;

}  // namespace

}  // namespace hosted

int16_t platform::read(Channel channel, char* buffer, uint16_t count) {
    if (channel != channel_input) return -1;
    return hosted::read_translated(hosted::input, buffer, count);
}

void platform::write(Channel channel, const char* data, uint16_t count) {
    if (channel == channel_printer)
        hosted::write_printer(data, count);
    else
        hosted::write_channel(channel, data, count);  // like a full disk: the dialog goes on
}

void platform::close_printer() { hosted::close_printer_channel(); }

void platform::terminate(uint8_t exit_code) {
    hosted::exit_program(hosted::finish_printer(exit_code));
}

void platform::shrink_memory() {}

}  // namespace qdx
