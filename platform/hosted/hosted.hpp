// What the hosted layers (POSIX, Windows, the web page) share: the four
// platform operations of console/platform.hpp, written once in channels.cpp
// over the few operations below, which each layer provides in its own
// files, and nothing else of the platform: a new layer, or a new printer
// for a layer (an lpr beside lp), is a new file.
//
// channels.cpp: standard input with lone LFs made CR LF (line_ends.hpp);
// the printer channel, whose bytes are gathered and handed over whole, to
// fd 4 when the program was started with it, else to the layer's own
// printer; a printer fault told once, at exit, in one line on standard
// error, with exit code 2.
#pragma once

#include <stdint.h>

#include "console/platform.hpp"

namespace qdx::hosted {

// How a write ended. `error` is the system's error for a failed write, or
// 0 for a write that took no bytes, which no system error stands for.
struct WriteResult {
    enum class Outcome : uint8_t {
        written,    // every byte
        not_open,   // channel 4: the program was started without an fd 4
        failed,     // of a file, nothing stays: none written, or taken back
        part_left,  // the part written stays in the file: it could not be taken back
        part_left_unlocked,  // the same, because the file could not be locked
        locked_out,    // another program kept the file locked: nothing written
        not_writable,  // fd 4 is open, but not for writing
        close_failed,  // the file's close failed: the form may not have reached it
        // fd 4, not a file, took no bytes for the wait's limit; `error` is
        // how many of the form's it took before, which stay there
        stalled,
    };
    Outcome outcome;
    uint32_t error;
};

inline constexpr WriteResult all_written{WriteResult::Outcome::written, 0};
inline constexpr WriteResult no_fd4{WriteResult::Outcome::not_open, 0};
inline constexpr WriteResult write_failed(uint32_t error) {
    return {WriteResult::Outcome::failed, error};
}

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

// ---- What each hosted layer provides --------------------------------------

// Reads standard input as it comes: a count, 0 at the end, negative on an
// error.
int16_t read_input(char* buffer, uint16_t count);

// Writes all of `data` to channel 1, 2 or 4 (fd 4). Channel 4 is asked
// whether it is open at its first write only. A write to a file that fails
// part way takes back what this run wrote, where it can be sure the bytes
// are its own, so that the file keeps whole forms only.
WriteResult write_channel(Channel channel, const char* data, uint32_t count);

// Closes fd 4 once, after the form went to it: a file is closed, and how
// that went is given (`close_failed` when it did not); of anything else
// there, `written`.
WriteResult close_fd4();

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

}  // namespace qdx::hosted
