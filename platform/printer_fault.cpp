/*
 * Sends a printer fault line to the caller's writer part by part, without joining it in a buffer.
 */
#include "platform/printer_fault.hpp"

namespace qdx::platform {

void report_printer_fault(ErrorWrite write, const char* line_end, const char* reason,
                          Text detail) {
    const Text parts[] = {text_of("qdx: the order form was not printed: "), text_of(reason),
                          detail, text_of(line_end)};
    // An empty part, such as the default null detail, is never passed to `write`.
    for (const Text& part : parts)
        if (part.length != 0) write(part.data, part.length);
}

}  // namespace qdx::platform
