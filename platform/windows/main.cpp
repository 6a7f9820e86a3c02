// The Windows platform layer: channels 0, 1 and 2 are the standard handles;
// the printer is file descriptor 4 when the C runtime was handed one (cmd's
// `qdx 4>form.txt`), else the user's default Windows printer through GDI.
// Only the Win32 API is used for reading and writing: no C runtime text
// mode, no stdio, no heap.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winspool.h>
#include <io.h>

#include "console/platform.hpp"
#include "order/order.hpp"
#include "platform/line_ends.hpp"
#include "console/decimal.hpp"
#include "platform/printer.hpp"
#include "platform/printer_fault.hpp"

namespace qdx::platform {

namespace {

// ---- Standard input ------------------------------------------------------
//
// The console in line mode ends lines in CR LF; pipes and files from other
// tools may end them in LF alone, which the shared translation makes CR LF.
// At a console, a line that starts with Ctrl-Z is the end of input: some
// consoles read it as 0 bytes, others hand the Ctrl-Z on with its line end.

constexpr char ctrl_z = 0x1A;

struct ConsoleInput {
    bool checked;
    bool is_console;
    bool mid_line;  // the last read did not end a line
    bool ended;
};

ConsoleInput console;

int16_t read_stdin(char* buffer, uint16_t count) {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (!console.checked) {
        DWORD mode = 0;
        console.is_console = GetConsoleMode(handle, &mode) != 0;
        console.checked = true;
    }
    if (console.ended) return 0;
    DWORD got = 0;
    if (!ReadFile(handle, buffer, count, &got, nullptr))
        // The writer of a pipe has gone: that is where the input ends.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    if (console.is_console && got != 0) {
        if (!console.mid_line && buffer[0] == ctrl_z) {
            console.ended = true;
            return 0;
        }
        console.mid_line = buffer[got - 1] != '\n';
    }
    return static_cast<int16_t>(got);
}

LoneLfTranslation input;

// ---- Output --------------------------------------------------------------

// Writes everything, over partial writes. Returns 0, or the error of the
// write that failed.
DWORD write_all(HANDLE handle, const char* data, DWORD count) {
    while (count != 0) {
        DWORD done = 0;
        if (!WriteFile(handle, data, count, &done, nullptr)) return GetLastError();
        if (done == 0) return ERROR_WRITE_FAULT;
        data += done;
        count -= done;
    }
    return 0;
}

HANDLE output_handle(Channel channel) {
    return GetStdHandle(channel == channel_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

// ---- The printer's way out: fd 4, or a GDI job ------------------------
//
// The page: 66 lines of 80 columns of one fixed-pitch font, filling the
// printable area. CR goes back to the first column, LF ends the line, FF
// ends the page, as on a line printer.
constexpr int page_columns = 80;
constexpr int page_lines = 66;
constexpr uint16_t line_capacity = 256;

struct GdiJob {
    bool failed;
    DWORD error;            // the first failure's Windows error, 0 if none
    const char* failed_at;  // the GDI step that failed
    HANDLE fd4;
    HDC dc;
    HFONT font;
    bool page_open;
    int row;
    int cell_width;
    int cell_height;
    uint16_t column;
    uint16_t line_length;
    WCHAR line[line_capacity];
    INT advances[line_capacity];
};

GdiJob job;

// A GDI step failed: the job is given up, and the first failure is the one
// told.
void fail_printing(const char* step, DWORD error) {
    if (!job.failed) {
        job.failed = true;
        job.failed_at = step;
        job.error = error;
    }
    if (job.dc != nullptr) {
        AbortDoc(job.dc);
        DeleteDC(job.dc);
        job.dc = nullptr;
    }
    if (job.font != nullptr) DeleteObject(job.font);
    job.font = nullptr;
}

PrinterFault job_fault() {
    if (job.error == 0) return printer_fault(job.failed_at);
    return printer_error(job.failed_at, job.error);
}

bool start_page() {
    if (job.page_open) return true;
    if (StartPage(job.dc) <= 0) {
        fail_printing("StartPage failed: ", GetLastError());
        return false;
    }
    // Each page starts with the device's defaults; the font is chosen anew.
    SelectObject(job.dc, job.font);
    SetBkMode(job.dc, TRANSPARENT);
    SetTextAlign(job.dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    job.page_open = true;
    job.row = 0;
    return true;
}

bool end_page() {
    job.page_open = false;
    if (EndPage(job.dc) <= 0) {
        fail_printing("EndPage failed: ", GetLastError());
        return false;
    }
    return true;
}

// Puts the line gathered so far on the page, one character to a cell.
bool finish_line() {
    if (!start_page()) return false;
    if (job.line_length != 0 &&
        !ExtTextOutW(job.dc, 0, job.row * job.cell_height, 0, nullptr, job.line,
                     job.line_length, job.advances)) {
        fail_printing("ExtTextOutW failed: ", GetLastError());
        return false;
    }
    job.line_length = 0;
    job.column = 0;
    if (++job.row == page_lines) return end_page();
    return true;
}

HANDLE descriptor_4() {
    const intptr_t handle = _get_osfhandle(4);
    if (handle == -1 || handle == -2) return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

void write_stderr(const char* text, uint32_t length) {
    write_all(GetStdHandle(STD_ERROR_HANDLE), text, length);
}

}  // namespace

namespace printer_port {

uint32_t fd4_write(const char* data, uint32_t count) {
    if (job.fd4 == nullptr) job.fd4 = descriptor_4();
    if (job.fd4 == nullptr) return fd4_closed;
    return write_all(job.fd4, data, count);
}

PrinterFault device_start() {
    WCHAR name[256];
    DWORD size = sizeof name / sizeof name[0];
    if (!GetDefaultPrinterW(name, &size)) return printer_fault("no default printer");
    job.dc = CreateDCW(L"WINSPOOL", name, nullptr, nullptr);
    if (job.dc == nullptr) return printer_error("CreateDCW failed: ", GetLastError());

    job.cell_width = GetDeviceCaps(job.dc, HORZRES) / page_columns;
    job.cell_height = GetDeviceCaps(job.dc, VERTRES) / page_lines;
    if (job.cell_width <= 0 || job.cell_height <= 0) {
        fail_printing("the printable area is too small", 0);
        return job_fault();
    }
    // A Courier New character is 1229/2048 of its em wide: the largest em
    // whose characters fit the cell, and no taller than a line.
    int em = MulDiv(job.cell_width, 2048, 1229);
    if (em > job.cell_height) em = job.cell_height;
    job.font = CreateFontW(-em, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           FIXED_PITCH | FF_MODERN, L"Courier New");
    if (job.font == nullptr) {
        fail_printing("CreateFontW failed: ", GetLastError());
        return job_fault();
    }

    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = L"QDX order form";
    if (StartDocW(job.dc, &document) <= 0) {
        fail_printing("StartDocW failed: ", GetLastError());
        return job_fault();
    }
    for (INT& advance : job.advances) advance = job.cell_width;
    return no_printer_fault;
}

void device_write(const char* data, uint32_t count) {
    for (const char* at = data; at != data + count && !job.failed; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        if (byte == '\r') {
            job.column = 0;
        } else if (byte == '\n') {
            finish_line();
        } else if (byte == '\f') {
            if (job.line_length != 0 && !finish_line()) return;
            if (start_page()) end_page();
            job.column = 0;
        } else if (job.column < line_capacity) {
            // Overstruck text replaces what stood there; a gap is blank.
            while (job.line_length < job.column) job.line[job.line_length++] = L' ';
            job.line[job.column++] = byte;
            if (job.column > job.line_length) job.line_length = job.column;
        }
    }
}

// Ends the GDI job: the last line and page, then the document. A step
// that fails becomes the fault.
PrinterFault device_finish() {
    if (!job.failed) {
        if (job.line_length != 0) finish_line();
        if (!job.failed && job.page_open) end_page();
        if (!job.failed && EndDoc(job.dc) <= 0) fail_printing("EndDoc failed: ", GetLastError());
    }
    if (job.failed) return job_fault();
    DeleteDC(job.dc);
    DeleteObject(job.font);
    return no_printer_fault;
}

// The system's text for a Windows error, without its closing line end or
// full stop; the number where there is no text.
const char* error_text(uint32_t error, char (&buffer)[256]) {
    const DWORD room = sizeof buffer - 1;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, buffer, room, nullptr);
    while (n != 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' ' ||
                      buffer[n - 1] == '.'))
        --n;
    if (n == 0) {
        const char* from = "Windows error ";
        char* to = buffer;
        while (*from != '\0') *to++ = *from++;
        const Text digits = format_decimal(error);
        for (uint16_t i = 0; i < digits.length; ++i) *to++ = digits.data[i];
        n = static_cast<DWORD>(to - buffer);
    }
    buffer[n] = '\0';
    return buffer;
}

void write_error(const char* text, uint32_t length) { write_stderr(text, length); }

const char error_line_end[] = "\r\n";

}  // namespace printer_port

int16_t read(Channel channel, char* buffer, uint16_t count) {
    if (channel != channel_input) return -1;
    return read_translated(input, read_stdin, buffer, count);
}

void write(Channel channel, const char* data, uint16_t count) {
    if (channel == channel_printer)
        printer_write(data, count);
    else
        write_all(output_handle(channel), data, count);
}

void terminate(uint8_t exit_code) {
    ExitProcess(exit_code_after_printing(exit_code, printer_finish()));
}

void shrink_memory() {}

}  // namespace qdx::platform

// Arguments are ignored: the program has no options.
int main() { qdx::run_order_dialog(); }
