// The POSIX layer's own printer: the system print spooler, through `lp -s`
// reading the form from a socket, and writing what it has to say to the
// same socket, which this program passes on to its standard error: so it
// can tell a machine without a printer in the buyer's words. `LPDEST` or
// `PRINTER` choose the printer, as lp has it.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/hosted/hosted.hpp"
#include "platform/posix/posix.hpp"

extern char** environ;

namespace qdx {

namespace {

struct Spooler {
    int own_fd;    // this program's end of the socket: the form out, lp's words in
    int lp_fd;     // lp's end, kept to see what lp left unread
    pid_t child;
    hosted::WriteResult write_result;  // the first failed write to the socket
};

Spooler spooler{-1, -1, -1, hosted::all_written};

// lp's words when no printer is there to print on (none named, none
// chosen as the default), as on most machines without one.
constexpr char no_destination[] = "No default destination";

// Passes on to standard error what lp wrote, and gives whether it said
// there was no printer.
bool pass_on_what_lp_said() {
    char said[512];
    bool none = false;
    for (;;) {
        const ssize_t got = recv(spooler.own_fd, said, sizeof said - 1, MSG_DONTWAIT);
        if (got <= 0) return none;
        posix::write_all(2, said, static_cast<size_t>(got));
        said[got] = '\0';
        // Each piece is lp's own write; its message is never split.
        if (strstr(said, no_destination) != nullptr) none = true;
    }
}

enum class LpEnd : uint8_t { ended, not_waited_for, not_answering };

// Waits for lp's end, and says so while the spooler keeps lp from it. At
// the limit lp is stopped and reaped: it might try to reach the spooler
// again to cancel its job, so it is killed outright.
LpEnd wait_for_lp(int* status) {
    hosted::Wait wait{hosted::Awaited::spooler, false};
    const uint32_t start = posix::milliseconds();
    posix::Ticks ticks;
    posix::start_ticks(ticks);
    LpEnd end = LpEnd::not_answering;
    for (;;) {
        if (waitpid(spooler.child, status, 0) > 0) {
            end = LpEnd::ended;
            break;
        }
        if (errno != EINTR) {
            end = LpEnd::not_waited_for;
            break;
        }
        if (!hosted::keep_waiting(wait, posix::milliseconds() - start)) break;
    }
    posix::stop_ticks(ticks);
    if (end != LpEnd::not_answering) return end;
    kill(spooler.child, SIGKILL);
    while (waitpid(spooler.child, status, 0) < 0 && errno == EINTR) {
    }
    return LpEnd::not_answering;
}

}  // namespace

hosted::PrinterFault hosted::printer_start() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return printer_error("cannot start lp: ", static_cast<uint32_t>(errno));
    int lp_end = posix::move_high(ends[0]);
    int own_end = posix::move_high(ends[1]);
    if (lp_end < 0 || own_end < 0) {
        const uint32_t error = static_cast<uint32_t>(errno);
        if (lp_end >= 0) close(lp_end);
        if (own_end >= 0) close(own_end);
        return printer_error("cannot start lp: ", error);
    }
    // Neither end goes through lp's exec (lp gets its end as 0 and 2):
    // marked here, as not every system's socketpair takes a close-on-exec
    // flag. The program starts no thread, so no exec comes between; on an
    // open descriptor F_SETFD cannot fail.
    fcntl(lp_end, F_SETFD, FD_CLOEXEC);
    fcntl(own_end, F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, lp_end, 0);
    posix_spawn_file_actions_adddup2(&actions, lp_end, 2);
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
        close(lp_end);
        close(own_end);
        if (failed == ENOENT) return printer_fault("lp: command not found");
        return printer_error("cannot start lp: ", static_cast<uint32_t>(failed));
    }
    spooler = Spooler{own_end, lp_end, child, all_written};
    return no_printer_fault;
}

// The form is smaller than any socket's capacity, so it goes in whole even
// while lp is not reading yet.
void hosted::printer_put(const char* data, uint32_t count) {
    const WriteResult result = posix::write_all(spooler.own_fd, data, count);
    if (spooler.write_result.outcome == WriteResult::Outcome::written)
        spooler.write_result = result;
}

hosted::PrinterFault hosted::printer_end() {
    // The end of the form for lp; lp's words still come back.
    shutdown(spooler.own_fd, SHUT_WR);
    int status = 0;
    const LpEnd end = wait_for_lp(&status);
    const uint32_t wait_error = static_cast<uint32_t>(errno);
    int unread = 0;
    if (ioctl(spooler.lp_fd, FIONREAD, &unread) != 0) unread = 0;
    close(spooler.lp_fd);
    const bool no_printer = pass_on_what_lp_said();
    close(spooler.own_fd);
    if (end == LpEnd::not_waited_for) return printer_error("lp: ", wait_error);
    if (end == LpEnd::not_answering) return printer_fault("the print spooler did not answer");
    if (no_printer && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return printer_fault(
            "there is no printer here to print on; to keep the form instead, run"
            " qdx 4>order-form.txt, then print or mail order-form.txt");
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
