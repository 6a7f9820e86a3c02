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
#include "platform/hosted/form_file.hpp"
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

}  // namespace

// ---- fd 4 on a file (platform/hosted/form_file.hpp) ----------------------
//
// cmd moves a `4>>` file to its end once, when it opens it, and other runs
// may have added their forms since: the form goes to the end as it is
// under the lock.

hosted::form_file::Kind hosted::form_file::look() {
    const HANDLE handle = descriptor_4();
    if (handle == nullptr) return Kind::not_open;
    return GetFileType(handle) == FILE_TYPE_DISK ? Kind::file : Kind::other;
}

// Held by another program, rather than not to be had at all.
static bool held_by_another() {
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
}

// A while is 50 ms, then one more try: a blocking LockFileEx could not be
// given up on.
//
// Under wine these locks are the host's record locks (fcntl), which Linux
// programs that lock that way see and hold. A lock taken with flock(2), as
// scripts and mail tools take it, is apart from those, and no Windows call
// reaches it: LockFileEx succeeds over it and share modes know nothing of
// it. Linux's list of locks, read as a file through drive Z:, would show
// it, but only as a look, no lock: the holder could take it between the
// look and the write. So a form file held with flock alone is written to
// at once, unseen; on Windows itself no such lock exists.
hosted::form_file::Lock hosted::form_file::lock(bool a_while) {
    if (a_while) Sleep(50);
    OVERLAPPED from_0{};
    constexpr DWORD exclusive_now = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(descriptor_4(), exclusive_now, 0, MAXDWORD, MAXDWORD, &from_0))
        return Lock::locked;
    return held_by_another() ? Lock::held_by_another : Lock::not_lockable;
}

uint32_t hosted::form_file::milliseconds() { return static_cast<uint32_t>(GetTickCount64()); }

bool hosted::form_file::go_to_end() {
    const LARGE_INTEGER at_end{};
    return SetFilePointerEx(descriptor_4(), at_end, nullptr, FILE_END) != 0;
}

hosted::WriteResult hosted::form_file::write(const char* data, uint32_t count,
                                             uint64_t* written) {
    LONGLONG done = 0;
    const WriteResult result = write_all(descriptor_4(), data, count, &done);
    *written = static_cast<uint64_t>(done);
    return result;
}

bool hosted::form_file::end_of_file(uint64_t* end, uint64_t* size) {
    const LARGE_INTEGER here{};
    LARGE_INTEGER at, length;
    if (!SetFilePointerEx(descriptor_4(), here, &at, FILE_CURRENT) ||
        !GetFileSizeEx(descriptor_4(), &length))
        return false;
    *end = static_cast<uint64_t>(at.QuadPart);
    *size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

// Where the cut fails, the next write still goes where the last ended.
bool hosted::form_file::cut_back(uint64_t length) {
    const HANDLE handle = descriptor_4();
    const LARGE_INTEGER here{};
    LARGE_INTEGER end, at;
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(handle, here, &end, FILE_CURRENT) ||
        !SetFilePointerEx(handle, at, nullptr, FILE_BEGIN))
        return false;
    if (SetEndOfFile(handle)) return true;
    SetFilePointerEx(handle, end, nullptr, FILE_BEGIN);
    return false;
}

// The handle is left to the program's end.
hosted::WriteResult hosted::form_file::close() { return all_written; }

namespace {

// The last byte written to standard output was not a line end.
bool output_line_open = false;

// Where standard output and standard error are one place, and what it is.
enum class Place : uint8_t { apart, screen, file };

// Whether the two handles are on the same file, of the same volume. The
// file's id is asked for first: it needs no right to read the file's
// attributes, which a handle opened for writing only (a `>` file) lacks.
bool same_file(HANDLE one, HANDLE other) {
    FILE_ID_INFO a, b;
    if (GetFileInformationByHandleEx(one, FileIdInfo, &a, sizeof a) &&
        GetFileInformationByHandleEx(other, FileIdInfo, &b, sizeof b)) {
        bool same = a.VolumeSerialNumber == b.VolumeSerialNumber;
        for (size_t i = 0; i < sizeof a.FileId.Identifier; ++i)
            same = same && a.FileId.Identifier[i] == b.FileId.Identifier[i];
        return same;
    }
    BY_HANDLE_FILE_INFORMATION c, d;
    return GetFileInformationByHandle(one, &c) && GetFileInformationByHandle(other, &d) &&
           c.dwVolumeSerialNumber == d.dwVolumeSerialNumber &&
           c.nFileIndexHigh == d.nFileIndexHigh && c.nFileIndexLow == d.nFileIndexLow;
}

// One console screen: both handles are screen buffers with the cursor in
// the same place (another buffer of the console has a cursor of its own).
// One file, pipe or device: the same handle, or the same file.
Place shared_place(HANDLE output, HANDLE error) {
    CONSOLE_SCREEN_BUFFER_INFO out, err;
    if (GetConsoleScreenBufferInfo(output, &out))
        return GetConsoleScreenBufferInfo(error, &err) &&
                       out.dwCursorPosition.X == err.dwCursorPosition.X &&
                       out.dwCursorPosition.Y == err.dwCursorPosition.Y
                   ? Place::screen
                   : Place::apart;
    return output == error || (GetFileType(output) == GetFileType(error) &&
                               same_file(output, error))
               ? Place::file
               : Place::apart;
}

}  // namespace

hosted::WriteResult hosted::write_channel(Channel channel, const char* data, uint32_t count) {
    if (channel == channel_printer) return write_form_file(data, count);
    if (channel == channel_output && count != 0) output_line_open = data[count - 1] != '\n';
    return write_all(output_handle(channel), data, count);
}

hosted::WriteResult hosted::close_fd4() { return close_form_file(); }

void hosted::exit_program(uint8_t exit_code) { ExitProcess(exit_code); }

// The value whole, however long (an environment value holds at most 32,767
// characters), so that one too long to be a limit is said as it begins;
// and one set empty, which gives 0 as a missing one does, is said too.
uint32_t hosted::wait_limit_ms() {
    static char seconds[32768];
    seconds[0] = '\0';
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableA("QDX_WAIT_SECONDS", seconds, sizeof seconds);
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return limit_from(nullptr);
    return limit_from(n < sizeof seconds ? seconds : "");
}

// At a console the cursor tells where the line stands: an answer typed
// there was echoed, its Enter ending the prompt's line; an answer that
// came from elsewhere left the cursor after the prompt.
void hosted::start_error_line() {
    if (!output_line_open) return;
    const HANDLE output = output_handle(channel_output), error = output_handle(channel_error);
    const Place place = shared_place(output, error);
    if (place == Place::apart) return;
    output_line_open = false;
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (place == Place::screen && GetConsoleScreenBufferInfo(output, &screen) &&
        screen.dwCursorPosition.X == 0)
        return;
    write_all(error, "\r\n", 2);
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
