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
#include "platform/hosted/wait.hpp"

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

// Writes everything, over partial writes. Gives `all_written`, or `failed`
// with the error of the write that failed, or 0 for a write that took
// nothing. `written` counts the bytes that went out.
hosted::WriteResult write_all(HANDLE handle, const char* data, DWORD count,
                              LONGLONG* written = nullptr) {
    while (count != 0) {
        DWORD done = 0;
        const bool ok = WriteFile(handle, data, count, &done, nullptr) != 0;
        const DWORD error = ok ? 0 : GetLastError();
        if (written != nullptr) *written += done;
        if (!ok) return hosted::write_failed(error);
        if (done == 0) return hosted::write_failed(0);
        data += done;
        count -= done;
    }
    return hosted::all_written;
}

HANDLE output_handle(Channel channel) {
    return GetStdHandle(channel == channel_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

HANDLE descriptor_4() {
    const intptr_t handle = _get_osfhandle(4);
    if (handle == -1 || handle == -2) return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

// ---- The forms file ------------------------------------------------------
//
// fd 4 on a disk file (`qdx 4>>forms.txt`) is locked whole before the
// form's first write, waiting while another program holds it (and saying
// so, platform/hosted/wait.hpp; at the limit the run gives up, nothing
// written), and stays locked until the program ends, which releases it:
// no other run of the program writes to it in between. cmd moves a `4>>` file to its end once, when it
// opens it, and other runs may have added their forms since: the form goes
// to the end as it is under the lock. A write that fails part way, as on a
// full disk, is taken back, the file cut where this run's bytes began, so
// that it keeps whole forms only.

enum class FormFile : uint8_t { unchecked, other, locked, unlocked, given_up };

struct Fd4 {
    HANDLE handle;
    FormFile kind;
    bool start_known;
    LARGE_INTEGER start;  // where this run's bytes begin
    LONGLONG written;     // how many of them there are
};

Fd4 fd4;

// Whether another program holds a lock that keeps this one out, or
// whether the lock cannot be had at all.
bool held_by_another() {
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
}

// Tried again every 50 ms while another program holds it: a blocking
// LockFileEx could not be given up on.
FormFile lock_whole_file() {
    constexpr DWORD exclusive_now = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    OVERLAPPED from_0{};
    if (LockFileEx(fd4.handle, exclusive_now, 0, MAXDWORD, MAXDWORD, &from_0))
        return FormFile::locked;
    if (!held_by_another()) return FormFile::unlocked;
    hosted::Wait wait{hosted::Awaited::form_file, false};
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        Sleep(50);
        OVERLAPPED again{};
        if (LockFileEx(fd4.handle, exclusive_now, 0, MAXDWORD, MAXDWORD, &again))
            return FormFile::locked;
        if (!held_by_another()) return FormFile::unlocked;
        if (!hosted::keep_waiting(wait, static_cast<uint32_t>(GetTickCount64() - start)))
            return FormFile::given_up;
    }
}

// The bytes from `start` on are this run's own when under the lock the
// file still ends where they end (a program that takes no lock may have
// written).
hosted::WriteResult take_back(DWORD error) {
    const LARGE_INTEGER here{};
    LARGE_INTEGER end, size;
    if (fd4.start_known && SetFilePointerEx(fd4.handle, here, &end, FILE_CURRENT) &&
        end.QuadPart == fd4.start.QuadPart + fd4.written && GetFileSizeEx(fd4.handle, &size) &&
        size.QuadPart == end.QuadPart &&
        SetFilePointerEx(fd4.handle, fd4.start, nullptr, FILE_BEGIN)) {
        if (SetEndOfFile(fd4.handle)) {
            fd4.written = 0;
            return hosted::write_failed(error);
        }
        SetFilePointerEx(fd4.handle, end, nullptr, FILE_BEGIN);
    }
    return {hosted::WriteResult::Outcome::part_left, error};
}

hosted::WriteResult write_fd4(const char* data, DWORD count) {
    if (fd4.kind == FormFile::unchecked) {
        fd4.handle = descriptor_4();
        if (fd4.handle == nullptr) return hosted::no_fd4;
        if (GetFileType(fd4.handle) != FILE_TYPE_DISK) {
            fd4.kind = FormFile::other;
        } else {
            fd4.kind = lock_whole_file();
            const LARGE_INTEGER at_end{};
            fd4.start_known = SetFilePointerEx(fd4.handle, at_end, &fd4.start, FILE_END) != 0;
        }
    }
    // The end of the form: the handle is left to the program's end.
    if (count == 0) return hosted::all_written;
    if (fd4.kind == FormFile::given_up) return {hosted::WriteResult::Outcome::locked_out, 0};
    const hosted::WriteResult result = write_all(fd4.handle, data, count, &fd4.written);
    if (result.outcome == hosted::WriteResult::Outcome::written || fd4.written == 0 ||
        fd4.kind == FormFile::other)
        return result;
    // Without the lock, the bytes after this run's start may be another's.
    if (fd4.kind == FormFile::unlocked)
        return {hosted::WriteResult::Outcome::part_left_unlocked, result.error};
    return take_back(result.error);
}

}  // namespace

hosted::WriteResult hosted::write_channel(Channel channel, const char* data, uint32_t count) {
    if (channel != channel_printer) return write_all(output_handle(channel), data, count);
    return write_fd4(data, count);
}

void hosted::exit_program(uint8_t exit_code) { ExitProcess(exit_code); }

uint32_t hosted::wait_limit_ms() {
    char seconds[16];
    const DWORD n = GetEnvironmentVariableA("QDX_WAIT_SECONDS", seconds, sizeof seconds);
    return limit_from(n != 0 && n < sizeof seconds ? seconds : nullptr);
}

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
