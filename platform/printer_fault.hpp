// What the hosted layers do when the form cannot be printed: the dialog
// goes on unchanged, and at its end one line on standard error says why
// and the exit code becomes 2. Shared by the POSIX and the Windows layer.
#pragma once

#include <stdint.h>

#include "text/pool.hpp"

namespace qdx::platform {

inline constexpr uint8_t exit_form_not_printed = 2;

// A zero-terminated text as a counted one.
inline Text text_of(const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0') ++n;
    return Text{text, n};
}

// Writes `length` bytes of a fault line to standard error.
using ErrorWrite = void (*)(const char* text, uint32_t length);

// "qdx: the order form was not printed: " `reason` `detail` `line_end`.
void report_printer_fault(ErrorWrite write, const char* line_end, const char* reason,
                          Text detail = Text{nullptr, 0});

// The exit code once printing is finished: a normal end becomes 2 when the
// form was not printed; an input failure keeps its own code.
inline uint8_t exit_code_after_printing(uint8_t exit_code, bool form_lost) {
    return form_lost && exit_code == 0 ? exit_form_not_printed : exit_code;
}

}  // namespace qdx::platform
