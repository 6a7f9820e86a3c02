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
                          const char* detail) {
    const char* parts[] = {"qdx: the order form was not printed: ", reason, detail, line_end};
    for (const char* part : parts)
        if (part != nullptr) write(part, length_of(part));
}

const char* decimal_text(uint32_t value, char (&buffer)[11]) {
    char* at = buffer + sizeof buffer - 1;
    *at = '\0';
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return at;
}

}  // namespace qdx::platform
