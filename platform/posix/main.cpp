// The POSIX platform layer: channels 0, 1 and 2 are file descriptors 0, 1
// and 2; the printer is file descriptor 4 when that is open, else the
// system print spooler through `lp`.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/platform.hpp"
#include "order/order.hpp"
#include "platform/line_ends.hpp"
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

// Writes everything, over partial writes and interruptions. Returns 0, or
// the errno of the write that failed.
int write_all(int fd, const char* data, size_t count) {
    for (;;) {
        ssize_t done = ::write(fd, data, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (static_cast<size_t>(done) == count) return 0;
        data += done;
        count -= static_cast<size_t>(done);
    }
}

// ---- The printer ---------------------------------------------------------
//
// A printer fault does not stop the dialog: every later write is still
// tried, and the fault is reported once at exit.

enum class Printer : uint8_t { undecided, fd4, spooler, failed };

struct PrinterState {
    Printer mode;
    int pipe_fd;       // write end of the pipe to lp
    pid_t spooler;
    int write_error;   // first failed write, 0 if none
    int spawn_error;   // why lp could not be started, 0 if it was
};

PrinterState printer{Printer::undecided, -1, -1, 0, 0};

constexpr int printer_fd = 4;
constexpr int lowest_private_fd = 5;

// Moves a descriptor to 5 or above, close-on-exec, so that it can never
// be mistaken for a standard channel or for fd 4.
int move_high(int fd) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, lowest_private_fd);
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

void start_spooler() {
    int ends[2];
    if (pipe(ends) != 0) {
        printer.spawn_error = errno;
        printer.mode = Printer::failed;
        return;
    }
    int read_end = move_high(ends[0]);
    int write_end = move_high(ends[1]);
    if (read_end < 0 || write_end < 0) {
        printer.spawn_error = errno;
        if (read_end >= 0) close(read_end);
        if (write_end >= 0) close(write_end);
        printer.mode = Printer::failed;
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, read_end, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing inherited from whoever started us reaches lp either.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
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
    close(read_end);

    if (failed != 0) {
        printer.spawn_error = failed;
        close(write_end);
        printer.mode = Printer::failed;
        return;
    }
    printer.spooler = child;
    printer.pipe_fd = write_end;
    printer.mode = Printer::spooler;
}

void note_write_error(int error) {
    if (error != 0 && printer.write_error == 0) printer.write_error = error;
}

void write_printer(const char* data, uint16_t count) {
    if (printer.mode == Printer::undecided) {
        int error = write_all(printer_fd, data, count);
        if (error == 0) {
            printer.mode = Printer::fd4;
            return;
        }
        if (error == EBADF && fcntl(printer_fd, F_GETFD) < 0) {
            start_spooler();
        } else {
            printer.mode = Printer::fd4;
            note_write_error(error);
            return;
        }
    }
    switch (printer.mode) {
    case Printer::fd4:
        note_write_error(write_all(printer_fd, data, count));
        break;
    case Printer::spooler:
        note_write_error(write_all(printer.pipe_fd, data, count));
        break;
    default:
        break;
    }
}

void write_stderr(const char* text, uint32_t length) { write_all(2, text, length); }

void write_error_line(const char* reason, const char* detail = nullptr) {
    report_printer_fault(write_stderr, "\n", reason, detail);
}

// Finishes printing; returns true when the form was not printed whole,
// after saying why on standard error.
bool printer_failed() {
    switch (printer.mode) {
    case Printer::undecided:
        return false;
    case Printer::failed:
        if (printer.spawn_error == ENOENT)
            write_error_line("lp: command not found");
        else
            write_error_line("cannot start lp: ", strerror(printer.spawn_error));
        return true;
    case Printer::fd4:
        if (printer.write_error == 0) return false;
        write_error_line(strerror(printer.write_error));
        return true;
    case Printer::spooler:
        break;
    }
    close(printer.pipe_fd);
    int status = 0;
    pid_t done;
    do {
        done = waitpid(printer.spooler, &status, 0);
    } while (done < 0 && errno == EINTR);
    char number[11];
    auto digits = [&number](int value) {
        return decimal_text(static_cast<uint32_t>(value), number);
    };
    if (done < 0) {
        write_error_line("lp: ", strerror(errno));
        return true;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        write_error_line("lp exited with status ", digits(WEXITSTATUS(status)));
        return true;
    }
    if (WIFSIGNALED(status)) {
        write_error_line("lp was killed by signal ", digits(WTERMSIG(status)));
        return true;
    }
    if (printer.write_error != 0) {
        write_error_line("lp: ", strerror(printer.write_error));
        return true;
    }
    return false;
}

}  // namespace

int16_t read(Channel channel, char* buffer, uint16_t count) {
    if (channel == channel_input) return read_translated(input, read_stdin, buffer, count);
    return read_raw(channel, buffer, count);
}

void write(Channel channel, const char* data, uint16_t count) {
    if (channel == channel_printer)
        write_printer(data, count);
    else
        write_all(channel, data, count);
}

void terminate(uint8_t exit_code) {
    _exit(exit_code_after_printing(exit_code, printer_failed()));
}

void shrink_memory() {}

}  // namespace qdx::platform

// Arguments are ignored: the program has no options.
int main() {
    // A closed standard output must not end the dialog.
    signal(SIGPIPE, SIG_IGN);
    qdx::run_order_dialog();
}
