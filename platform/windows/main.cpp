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
#include "platform/printer_fault.hpp"

namespace qdx::platform {

namespace {

// ---- Standard input ------------------------------------------------------
//
// The console in line mode ends lines in CR LF; pipes and files from other
// tools may end them in LF alone, which the shared translation makes CR LF.
// A console line that starts with Ctrl-Z reads as 0 bytes: the end of input.

int16_t read_stdin(char* buffer, uint16_t count) {
    DWORD got = 0;
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, count, &got, nullptr))
        return static_cast<int16_t>(got);
    // The writer of a pipe has gone: that is where the input ends.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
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

// ---- The printer ---------------------------------------------------------
//
// A printer fault does not stop the dialog: every later write to fd 4 is
// still tried, and the fault is reported once at exit.

enum class Printer : uint8_t { undecided, fd4, gdi, failed };

// The page: 66 lines of 80 columns of one fixed-pitch font, filling the
// printable area. CR goes back to the first column, LF ends the line, FF
// ends the page, as on a line printer.
constexpr int page_columns = 80;
constexpr int page_lines = 66;
constexpr uint16_t line_capacity = 256;

struct PrinterState {
    Printer mode;
    HANDLE fd4;
    DWORD error;            // the first failure's Windows error, 0 if none
    const char* failed_at;  // the GDI step that failed, or why printing never started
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

PrinterState printer;

void fail_printing(const char* step, DWORD error) {
    if (printer.failed_at == nullptr) {
        printer.failed_at = step;
        printer.error = error;
    }
    if (printer.dc != nullptr) {
        AbortDoc(printer.dc);
        DeleteDC(printer.dc);
        printer.dc = nullptr;
    }
    if (printer.font != nullptr) DeleteObject(printer.font);
    printer.font = nullptr;
    printer.mode = Printer::failed;
}

void start_gdi_job() {
    WCHAR name[256];
    DWORD size = sizeof name / sizeof name[0];
    if (!GetDefaultPrinterW(name, &size)) return fail_printing("no default printer", 0);
    printer.dc = CreateDCW(L"WINSPOOL", name, nullptr, nullptr);
    if (printer.dc == nullptr) return fail_printing("CreateDCW failed", GetLastError());

    printer.cell_width = GetDeviceCaps(printer.dc, HORZRES) / page_columns;
    printer.cell_height = GetDeviceCaps(printer.dc, VERTRES) / page_lines;
    if (printer.cell_width <= 0 || printer.cell_height <= 0)
        return fail_printing("the printable area is too small", 0);
    // A Courier New character is 1229/2048 of its em wide: the largest em
    // whose characters fit the cell, and no taller than a line.
    int em = MulDiv(printer.cell_width, 2048, 1229);
    if (em > printer.cell_height) em = printer.cell_height;
    printer.font = CreateFontW(-em, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               FIXED_PITCH | FF_MODERN, L"Courier New");
    if (printer.font == nullptr) return fail_printing("CreateFontW failed", GetLastError());

    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = L"QDX order form";
    if (StartDocW(printer.dc, &document) <= 0)
        return fail_printing("StartDocW failed", GetLastError());
    for (INT& advance : printer.advances) advance = printer.cell_width;
    printer.mode = Printer::gdi;
}

bool start_page() {
    if (printer.page_open) return true;
    if (StartPage(printer.dc) <= 0) {
        fail_printing("StartPage failed", GetLastError());
        return false;
    }
    // Each page starts with the device's defaults; the font is chosen anew.
    SelectObject(printer.dc, printer.font);
    SetBkMode(printer.dc, TRANSPARENT);
    SetTextAlign(printer.dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    printer.page_open = true;
    printer.row = 0;
    return true;
}

bool end_page() {
    printer.page_open = false;
    if (EndPage(printer.dc) <= 0) {
        fail_printing("EndPage failed", GetLastError());
        return false;
    }
    return true;
}

// Puts the line gathered so far on the page, one character to a cell.
bool finish_line() {
    if (!start_page()) return false;
    if (printer.line_length != 0 &&
        !ExtTextOutW(printer.dc, 0, printer.row * printer.cell_height, 0, nullptr, printer.line,
                     printer.line_length, printer.advances)) {
        fail_printing("ExtTextOutW failed", GetLastError());
        return false;
    }
    printer.line_length = 0;
    printer.column = 0;
    if (++printer.row == page_lines) return end_page();
    return true;
}

void print_bytes(const char* data, uint16_t count) {
    for (const char* at = data; at != data + count && printer.mode == Printer::gdi; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        if (byte == '\r') {
            printer.column = 0;
        } else if (byte == '\n') {
            finish_line();
        } else if (byte == '\f') {
            if (printer.line_length != 0 && !finish_line()) return;
            if (start_page()) end_page();
            printer.column = 0;
        } else if (printer.column < line_capacity) {
            // Overstruck text replaces what stood there; a gap is blank.
            while (printer.line_length < printer.column) printer.line[printer.line_length++] = L' ';
            printer.line[printer.column++] = byte;
            if (printer.column > printer.line_length) printer.line_length = printer.column;
        }
    }
}

HANDLE descriptor_4() {
    const intptr_t handle = _get_osfhandle(4);
    if (handle == -1 || handle == -2) return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

void write_printer(const char* data, uint16_t count) {
    if (printer.mode == Printer::undecided) {
        printer.fd4 = descriptor_4();
        if (printer.fd4 != nullptr)
            printer.mode = Printer::fd4;
        else
            start_gdi_job();
    }
    if (printer.mode == Printer::fd4) {
        const DWORD error = write_all(printer.fd4, data, count);
        if (error != 0 && printer.error == 0) printer.error = error;
    } else if (printer.mode == Printer::gdi) {
        print_bytes(data, count);
    }
}

void write_stderr(const char* text, uint32_t length) {
    write_all(GetStdHandle(STD_ERROR_HANDLE), text, length);
}

// ": " and the system's text for a Windows error, without its closing
// line end or full stop.
const char* error_detail(DWORD error, char (&buffer)[256]) {
    buffer[0] = ':';
    buffer[1] = ' ';
    char* const text = buffer + 2;
    const DWORD room = sizeof buffer - 3;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, text, room, nullptr);
    while (n != 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' ||
                      text[n - 1] == '.'))
        --n;
    if (n == 0) {
        // No text for it: the number.
        char number[11];
        const char* from = "Windows error ";
        char* to = text;
        while (*from != '\0') *to++ = *from++;
        for (from = decimal_text(error, number); *from != '\0';) *to++ = *from++;
        n = static_cast<DWORD>(to - text);
    }
    text[n] = '\0';
    return buffer;
}

// Ends the GDI job: the last line and page, then the document. A step
// that fails becomes the fault.
void finish_gdi_job() {
    if (printer.line_length != 0 && !finish_line()) return;
    if (printer.page_open && !end_page()) return;
    if (EndDoc(printer.dc) <= 0) return fail_printing("EndDoc failed", GetLastError());
    DeleteDC(printer.dc);
    DeleteObject(printer.font);
}

// Finishes printing; returns true when the form was not printed whole,
// after saying why on standard error.
bool printer_failed() {
    if (printer.mode == Printer::gdi) {
        finish_gdi_job();
        if (printer.mode == Printer::gdi) return false;
    }
    if (printer.mode == Printer::undecided) return false;
    if (printer.mode == Printer::fd4 && printer.error == 0) return false;

    char detail[256];
    if (printer.mode == Printer::fd4)  // the system's text alone, without ": "
        report_printer_fault(write_stderr, "\r\n", error_detail(printer.error, detail) + 2);
    else if (printer.error == 0)
        report_printer_fault(write_stderr, "\r\n", printer.failed_at);
    else
        report_printer_fault(write_stderr, "\r\n", printer.failed_at,
                             error_detail(printer.error, detail));
    return true;
}

}  // namespace

int16_t read(Channel channel, char* buffer, uint16_t count) {
    if (channel != channel_input) return -1;
    return read_translated(input, read_stdin, buffer, count);
}

void write(Channel channel, const char* data, uint16_t count) {
    if (channel == channel_printer)
        write_printer(data, count);
    else
        write_all(output_handle(channel), data, count);
}

void terminate(uint8_t exit_code) {
    ExitProcess(exit_code_after_printing(exit_code, printer_failed()));
}

void shrink_memory() {}

}  // namespace qdx::platform

// Arguments are ignored: the program has no options.
int main() { qdx::run_order_dialog(); }
