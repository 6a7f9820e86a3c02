// The POSIX layer's own printer: the system print spooler, through `lp -s`
// reading the form from a pipe. `LPDEST` or `PRINTER` choose the printer,
// as lp has it.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/hosted/hosted.hpp"
#include "platform/posix/posix.hpp"

extern char** environ;

namespace qdx {

namespace {

struct Spooler {
    int pipe_fd;      // the write end of the pipe to lp
    int unread_fd;    // its read end, kept to see what lp left unread
    pid_t child;
    hosted::WriteResult write_result;  // the first failed write to the pipe
};

Spooler spooler{-1, -1, -1, hosted::all_written};

}  // namespace

hosted::PrinterFault hosted::printer_start() {
    int ends[2];
    if (pipe(ends) != 0) return printer_error("cannot start lp: ", static_cast<uint32_t>(errno));
    int read_end = posix::move_high(ends[0]);
    int write_end = posix::move_high(ends[1]);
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

    // The job is named as on every platform, not "(stdin)", after the
    // product (the build gives its name from the seller's settings).
    char lp[] = "lp";
    char silent[] = "-s";
    char title_option[] = "-t";
    char title[] = QDX_PRODUCT_NAME " order form";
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
    spooler = Spooler{write_end, read_end, child, all_written};
    return no_printer_fault;
}

// The form is smaller than any pipe's capacity, so it goes into the pipe
// whole even while lp is not reading yet.
void hosted::printer_put(const char* data, uint32_t count) {
    const WriteResult result = posix::write_all(spooler.pipe_fd, data, count);
    if (spooler.write_result.outcome == WriteResult::Outcome::written)
        spooler.write_result = result;
}

hosted::PrinterFault hosted::printer_end() {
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
    if (spooler.write_result.outcome != WriteResult::Outcome::written)
        return spooler.write_result.error == 0
                   ? printer_fault("lp: a write took no bytes")
                   : printer_error("lp: ", spooler.write_result.error);
    // An lp that ended well without reading all of the form did not print it.
    if (unread > 0) return printer_fault("lp ended without reading the whole form");
    return no_printer_fault;
}

}  // namespace qdx
