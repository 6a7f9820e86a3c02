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
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "order/entry.hpp"
#include "platform/hosted/form_file.hpp"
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

bool fd4_is_file = false;

}  // namespace

// ---- fd 4 on a file (platform/hosted/form_file.hpp) ----------------------

hosted::form_file::Kind hosted::form_file::look() {
    struct stat s;
    if (fstat(printer_fd, &s) != 0)
        // Not open at all (not one open only for reading, whose write
        // fails).
        return errno == EBADF ? Kind::not_open : Kind::unknown;
    fd4_is_file = S_ISREG(s.st_mode);
    return fd4_is_file ? Kind::file : Kind::other;
}

// Two kinds of lock keep a shared file apart, and programs take either: a
// POSIX record lock (fcntl), and flock(2)'s lock of the open file, which
// scripts (flock(1)) and mail tools take; so the form is written under
// both, as programs that append to shared files do.
//
// The record lock comes first. It is owned by the process: it keeps out
// another run that shares this very open file, as `{ qdx & qdx & wait; }
// 4>>forms.txt` gives them, which flock's lock, one for the open file they
// share, would not (nor would Linux's lock of an open file description). What
// makes record locks awkward elsewhere, that closing any descriptor of the
// file drops them, cannot happen here: nothing else of the file is ever
// opened. A while is waited in the kernel's queue, the wait's timer
// breaking in at its end.
namespace {

bool record_locked = false;  // this run holds the record lock

enum class Taken : uint8_t { taken, held, missing };

Taken taken_or_why(int result) {
    if (result == 0) return Taken::taken;
    return errno == EACCES || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR
               ? Taken::held
               : Taken::missing;
}

int record_lock(short type, int command) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;  // from 0, and a length of 0: to the end, however far
    return fcntl(printer_fd, command, &whole);
}

// Waits for `lock` (a lock call) as long as the wait's timer lets it.
template <typename Lock>
Taken for_a_while(Lock lock) {
    posix::Ticks ticks{};
    posix::start_ticks(ticks);
    const int result = lock();
    posix::stop_ticks(ticks);
    return taken_or_why(result);
}

hosted::form_file::Lock lock_of(Taken taken) {
    using hosted::form_file::Lock;
    return taken == Taken::taken ? Lock::locked
           : taken == Taken::held ? Lock::held_by_another
                                  : Lock::not_lockable;
}

// flock's lock, refused while this run holds the record lock: another
// program holds it, or the file system makes flock's locks record locks of
// the open file (NFS does), which this run's own record lock then keeps
// out. So it is waited for without the record lock, which is then taken
// beside it; where that is refused until flock's lock is let go, the two
// kinds are one on this file system, and the record lock alone keeps out
// both.
Taken flock_for_a_while() {
    record_lock(F_UNLCK, F_SETLK);
    record_locked = false;
    const Taken flocked = for_a_while([] { return flock(printer_fd, LOCK_EX); });
    if (flocked != Taken::taken) return flocked;
    Taken recorded = taken_or_why(record_lock(F_WRLCK, F_SETLK));
    if (recorded == Taken::held) {
        flock(printer_fd, LOCK_UN);
        recorded = taken_or_why(record_lock(F_WRLCK, F_SETLK));
    }
    record_locked = recorded == Taken::taken;
    return recorded;
}

}  // namespace

// A file system without one of the two kinds (ENOLCK, or the like) leaves
// the file unlocked, as one without any lock does.
hosted::form_file::Lock hosted::form_file::lock(bool a_while) {
    if (!record_locked) {
        const Taken recorded =
            a_while ? for_a_while([] { return record_lock(F_WRLCK, F_SETLKW); })
                    : taken_or_why(record_lock(F_WRLCK, F_SETLK));
        if (recorded != Taken::taken) return lock_of(recorded);
        record_locked = true;
    }
    const Taken flocked = taken_or_why(flock(printer_fd, LOCK_EX | LOCK_NB));
    if (flocked == Taken::held && a_while) return lock_of(flock_for_a_while());
    return lock_of(flocked);
}

uint32_t hosted::form_file::milliseconds() { return posix::milliseconds(); }

// O_APPEND goes to the end for each write, and `4>` writes where it is.
bool hosted::form_file::go_to_end() { return true; }

namespace {

// A pipe, a terminal, a socket or a device on fd 4 may stop taking bytes
// (a reader that does not read, a printer out of paper): a write that does
// not move is a wait, which the wait's timer breaks into, or, on a
// descriptor that is not ready (O_NONBLOCK), a poll of a tenth of a second
// at most. At the limit it gives up with how many of the form's bytes went,
// which the next call may not take back: the form is handed over in one
// call. (A file on a disk takes its bytes, or fails.)
hosted::WriteResult write_or_wait(const char* data, size_t count, size_t* written) {
    hosted::Wait wait{hosted::Awaited::fd4_taking, false};
    posix::Ticks ticks{};
    posix::start_ticks(ticks);
    const char* const begin = data;
    uint32_t still_since = posix::milliseconds();
    hosted::WriteResult result = hosted::all_written;
    while (count != 0) {
        const ssize_t done = ::write(printer_fd, data, count);
        if (done > 0) {
            data += done;
            count -= static_cast<size_t>(done);
            still_since = posix::milliseconds();
            continue;
        }
        if (done == 0) {
            result = hosted::write_failed(0);
            break;
        }
        const bool not_ready = errno == EAGAIN || errno == EWOULDBLOCK;
        if (errno != EINTR && !not_ready) {
            result = hosted::write_failed(static_cast<uint32_t>(errno));
            break;
        }
        if (!hosted::keep_waiting(wait, posix::milliseconds() - still_since)) {
            result = {hosted::WriteResult::Outcome::stalled, static_cast<uint32_t>(data - begin)};
            break;
        }
        if (not_ready) {
            pollfd ready{printer_fd, POLLOUT, 0};
            poll(&ready, 1, 100);
        }
    }
    posix::stop_ticks(ticks);
    *written = static_cast<size_t>(data - begin);
    return result;
}

}  // namespace

hosted::WriteResult hosted::form_file::write(const char* data, uint32_t count,
                                             uint64_t* written) {
    size_t done = 0;
    const WriteResult result = fd4_is_file ? posix::write_all(printer_fd, data, count, &done)
                                           : write_or_wait(data, count, &done);
    *written = done;
    if (result.outcome != WriteResult::Outcome::written && done == 0 && result.error == EBADF)
        return {WriteResult::Outcome::not_writable, 0};
    return result;
}

// After a write, the offset is where its bytes end, appender or not.
bool hosted::form_file::end_of_file(uint64_t* end, uint64_t* size) {
    const off_t here = lseek(printer_fd, 0, SEEK_CUR);
    struct stat now;
    if (here < 0 || fstat(printer_fd, &now) != 0) return false;
    *end = static_cast<uint64_t>(here);
    *size = static_cast<uint64_t>(now.st_size);
    return true;
}

bool hosted::form_file::cut_back(uint64_t length) {
    const off_t at = static_cast<off_t>(length);
    if (ftruncate(printer_fd, at) != 0) return false;
    lseek(printer_fd, at, SEEK_SET);
    return true;
}

// flock's lock is the open file's, not the process's: where the caller
// keeps fd 4 open after the run (`{ qdx; ...; } 4>>forms.txt`, a shell's
// `exec 4>>forms.txt`), the close alone would leave it held, keeping every
// other program that takes it out of the file. So it is let go first, the
// record lock still held until the close.
hosted::WriteResult hosted::form_file::close() {
    flock(printer_fd, LOCK_UN);
    if (::close(printer_fd) != 0)
        return {WriteResult::Outcome::close_failed, static_cast<uint32_t>(errno)};
    return all_written;
}

namespace {

// The wait's timer: it only breaks into a blocking call.
void tick(int) {}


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

void posix::start_ticks(Ticks& ticks) {
    struct sigaction on_tick {};
    on_tick.sa_handler = tick;  // no SA_RESTART: the blocking call returns EINTR
    sigemptyset(&on_tick.sa_mask);
    sigaction(SIGALRM, &on_tick, &ticks.before);
    // Unblocked, whatever mask the program was started with.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm, &ticks.mask_before);
    constexpr suseconds_t tick_us = 100 * 1000;
    const itimerval every{{0, tick_us}, {0, tick_us}};
    setitimer(ITIMER_REAL, &every, nullptr);
}

void posix::stop_ticks(const Ticks& ticks) {
    const int error = errno;  // the blocking call's, for the caller
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &ticks.before, nullptr);
    sigprocmask(SIG_SETMASK, &ticks.mask_before, nullptr);
    errno = error;
}

uint32_t posix::milliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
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

namespace {

// The last byte written to standard output was not a line end.
bool output_line_open = false;

bool same_file(int one, int other) {
    struct stat a, b;
    return fstat(one, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace

hosted::WriteResult hosted::write_channel(Channel channel, const char* data, uint32_t count) {
    if (channel == channel_printer) return write_form_file(data, count);
    if (channel == channel_output && count != 0) output_line_open = data[count - 1] != '\n';
    return posix::write_all(channel, data, count);
}

hosted::WriteResult hosted::close_fd4() { return close_form_file(); }

// A terminal that the answers are typed at echoes them, the last one's
// Enter ending the prompt's line.
void hosted::start_error_line() {
    if (!output_line_open || !same_file(1, 2)) return;
    output_line_open = false;
    if (isatty(1) && same_file(0, 1)) return;
    posix::write_all(2, "\n", 1);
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
