// The Windows layer's own printer: the user's default Windows printer,
// through a GDI job.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winspool.h>

#include "platform/hosted/hosted.hpp"

namespace qdx {

namespace {

using hosted::PrinterFault;
using hosted::printer_error;
using hosted::printer_fault;
using hosted::no_printer_fault;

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

}  // namespace

hosted::PrinterFault hosted::printer_start() {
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
    // Named after the product, as on every platform.
    document.lpszDocName = L"" QDX_PRODUCT_NAME " order form";
    if (StartDocW(job.dc, &document) <= 0) {
        fail_printing("StartDocW failed: ", GetLastError());
        return job_fault();
    }
    for (INT& advance : job.advances) advance = job.cell_width;
    return no_printer_fault;
}

void hosted::printer_put(const char* data, uint32_t count) {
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
hosted::PrinterFault hosted::printer_end() {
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

}  // namespace qdx
