// The printer channel of the hosted layers. What is written to it is
// gathered in a static buffer and handed over in as few writes as can be:
// at the closing form feed, when the buffer is full, and at exit. So the
// form leaves in one piece: appenders to one fd-4 file get whole forms,
// and a run killed before its form is finished leaves none of it.
//
// The printer is fd 4 when the program was started with it open, else
// the platform's own way of printing (lp through a pipe, a GDI job). The
// choice is made once, when the first bytes are handed over. A fault does
// not stop the dialog; it is reported once, at exit.
#pragma once

#include <stdint.h>

namespace qdx::platform {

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

// What fd4_write gives when there is no fd 4 to write to.
inline constexpr uint32_t fd4_closed = 0xFFFFFFFE;

// The bytes gathered before they are handed over: more than the largest
// form, so that a form goes out whole.
inline constexpr uint16_t printer_buffer_size = 4096;

// Every write to the printer channel.
void printer_write(const char* data, uint16_t count);

// At exit: hands over what is left, ends the job, and when the form was not
// printed whole says why on standard error and returns true.
bool printer_finish();

// What each hosted layer provides for it, its own way out.
namespace printer_port {

// Writes all of `data` to fd 4; 0, the system's error, or fd4_closed when
// the program was started without fd 4, which is asked at the first write
// only.
uint32_t fd4_write(const char* data, uint32_t count);

// Starts the platform's own printing; a fault when it cannot.
PrinterFault device_start();

// Hands bytes to the started job.
void device_write(const char* data, uint32_t count);

// Ends the started job; the fault that lost the form, if any.
PrinterFault device_finish();

// The system's text for an error, zero-terminated, in `buffer`.
const char* error_text(uint32_t error, char (&buffer)[256]);

// Writes to standard error, and the platform's line end there.
void write_error(const char* text, uint32_t length);
extern const char error_line_end[];

}  // namespace printer_port

}  // namespace qdx::platform
