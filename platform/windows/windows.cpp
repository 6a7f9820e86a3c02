// The Windows platform layer: channels 0, 1 and 2 are the standard handles;
// the printer is file descriptor 4 when the C runtime was handed one (cmd's
// `qdx 4>form.txt`), else the user's default Windows printer through GDI
// (gdi_printer.cpp). Everything else is the shared hosted piece.
// Only the Win32 API is used for reading and writing: no C runtime text
// mode, no stdio, no heap.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <io.h>

#include "console/decimal.hpp"
#include "order/entry.hpp"
#include "platform/hosted/hosted.hpp"

namespace qdx {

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

}  // namespace

int16_t hosted::read_input(char* buffer, uint16_t count) {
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

namespace {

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

HANDLE descriptor_4() {
    const intptr_t handle = _get_osfhandle(4);
    if (handle == -1 || handle == -2) return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

HANDLE fd4;

}  // namespace

uint32_t hosted::write_channel(Channel channel, const char* data, uint32_t count) {
    if (channel != channel_printer) return write_all(output_handle(channel), data, count);
    if (fd4 == nullptr) fd4 = descriptor_4();
    if (fd4 == nullptr) return not_open;
    return write_all(fd4, data, count);
}

void hosted::exit_program(uint8_t exit_code) { ExitProcess(exit_code); }

// The system's text for a Windows error, without its closing line end or
// full stop; the number where there is no text.
const char* hosted::error_text(uint32_t error, char (&buffer)[256]) {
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

const char hosted::error_line_end[] = "\r\n";

}  // namespace qdx

// Arguments are ignored: the program has no options.
int main() { qdx::run_order_dialog(); }
