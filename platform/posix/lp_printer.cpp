// The POSIX layer's own printer: the system print spooler, through `lp -s`
// reading the form from a socket, and writing what it has to say to the
// same socket, which this program reads while lp runs and passes on to its
// standard error: so it can tell a machine without a printer in the
// buyer's words. `LPDEST` or `PRINTER` choose the printer, as lp has it.
//
// lp runs in a process group of its own, with whatever it starts: the
// run's end, by the limit or by a signal that ends the program (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT), ends them all first, so that no lp left behind
// prints the form after the buyer was told nothing. (Its own group keeps
// it from the terminal's Ctrl-C, which this program passes on.)
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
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

// lp's process group while it runs, for the ending signals' handler; 0
// before it starts and once it has been reaped.
volatile sig_atomic_t lp_group = 0;

// Kills lp and everything in its group outright: it might try to reach
// the spooler again to cancel its job. lp itself is reaped: whether it
// was, its status given.
bool end_lp(int* status) {
    const pid_t group = static_cast<pid_t>(lp_group);
    if (group <= 0) return false;
    kill(-group, SIGKILL);
    int ignored = 0;
    pid_t reaped;
    while ((reaped = waitpid(group, status != nullptr ? status : &ignored, 0)) < 0 &&
           errno == EINTR) {
    }
    lp_group = 0;
    return reaped == group;
}

// The signals that end the program, while lp may run.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void ending_signal_mask(sigset_t* set) {
    sigemptyset(set);
    for (const int sig : ending_signals) sigaddset(set, sig);
}

// An ending signal: lp and its group go first, then the run ends by the
// same signal, as it would have without lp: raised again at its default,
// it ends the run as the handler returns and lets it through.
void end_with_lp(int sig) {
    end_lp(nullptr);
    struct sigaction as_default {};
    as_default.sa_handler = SIG_DFL;
    sigemptyset(&as_default.sa_mask);
    sigaction(sig, &as_default, nullptr);
    raise(sig);
}

// From before lp starts to the program's end; a signal the program was
// started with ignored stays ignored, never handled for a moment (a
// hang-up in that moment would end a run started with nohup).
void end_lp_at_ending_signals() {
    struct sigaction handler {};
    handler.sa_handler = end_with_lp;
    ending_signal_mask(&handler.sa_mask);
    for (const int sig : ending_signals) {
        struct sigaction before;
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(sig, &handler, nullptr);
    }
}

// What lp said, as much of its end as fits: an lp that says a great deal
// is not kept waiting on a full socket, and its last lines say why it
// failed.
struct LpWords {
    char text[4096 + 1];  // zero-terminated
    size_t length;
    bool cut;             // its start was let go
    bool no_destination;  // it said there was no printer, wherever that was
};

LpWords lp_words{};

// lp's words when no printer is there to print on (none named, none
// chosen as the default), as on most machines without one.
constexpr char no_destination[] = "No default destination";

void keep_words(const char* piece, size_t count) {
    constexpr size_t room = sizeof lp_words.text - 1;
    if (count > room) {
        piece += count - room;
        count = room;
        lp_words.cut = true;
    }
    if (lp_words.length + count > room) {
        const size_t drop = lp_words.length + count - room;
        memmove(lp_words.text, lp_words.text + drop, lp_words.length - drop);
        lp_words.length -= drop;
        lp_words.cut = true;
    }
    memcpy(lp_words.text + lp_words.length, piece, count);
    lp_words.length += count;
    lp_words.text[lp_words.length] = '\0';
    // Each piece is lp's own write; what it holds and what came just
    // before are searched, so its message is found whole.
    if (strstr(lp_words.text, no_destination) != nullptr) lp_words.no_destination = true;
}

// Takes what lp has written so far.
void read_what_lp_said() {
    char piece[4096];
    for (;;) {
        const ssize_t got = recv(spooler.own_fd, piece, sizeof piece, MSG_DONTWAIT);
        if (got <= 0) return;
        keep_words(piece, static_cast<size_t>(got));
    }
}

// Passes on to standard error what lp said, from a line's start.
void pass_on_what_lp_said() {
    const char* from = lp_words.text;
    if (lp_words.cut) {
        const char* line_end = strchr(from, '\n');
        from = line_end != nullptr ? line_end + 1 : from + lp_words.length;
    }
    const size_t count = static_cast<size_t>(lp_words.text + lp_words.length - from);
    if (count != 0) posix::write_all(2, from, count);
}

// lp's end breaks into the wait for its words.
void lp_ended(int) {}

enum class LpEnd : uint8_t { ended, not_waited_for, not_answering };

// Waits for lp's end, reading its words meanwhile, and says so while the
// spooler keeps lp from it. At the limit lp and its group are stopped.
LpEnd wait_for_lp(int* status) {
    hosted::Wait wait{hosted::Awaited::spooler, false};
    const uint32_t start = posix::milliseconds();
    struct sigaction on_end {}, before;
    on_end.sa_handler = lp_ended;
    on_end.sa_flags = SA_NOCLDSTOP;  // no SA_RESTART: the wait returns EINTR
    sigemptyset(&on_end.sa_mask);
    sigaction(SIGCHLD, &on_end, &before);
    LpEnd end = LpEnd::not_answering;
    for (;;) {
        read_what_lp_said();
        const pid_t got = waitpid(spooler.child, status, WNOHANG);
        if (got > 0) {
            lp_group = 0;
            end = LpEnd::ended;
            break;
        }
        if (got < 0 && errno != EINTR) {
            end = LpEnd::not_waited_for;
            break;
        }
        if (!hosted::keep_waiting(wait, posix::milliseconds() - start)) break;
        // A tenth of a second at most, to see how long it has been.
        pollfd words{spooler.own_fd, POLLIN, 0};
        poll(&words, 1, 100);
    }
    const int error = errno;
    sigaction(SIGCHLD, &before, nullptr);
    errno = error;
    // An lp that ended by itself as the limit came, before the kill, did
    // answer: what it said stands.
    if (end == LpEnd::not_answering && end_lp(status) && WIFEXITED(*status)) end = LpEnd::ended;
    return end;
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
    // In a group of its own, with the signal mask this program had: the
    // ending signals are held back until its process id is known.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t ending, mask_before;
    ending_signal_mask(&ending);
    end_lp_at_ending_signals();
    sigprocmask(SIG_BLOCK, &ending, &mask_before);
    posix_spawnattr_setsigmask(&attributes, &mask_before);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

    // The job is named as on every platform, not "(stdin)", after the
    // product (the build gives its name from the seller's settings).
    char lp[] = "lp";
    char silent[] = "-s";
    char title_option[] = "-t";
    char title[] = QDX_PRODUCT_NAME " order form";
    char* argv[] = {lp, silent, title_option, title, nullptr};
    pid_t child = -1;
    int failed = posix_spawnp(&child, "lp", &actions, &attributes, argv, environ);
    if (failed == 0) lp_group = child;
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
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
    read_what_lp_said();
    pass_on_what_lp_said();
    const bool no_printer = lp_words.no_destination;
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
