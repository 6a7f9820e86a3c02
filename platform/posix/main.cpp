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

extern char** environ;

namespace qdx::platform {

namespace {

// ---- Standard input ------------------------------------------------------
//
// Lines here end in LF alone. Each LF not preceded by CR is handed on as
// CR LF, so the line reader sees what it would see on DOS. Raw bytes are
// read 128 at a time, translated as a whole, and handed out as the reader
// asks for them.

struct InputTranslation {
    char raw[128];
    char lines[256];  // the raw bytes translated: at most twice as many
    uint16_t next;
    uint16_t end;
    bool after_cr;    // the last raw byte was a CR, perhaps in an earlier read
};

InputTranslation input;

int16_t read_raw(int fd, char* buffer, uint16_t count) {
    for (;;) {
        ssize_t got = ::read(fd, buffer, count);
        if (got >= 0) return static_cast<int16_t>(got);
        if (errno != EINTR) return -1;
    }
}

int16_t read_input(char* buffer, uint16_t count) {
    if (input.next == input.end) {
        const int16_t got = read_raw(0, input.raw, sizeof input.raw);
        if (got <= 0) return got;
        char* to = input.lines;
        bool after_cr = input.after_cr;
        for (const char* raw = input.raw; raw != input.raw + got; ++raw) {
            const char byte = *raw;
            if (byte == '\n' && !after_cr) *to++ = '\r';
            *to++ = byte;
            after_cr = byte == '\r';
        }
        input.after_cr = after_cr;
        input.next = 0;
        input.end = static_cast<uint16_t>(to - input.lines);
    }
    uint16_t n = static_cast<uint16_t>(input.end - input.next);
    if (n > count) n = count;
    memcpy(buffer, input.lines + input.next, n);
    input.next = static_cast<uint16_t>(input.next + n);
    return static_cast<int16_t>(n);
}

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
// tried, and the fault is reported once at exit, with exit code 2.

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

    char lp[] = "lp";
    char silent[] = "-s";
    char* argv[] = {lp, silent, nullptr};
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

// The reason comes in one or two parts.
void write_error_line(const char* reason, const char* detail = nullptr) {
    const char* parts[] = {"qdx: the order form was not printed: ", reason, detail, "\n"};
    for (const char* part : parts)
        if (part != nullptr) write_all(2, part, strlen(part));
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
    char number[12];
    auto digits = [&number](int value) {
        char* at = number + sizeof number - 1;
        *at = '\0';
        unsigned v = static_cast<unsigned>(value);
        do {
            *--at = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        return at;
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
    if (channel == channel_input) return read_input(buffer, count);
    return read_raw(channel, buffer, count);
}

void write(Channel channel, const char* data, uint16_t count) {
    if (channel == channel_printer)
        write_printer(data, count);
    else
        write_all(channel, data, count);
}

void terminate(uint8_t exit_code) {
    if (printer_failed() && exit_code == 0) exit_code = 2;
    _exit(exit_code);
}

void shrink_memory() {}

}  // namespace qdx::platform

// Arguments are ignored: the program has no options.
int main() {
    // A closed standard output must not end the dialog.
    signal(SIGPIPE, SIG_IGN);
    qdx::run_order_dialog();
}
