// The POSIX platform layer: channels 0, 1 and 2 are file descriptors 0, 1
// and 2; the printer is file descriptor 4 when that is open, else the
// system print spooler (lp_printer.cpp). Everything else is the shared
// hosted piece (platform/hosted).
#include "platform/posix/posix.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "order/entry.hpp"
#include "platform/hosted/hosted.hpp"
#include "platform/hosted/wait.hpp"

namespace qdx {

namespace {

// Waits until `fd` is ready for `events`; false when that cannot be
// waited for. Only a non-blocking descriptor that is not ready comes here.
[[gnu::cold, gnu::noinline]] bool wait_for(int fd, short events) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int ready = poll(&p, 1, -1);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

constexpr int printer_fd = 4;

// What fd 4 is, as its first write finds it: not a file (a pipe, a
// terminal, a socket), a regular file locked or not, one whose lock
// another program kept for longer than the wait's limit, or one that
// cannot be looked at.
enum class FormFile : uint8_t { unchecked, other, locked, unlocked, given_up, unknown };

struct Fd4 {
    FormFile kind;
    off_t written;  // the bytes of this run's form written to it so far
};

Fd4 fd4;

// A regular file is locked whole before the form's first write and stays
// locked until the program ends, which releases it. So no other run of
// the program writes to it between this run's writes and their take-back.
// While another program holds a lock on it, the run waits, and says so
// (platform/hosted/wait.hpp); at the limit it gives up, nothing written.
//
// A POSIX record lock (F_SETLK) is owned by the process: it keeps out
// another run that shares this very open file, as `{ qdx & qdx & wait; }
// 4>>forms.txt` gives them. A lock of the open file (F_OFD_SETLK) would
// not: both runs would own it at once. What makes record locks awkward
// elsewhere, that closing any descriptor of the file drops them, cannot
// happen here: nothing else of the file is ever opened.
FormFile lock_whole_file() {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;  // from 0, and a length of 0: to the end, however far
    if (fcntl(printer_fd, F_SETLK, &whole) == 0) return FormFile::locked;
    if (errno != EACCES && errno != EAGAIN) return FormFile::unlocked;
    // Held by another: waited for in the kernel's queue, the wait's timer
    // breaking in now and then to ask whether to go on.
    posix::Waiting waiting;
    posix::start_waiting(waiting, hosted::Awaited::form_file);
    FormFile kind;
    for (;;) {
        if (fcntl(printer_fd, F_SETLKW, &whole) == 0) {
            kind = FormFile::locked;
            break;
        }
        if (errno != EINTR) {
            kind = FormFile::unlocked;
            break;
        }
        if (!posix::go_on(waiting)) {
            kind = FormFile::given_up;
            break;
        }
    }
    posix::stop_waiting(waiting);
    return kind;
}

// A failed write of the form to a locked file: the file is cut back to
// where the form began, so that it keeps whole forms only. The bytes from
// there on are this run's own: under the lock no other run has written,
// and the file must still end where this run's bytes end (a program that
// takes no lock may have appended). Nothing of this costs a system call
// while the writes succeed.
hosted::WriteResult take_back(uint32_t error) {
    // After a write, the offset is where its bytes end, appender or not.
    const off_t end = lseek(printer_fd, 0, SEEK_CUR);
    const off_t start = end - fd4.written;
    struct stat now;
    if (end >= 0 && start >= 0 && fstat(printer_fd, &now) == 0 && now.st_size == end &&
        ftruncate(printer_fd, start) == 0) {
        lseek(printer_fd, start, SEEK_SET);
        fd4.written = 0;
        return hosted::write_failed(error);
    }
    return {hosted::WriteResult::Outcome::part_left, error};
}

// At exit, after the form: a file is closed, which on some file systems
// is the first to tell of a write that failed.
hosted::WriteResult end_form_file() {
    if ((fd4.kind == FormFile::locked || fd4.kind == FormFile::unlocked) &&
        close(printer_fd) != 0)
        return {hosted::WriteResult::Outcome::close_failed, static_cast<uint32_t>(errno)};
    return hosted::all_written;
}

[[gnu::noinline]] hosted::WriteResult write_fd4(const char* data, uint32_t count) {
    using Outcome = hosted::WriteResult::Outcome;
    if (fd4.kind == FormFile::unchecked) {
        struct stat s;
        if (fstat(printer_fd, &s) != 0) {
            // Not open at all (not one open only for reading, whose write
            // fails below).
            if (errno == EBADF) return hosted::no_fd4;
            fd4.kind = FormFile::unknown;
        } else if (!S_ISREG(s.st_mode)) {
            fd4.kind = FormFile::other;
        } else {
            fd4.kind = lock_whole_file();
        }
    }
    if (count == 0) return end_form_file();
    if (fd4.kind == FormFile::given_up) return {Outcome::locked_out, 0};
    size_t written = 0;
    const hosted::WriteResult result = posix::write_all(printer_fd, data, count, &written);
    fd4.written += static_cast<off_t>(written);
    if (result.outcome == Outcome::written) return result;
    if (fd4.written == 0)
        return result.error == EBADF ? hosted::WriteResult{Outcome::not_writable, 0} : result;
    if (fd4.kind == FormFile::other) return result;
    // Without the lock, the bytes after this run's start may be another's;
    // of a file that could not be looked at, what it is is not known.
    if (fd4.kind == FormFile::unlocked)
        return {Outcome::part_left_unlocked, result.error};
    if (fd4.kind == FormFile::unknown) return {Outcome::part_left, result.error};
    return take_back(result.error);
}

// The wait's timer: it only breaks into a blocking call.
void tick(int) {}

uint32_t milliseconds_since(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>((now.tv_sec - start.tv_sec) * 1000 +
                                 (now.tv_nsec - start.tv_nsec) / 1000000);
}

}  // namespace

hosted::WriteResult posix::write_rest(int fd, const char* data, size_t count, ssize_t done,
                                     size_t* written) {
    const char* const begin = data;
    hosted::WriteResult result = hosted::all_written;
    for (;;) {
        if (done > 0) {
            data += done;
            count -= static_cast<size_t>(done);
            if (count == 0) break;
        } else if (done == 0) {
            result = hosted::write_failed(0);
            break;
        } else if (errno != EINTR && !((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                       wait_for(fd, POLLOUT))) {
            result = hosted::write_failed(static_cast<uint32_t>(errno));
            break;
        }
        done = ::write(fd, data, count);
    }
    if (written != nullptr) *written = static_cast<size_t>(data - begin);
    return result;
}

void posix::start_waiting(Waiting& waiting, hosted::Awaited what) {
    waiting.wait = hosted::Wait{what, false};
    struct sigaction on_tick {};
    on_tick.sa_handler = tick;  // no SA_RESTART: the blocking call returns EINTR
    sigemptyset(&on_tick.sa_mask);
    sigaction(SIGALRM, &on_tick, &waiting.before);
    // Unblocked, whatever mask the program was started with.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm, &waiting.mask_before);
    constexpr suseconds_t tick_us = 100 * 1000;
    const itimerval every{{0, tick_us}, {0, tick_us}};
    setitimer(ITIMER_REAL, &every, nullptr);
    clock_gettime(CLOCK_MONOTONIC, &waiting.start);
}

void posix::stop_waiting(const Waiting& waiting) {
    const int error = errno;  // the blocking call's, for the caller
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &waiting.before, nullptr);
    sigprocmask(SIG_SETMASK, &waiting.mask_before, nullptr);
    errno = error;
}

bool posix::go_on(Waiting& waiting) {
    return hosted::keep_waiting(waiting.wait, milliseconds_since(waiting.start));
}

uint32_t hosted::wait_limit_ms() { return limit_from(getenv("QDX_WAIT_SECONDS")); }

int posix::move_high(int fd) {
    constexpr int lowest_private_fd = 5;
    if (fd >= lowest_private_fd) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, lowest_private_fd);
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

// Lines here end in LF alone; the shared translation makes them CR LF.
int16_t hosted::read_input(char* buffer, uint16_t count) {
    for (;;) {
        ssize_t got = ::read(0, buffer, count);
        if (got >= 0) return static_cast<int16_t>(got);
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(0, POLLIN)) continue;
        return -1;
    }
}

hosted::WriteResult hosted::write_channel(Channel channel, const char* data, uint32_t count) {
    if (channel == channel_printer) return write_fd4(data, count);
    return posix::write_all(channel, data, count);
}

void hosted::exit_program(uint8_t exit_code) { _exit(exit_code); }

const char* hosted::error_text(uint32_t error, char (&)[256]) {
    return strerror(static_cast<int>(error));
}

const char hosted::error_line_end[] = "\n";

}  // namespace qdx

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
