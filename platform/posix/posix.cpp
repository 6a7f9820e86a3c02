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
// waited for.
bool wait_for(int fd, short events) {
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

// Where this run's form stands in an fd-4 file: where its bytes begin and
// how many are there, so that a form that does not fit can be taken back.
struct FormInFile {
    bool known;
    off_t start;
    off_t written;
};

FormInFile form_file;

// A failed write of the form to a file: the file is cut back to where the
// form began, when nothing has been written after it, so that it keeps
// whole forms only. Gives the error, with `part_left` if it could not.
uint32_t take_back(uint32_t error) {
    struct stat now;
    if (form_file.written == 0) return error;
    if (fstat(printer_fd, &now) == 0 && now.st_size == form_file.start + form_file.written &&
        ftruncate(printer_fd, form_file.start) == 0) {
        lseek(printer_fd, form_file.start, SEEK_SET);
        form_file.written = 0;
        return error;
    }
    return error | part_left;
}

uint32_t write_fd4(const char* data, uint32_t count) {
    struct stat file;
    const bool regular = fstat(printer_fd, &file) == 0 && S_ISREG(file.st_mode);
    if (regular && !form_file.known) {
        // An appender's bytes go to the end; otherwise they go where the
        // file's offset stands.
        const int flags = fcntl(printer_fd, F_GETFL);
        const off_t at = flags >= 0 && (flags & O_APPEND) != 0 ? file.st_size
                                                                : lseek(printer_fd, 0, SEEK_CUR);
        if (at >= 0) form_file = FormInFile{true, at, 0};
    }
    size_t written = 0;
    const uint32_t error = posix::write_all(printer_fd, data, count, &written);
    if (error == 0) {
        form_file.written += static_cast<off_t>(written);
        return 0;
    }
    // The write itself tells whether fd 4 is there: EBADF from a descriptor
    // that is not open at all (not one open only for reading).
    if (error == EBADF && fcntl(printer_fd, F_GETFD) < 0) return hosted::not_open;
    form_file.written += static_cast<off_t>(written);
    return regular && form_file.known ? take_back(error) : error;
}

}  // namespace

uint32_t posix::write_all(int fd, const char* data, size_t count, size_t* written) {
    size_t total = 0;
    uint32_t error = 0;
    while (count != 0) {
        ssize_t done = ::write(fd, data, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLOUT)) continue;
            error = static_cast<uint32_t>(errno);
            break;
        }
        if (done == 0) {
            error = no_progress;
            break;
        }
        data += done;
        total += static_cast<size_t>(done);
        count -= static_cast<size_t>(done);
    }
    if (written != nullptr) *written = total;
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
