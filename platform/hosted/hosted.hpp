// What the hosted layers (POSIX, Windows, the web page) share: the four
// platform operations of console/platform.hpp, written once here over a
// few operations of the layer's own.
//
// Here: standard input with lone LFs made CR LF (line_ends.hpp); the
// printer channel, whose bytes are gathered and handed over whole, to fd 4
// when the program was started with it, else to the layer's own printer;
// a printer fault told once, at exit, in one line on standard error, with
// exit code 2.
//
// A hosted layer defines each function below, in its own files, and
// nothing else of the platform: a new layer, or a new printer for a layer
// (an lpr beside lp), is a new file.
#pragma once

#include <stdint.h>

#include "console/platform.hpp"

namespace qdx::hosted {

// Why the form was not printed: a reason, then a system error's text or a
// number, or nothing more. No reason means no fault.
struct PrinterFault {
    enum class Detail : uint8_t { none, error, number };
    const char* reason;
    Detail detail;
    uint32_t value;
};

inline constexpr PrinterFault no_printer_fault{nullptr, PrinterFault::Detail::none, 0};

inline constexpr PrinterFault printer_fault(const char* reason) {
    return {reason, PrinterFault::Detail::none, 0};
}
inline constexpr PrinterFault printer_error(const char* reason, uint32_t error) {
    return {reason, PrinterFault::Detail::error, error};
}
inline constexpr PrinterFault printer_number(const char* reason, uint32_t number) {
    return {reason, PrinterFault::Detail::number, number};
}

// What write_channel gives for channel 4 when the program has no fd 4.
inline constexpr uint32_t not_open = 0xFFFFFFFE;

// ---- What each hosted layer provides --------------------------------------

// Reads standard input as it comes: a count, 0 at the end, negative on an
// error.
int16_t read_input(char* buffer, uint16_t count);

// Writes all of `data` to channel 1, 2 or 4 (fd 4). Gives 0, the system's
// error, or for channel 4 `not_open` when the program was started without
// an fd 4, which is asked at its first write only.
uint32_t write_channel(Channel channel, const char* data, uint32_t count);

// Ends the program with the exit code.
[[noreturn]] void exit_program(uint8_t exit_code);

// The system's text for an error, zero-terminated, in `buffer` or static.
const char* error_text(uint32_t error, char (&buffer)[256]);

// The line end of the platform's standard error, zero-terminated.
extern const char error_line_end[];

// The layer's own printer, for when there is no fd 4: starts a job (or
// says why it cannot), takes its bytes, and ends it with the fault that
// lost the form, if any.
PrinterFault printer_start();
void printer_put(const char* data, uint32_t count);
PrinterFault printer_end();

// ---- What the shared piece offers them ------------------------------------

// The bytes gathered before they are handed over: more than the largest
// form, so that a form goes out whole.
inline constexpr uint16_t printer_buffer_size = 4096;

inline constexpr uint8_t exit_form_not_printed = 2;

// Every write to the printer channel.
void printer_write(const char* data, uint16_t count);

// At exit: hands over what is left and ends the job; when the form was not
// printed whole, says why on standard error. Gives the exit code to end
// with: a normal end becomes 2 when the form was lost; an input failure
// keeps its own code.
uint8_t printer_finish(uint8_t exit_code);

}  // namespace qdx::hosted
