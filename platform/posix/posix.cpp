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
#include <sys/stat.h>
#include <unistd.h>

#include "order/entry.hpp"
#include "platform/hosted/hosted.hpp"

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

// Set on an fd-4 error when the part of the form that was written stays in
// the file.
constexpr uint32_t part_left = 0x20000;

// The bytes of this run's form written to fd 4 so far.
off_t form_written;

// A failed write of the form to a file: the file is cut back to where the
// form began, when nothing has been written after it (the file ends where
// this run's bytes end), so that it keeps whole forms only. Gives the
// error, with `part_left` if the part could not be taken back. Nothing of
// this costs a system call while the writes succeed.
uint32_t take_back(uint32_t error) {
    struct stat now;
    if (form_written == 0 || fstat(printer_fd, &now) != 0 || !S_ISREG(now.st_mode)) return error;
    // After a write, the offset is where its bytes end, appender or not.
    const off_t end = lseek(printer_fd, 0, SEEK_CUR);
    const off_t start = end - form_written;
    if (end >= 0 && now.st_size == end && start >= 0 && ftruncate(printer_fd, start) == 0) {
        lseek(printer_fd, start, SEEK_SET);
        form_written = 0;
        return error;
    }
    return error | part_left;
}

[[gnu::noinline]] uint32_t write_fd4(const char* data, uint32_t count) {
    size_t written = 0;
    const uint32_t error = posix::write_all(printer_fd, data, count, &written);
    form_written += static_cast<off_t>(written);
    if (error == 0) return 0;
    // The write itself tells whether fd 4 is there: EBADF from a descriptor
    // that is not open at all (not one open only for reading).
    if (error == EBADF && fcntl(printer_fd, F_GETFD) < 0) return hosted::not_open;
    return take_back(error);
}

}  // namespace

uint32_t posix::write_rest(int fd, const char* data, size_t count, ssize_t done,
                          size_t* written) {
    const char* const begin = data;
    uint32_t error = 0;
    for (;;) {
        if (done > 0) {
            data += done;
            count -= static_cast<size_t>(done);
            if (count == 0) break;
        } else if (done == 0) {
            error = no_progress;
            break;
        } else if (errno != EINTR && !((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                       wait_for(fd, POLLOUT))) {
            error = static_cast<uint32_t>(errno);
            break;
        }
        done = ::write(fd, data, count);
    }
    if (written != nullptr) *written = static_cast<size_t>(data - begin);
    return error;
}

int posix::move_high(int fd) {
    constexpr int lowest_private_fd = 5;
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

uint32_t hosted::write_channel(Channel channel, const char* data, uint32_t count) {
    if (channel == channel_printer) return write_fd4(data, count);
    return posix::write_all(channel, data, count);
}

void hosted::exit_program(uint8_t exit_code) { _exit(exit_code); }

const char* hosted::error_text(uint32_t error, char (&buffer)[256]) {
    const uint32_t plain = error & ~part_left;
    const char* text = plain == posix::no_progress ? "a write took no bytes"
                                                   : strerror(static_cast<int>(plain));
    if ((error & part_left) == 0) return text;
    const char* const tail = "; the part written could not be taken back from the file";
    size_t n = 0;
    for (; text[n] != '\0' && n < 150; ++n) buffer[n] = text[n];
    for (const char* t = tail; *t != '\0'; ++t) buffer[n++] = *t;
    buffer[n] = '\0';
    return buffer;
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
