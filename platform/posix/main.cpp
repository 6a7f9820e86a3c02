// The POSIX platform layer: channels 0, 1 and 2 are file descriptors 0, 1
// and 2; the printer is file descriptor 4 when that is open, else the
// system print spooler through `lp`.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/platform.hpp"
#include "order/order.hpp"
#include "platform/line_ends.hpp"
#include "platform/printer.hpp"
#include "platform/printer_fault.hpp"

extern char** environ;

namespace qdx::platform {

namespace {

// ---- Standard input ------------------------------------------------------
//
// Lines here end in LF alone; the shared translation makes them CR LF.

int16_t read_raw(int fd, char* buffer, uint16_t count) {
    for (;;) {
        ssize_t got = ::read(fd, buffer, count);
        if (got >= 0) return static_cast<int16_t>(got);
        if (errno != EINTR) return -1;
    }
}

int16_t read_stdin(char* buffer, uint16_t count) { return read_raw(0, buffer, count); }

LoneLfTranslation input;

// ---- Output --------------------------------------------------------------

// What a write that takes no bytes at all gives: no errno stands for it.
constexpr uint32_t no_progress = 0xFFFFFFFF;

// Writes everything, over partial writes and interruptions. Returns 0, the
// errno of the write that failed, or `no_progress` for a write that took
// nothing, which would otherwise be tried for ever.
uint32_t write_all(int fd, const char* data, size_t count) {
    while (count != 0) {
        ssize_t done = ::write(fd, data, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            return static_cast<uint32_t>(errno);
        }
        if (done == 0) return no_progress;
        data += done;
        count -= static_cast<size_t>(done);
    }
    return 0;
}

// ---- The printer's way out: fd 4, or lp through a pipe -------------------

constexpr int printer_fd = 4;
constexpr int lowest_private_fd = 5;

struct Spooler {
    int pipe_fd;      // the write end of the pipe to lp
    int unread_fd;    // its read end, kept to see what lp left unread
    pid_t child;
    uint32_t write_error;
};

Spooler spooler{-1, -1, -1, 0};

// Moves a descriptor to 5 or above, close-on-exec, so that it can never
// be mistaken for a standard channel or for fd 4.
int move_high(int fd) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, lowest_private_fd);
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

}  // namespace

namespace printer_port {

// The write itself tells whether fd 4 is there: EBADF from a descriptor
// that is not open at all (not one open only for reading).
uint32_t fd4_write(const char* data, uint32_t count) {
    const uint32_t error = write_all(printer_fd, data, count);
    if (error == EBADF && fcntl(printer_fd, F_GETFD) < 0) return fd4_closed;
    return error;
}

PrinterFault device_start() {
    int ends[2];
    if (pipe(ends) != 0) return printer_error("cannot start lp: ", static_cast<uint32_t>(errno));
    int read_end = move_high(ends[0]);
    int write_end = move_high(ends[1]);
    if (read_end < 0 || write_end < 0) {
        const uint32_t error = static_cast<uint32_t>(errno);
        if (read_end >= 0) close(read_end);
        if (write_end >= 0) close(write_end);
        return printer_error("cannot start lp: ", error);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, read_end, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing inherited from whoever started us reaches lp either.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // lp gets the dispositions this program changed for itself back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    // The job is named as on every platform, not "(stdin)".
    char lp[] = "lp";
    char silent[] = "-s";
    char title_option[] = "-t";
    char title[] = "QDX order form";
    char* argv[] = {lp, silent, title_option, title, nullptr};
    pid_t child = -1;
    int failed = posix_spawnp(&child, "lp", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    if (failed != 0) {
        close(read_end);
        close(write_end);
        if (failed == ENOENT) return printer_fault("lp: command not found");
        return printer_error("cannot start lp: ", static_cast<uint32_t>(failed));
    }
    spooler = Spooler{write_end, read_end, child, 0};
    return no_printer_fault;
}

// The form is smaller than any pipe's capacity, so it goes into the pipe
// whole even while lp is not reading yet.
void device_write(const char* data, uint32_t count) {
    const uint32_t error = write_all(spooler.pipe_fd, data, count);
    if (error != 0 && spooler.write_error == 0) spooler.write_error = error;
}

PrinterFault device_finish() {
    close(spooler.pipe_fd);
    int status = 0;
    pid_t done;
    do {
        done = waitpid(spooler.child, &status, 0);
    } while (done < 0 && errno == EINTR);
    int unread = 0;
    if (ioctl(spooler.unread_fd, FIONREAD, &unread) != 0) unread = 0;
    close(spooler.unread_fd);
    if (done < 0) return printer_error("lp: ", static_cast<uint32_t>(errno));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return printer_number("lp exited with status ", static_cast<uint32_t>(WEXITSTATUS(status)));
    if (WIFSIGNALED(status))
        return printer_number("lp was killed by signal ", static_cast<uint32_t>(WTERMSIG(status)));
    if (spooler.write_error != 0) return printer_error("lp: ", spooler.write_error);
    // An lp that ended well without reading all of the form did not print it.
    if (unread > 0) return printer_fault("lp ended without reading the whole form");
    return no_printer_fault;
}

const char* error_text(uint32_t error, char (&)[256]) {
    if (error == no_progress) return "a write took no bytes";
    return strerror(static_cast<int>(error));
}

void write_error(const char* text, uint32_t length) { write_all(2, text, length); }

const char error_line_end[] = "\n";

}  // namespace printer_port

int16_t read(Channel channel, char* buffer, uint16_t count) {
    if (channel == channel_input) return read_translated(input, read_stdin, buffer, count);
    return read_raw(channel, buffer, count);
}

void write(Channel channel, const char* data, uint16_t count) {
    if (channel == channel_printer)
        printer_write(data, count);
    else
        write_all(channel, data, count);  // like a full disk: the dialog goes on
}

void terminate(uint8_t exit_code) {
    _exit(exit_code_after_printing(exit_code, printer_finish()));
}

void shrink_memory() {}

}  // namespace qdx::platform

// Arguments are ignored: the program has no options.
int main() {
    // The dispositions the program relies on, whatever it inherited: a
    // closed standard output or printer, or a file-size limit, must fail a
    // write, not end the dialog; lp's end must be there to wait for.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGCHLD, SIG_DFL);
    qdx::run_order_dialog();
}
