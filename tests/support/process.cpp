/*
 * Starts a program in a child process whose descriptors, signals and limits are set as the options
 * ask, feeds it input, waits for its end and gathers its output. Output goes to temporary files,
 * which cannot fill up and stall the program as an unread pipe would; the printer can be a pipe on
 * purpose. Files and pipes are made before the fork, and the files are read back only after the
 * child has ended.
 */
#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace process {

namespace {

int temp_file(const std::string& content = "") {
    char name[] = "/tmp/qdx-test-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp");
    // The open descriptor keeps the file alive without its name, so nothing stays in /tmp even
    // when a test is killed.
    unlink(name);
    if (!content.empty() && write(fd, content.data(), content.size()) !=
                                static_cast<ssize_t>(content.size()))
        throw std::runtime_error("write");
    // The child's copies share this offset; without the rewind the program would start reading at
    // the end of its input.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Rewinds first because the program's writes moved the shared offset. It also closes `fd`, so each
// file can be read back once.
std::string slurp(int fd) {
    std::string s;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) s.append(buffer, n);
    close(fd);
    return s;
}

// Waits until the program has written to the file `fd` (its standard
// output): the start-up code behind it, however slow, has run. Gives up
// after ten seconds.
void wait_for_output(int fd) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // fstat gives the size without moving the offset the program is writing at.
    struct stat st{};
    while (fstat(fd, &st) == 0 && st.st_size == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void place(int fd, int target) {
    if (fd != target) dup2(fd, target);
}

}  // namespace

Result run(const Options& o, const std::string& program) {
    int out = temp_file(), err = temp_file(), prn = temp_file();
    // A full non-blocking pipe for fd 4, and how many bytes fill it.
    int printer_pipe[2] = {-1, -1};
    size_t filler = 0;
    const bool printer_piped = o.printer == Printer::full_pipe || o.printer == Printer::stalled_pipe;
    if (printer_piped) {
        if (pipe(printer_pipe) != 0) throw std::runtime_error("pipe");
        // Non-blocking while it is filled, so the write that no longer fits fails and ends the
        // loop instead of hanging.
        fcntl(printer_pipe[1], F_SETFL, fcntl(printer_pipe[1], F_GETFL) | O_NONBLOCK);
        const char block[512] = {};
        for (ssize_t n; (n = write(printer_pipe[1], block, sizeof block)) > 0;)
            filler += static_cast<size_t>(n);
        // A byte at a time, to the brim.
        for (ssize_t n; (n = write(printer_pipe[1], block, 1)) > 0;) filler += 1;
        // The flag belongs to the open pipe, not to one descriptor, so the program's copy changes
        // with it.
        if (o.printer_pipe_blocking)
            fcntl(printer_pipe[1], F_SETFL, fcntl(printer_pipe[1], F_GETFL) & ~O_NONBLOCK);
    }
    int in = -1;
    int pipe_ends[2] = {-1, -1};
    if (!o.pieces.empty()) {
        if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe");
        in = pipe_ends[0];
    } else {
        in = temp_file(o.input);
    }

    std::vector<std::string> env = o.env;
    std::vector<char*> envp;
    // These pointers lead into the strings of `env`, which must not change before execve.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        // Descriptors go to high numbers first so no dup2 below clobbers one
        // still needed.
        int hin = fcntl(in, F_DUPFD, 20), hout = fcntl(out, F_DUPFD, 20),
            herr = fcntl(err, F_DUPFD, 20), hprn = fcntl(prn, F_DUPFD, 20);
        if (o.stdin_directory) hin = open("/", O_RDONLY | O_DIRECTORY);
        if (o.stdout_dev_full) hout = open("/dev/full", O_WRONLY);
        // Made in the child, so no other process holds the reading end and closing it here leaves
        // the pipe without a reader.
        if (o.stdout_broken_pipe) {
            int ends[2];
            if (pipe(ends) != 0) _exit(126);
            close(ends[0]);
            hout = ends[1];
        }
        if (o.printer == Printer::dev_full) hprn = open("/dev/full", O_WRONLY);
        if (o.printer == Printer::read_only) hprn = open("/dev/null", O_RDONLY);
        if (printer_piped) hprn = fcntl(printer_pipe[1], F_DUPFD, 20);
        if (o.printer == Printer::dev_null) hprn = open("/dev/null", O_WRONLY);
        // A named file overrides the printer choices above, except `closed`, which is applied
        // after the descriptors are placed.
        if (!o.printer_file.empty())
            hprn = o.printer == Printer::read_only_file
                       ? open(o.printer_file.c_str(), O_RDONLY)
                       : open(o.printer_file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        int h3 = -1;
        if (!o.fd3_file.empty()) {
            const int opened = open(o.fd3_file.c_str(), O_RDONLY);
            // Kept at 20 or above until the loop below has closed 3. If the open failed, `h3`
            // stays -1 and the program starts without fd 3.
            h3 = fcntl(opened, F_DUPFD, 20);
            close(opened);
        }
        place(hin, 0);
        place(hout, 1);
        // Sharing the one open file means sharing its offset, so both streams land in the order
        // written and `err` comes back empty.
        place(o.error_to_output ? hout : herr, 2);
        place(hprn, 4);
        // This also closes the inherited pipe ends. If the program kept the writing end of its own
        // input pipe, it would never see the end of input.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != 4 && fd != h3) close(fd);
        if (h3 >= 0) {
            dup2(h3, 3);
            close(h3);
        }
        if (o.stdin_nonblocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
        if (o.close_stdin) close(0);
        if (o.close_stdout) close(1);
        if (o.printer == Printer::closed) close(4);
        // The program starts with the signals a terminal's command gets,
        // whatever the test run inherited (a run started in the background
        // from a script has SIGINT and SIGQUIT ignored).
        for (const int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) signal(sig, SIG_DFL);
        if (o.ignore_sigchld) signal(SIGCHLD, SIG_IGN);
        // Ignored signals stay ignored across execve. This comes after the defaults are restored,
        // or a SIGINT listed here would be reset.
        for (const int sig : o.ignored) signal(sig, SIG_IGN);
        if (o.block_sigalrm) {
            sigset_t alarm;
            sigemptyset(&alarm);
            sigaddset(&alarm, SIGALRM);
            sigprocmask(SIG_BLOCK, &alarm, nullptr);
        }
        // Set once the descriptors are in place: a low limit would make the dup2 calls fail, but
        // it leaves open descriptors alone, so fd 4 survives a limit of 3.
        if (o.open_files_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(o.open_files_limit),
                               static_cast<rlim_t>(o.open_files_limit)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (o.file_size_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(o.file_size_limit),
                               static_cast<rlim_t>(o.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    std::string drained;
    std::thread drain;
    // The drain sees the end of the pipe only when every writing end is closed, this one included.
    if (printer_piped) close(printer_pipe[1]);
    if (o.printer == Printer::full_pipe) {
        // A thread of its own, since the main one must feed input and wait for the program
        // meanwhile.
        drain = std::thread([&] {
            wait_for_output(out);
            std::this_thread::sleep_for(std::chrono::milliseconds(o.printer_drain_ms));
            char buffer[4096];
            for (ssize_t n; (n = read(printer_pipe[0], buffer, sizeof buffer)) > 0;)
                drained.append(buffer, static_cast<size_t>(n));
            close(printer_pipe[0]);
        });
    }
    if (!o.pieces.empty()) {
        close(pipe_ends[0]);
        // If the program ends early, the write then fails and stops the loop instead of killing
        // the test process.
        signal(SIGPIPE, SIG_IGN);
        if (o.first_piece_delay_ms > 0) {
            wait_for_output(out);
            std::this_thread::sleep_for(std::chrono::milliseconds(o.first_piece_delay_ms));
        }
        for (const std::string& piece : o.pieces) {
            if (write(pipe_ends[1], piece.data(), piece.size()) < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(pipe_ends[1]);
    } else {
        close(in);
    }
    int status = 0;
    if (o.timeout_seconds > 0) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::seconds(o.timeout_seconds);
        // Starts true when no signal is wanted, so the file is never looked for; afterwards it
        // keeps the signal from being sent twice.
        bool signalled = o.signal == 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            struct stat there{};
            if (!signalled && stat(o.signal_when.c_str(), &there) == 0 && there.st_size > 0) {
                kill(child, o.signal);
                signalled = true;
            }
            if (std::chrono::steady_clock::now() > until) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } else {
        waitpid(child, &status, 0);
    }
    Result r;
    // An exit with 3 gives 3; a program killed at the timeout by SIGKILL, signal 9, gives 137.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    r.prn = slurp(prn);
    if (o.printer == Printer::stalled_pipe) {
        // Read only now that the program has ended.
        fcntl(printer_pipe[0], F_SETFL, fcntl(printer_pipe[0], F_GETFL) | O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = read(printer_pipe[0], buffer, sizeof buffer)) > 0;)
            drained.append(buffer, static_cast<size_t>(n));
        close(printer_pipe[0]);
    }
    // Must come before `drained` is used, as the thread appends to it until the pipe ends.
    if (drain.joinable()) drain.join();
    // Cuts off the filler: with 65536 bytes of it and 65546 drained, the last 10 are the
    // program's.
    if (printer_piped) r.prn = drained.size() >= filler ? drained.substr(filler) : "";
    return r;
}

// The name goes to the shell in single quotes, so it must not contain one itself.
bool on_path(const std::string& tool) {
    return std::system(("command -v '" + tool + "' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace process
