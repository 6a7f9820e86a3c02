#include "platform/printer_fault.hpp"

namespace qdx::platform {

namespace {

uint32_t length_of(const char* text) {
    uint32_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

}  // namespace

void report_printer_fault(ErrorWrite write, const char* line_end, const char* reason,
                          Text detail) {
    const char* opening = "qdx: the order form was not printed: ";
    write(opening, length_of(opening));
    write(reason, length_of(reason));
    if (detail.length != 0) write(detail.data, detail.length);
    write(line_end, length_of(line_end));
}

}  // namespace qdx::platform
