// The program under faults of its channels, and on a real terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "dialogs.hpp"
#include "expected.hpp"
#include "process.hpp"

namespace {

const std::string program = QDX_PROGRAM;

TEST(InputFault, UnreadableStandardInputIsTheFailure) {
    process::Options closed, directory;
    closed.close_stdin = true;
    directory.stdin_directory = true;
    for (const process::Options& o : {closed, directory}) {
        process::Result r = process::run(o, program);
        EXPECT_EQ(r.out, expected::start + expected::copies_question);
        EXPECT_EQ(r.err, expected::failure);
        EXPECT_EQ(r.prn, "");
        EXPECT_EQ(r.exit_code, 1);
    }
}

TEST(OutputFault, DialogAndFormGoOnWithoutStandardOutput) {
    process::Options closed, full, broken;
    closed.close_stdout = true;
    full.stdout_dev_full = true;
    broken.stdout_broken_pipe = true;
    for (process::Options o : {closed, full, broken}) {
        // The rejected answers must still be read one by one for the order
        // to come out right.
        o.input = dialogs::worked_example_with_refusals;
        process::Result r = process::run(o, program);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.prn, expected::form(expected::example_summary('Y')));
        EXPECT_EQ(r.exit_code, 0);
    }
}

// Standard output or error whose writes take nothing: the run goes on, as
// with a full disk, and ends as it would otherwise.
TEST(OutputFault, WritesThatTakeNothingEndNoRun) {
    struct Case {
        const char* fds;
        std::string input;
        std::string out, err, prn;
        int exit_code;
    } cases[] = {
        {"1", dialogs::worked_example_lf, "", "", expected::form(expected::example_summary('Y')), 0},
        {"2", "", expected::start + expected::copies_question, "", "", 1},
        {"12", expected::example_copies_text + "\n", "", "", "", 1},
    };
    for (const Case& c : cases) {
        process::Options o;
        o.input = c.input;
        o.timeout_seconds = 20;
        o.env = {std::string("QDX_NO_PROGRESS=") + c.fds, "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
                 "ASAN_OPTIONS=verify_asan_link_order=0"};
        process::Result r = process::run(o, program);
        EXPECT_EQ(r.out, c.out) << c.fds;
        EXPECT_EQ(r.err, c.err) << c.fds;
        EXPECT_EQ(r.prn, c.prn) << c.fds;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.fds;
    }
}

TEST(OutputFault, InputFailureStillReportedWithoutStandardOutput) {
    process::Options o;
    o.stdout_broken_pipe = true;
    o.input = expected::example_order("\n");
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, expected::failure);
    EXPECT_EQ(r.exit_code, 1);
}

// A minimal terminal: CR returns to column 0, LF moves down a line, other
// bytes are put in turn. Enough for a program that writes only text.
std::vector<std::string> render(const std::string& bytes) {
    std::vector<std::string> screen(1);
    size_t row = 0, column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            if (++row == screen.size()) screen.emplace_back();
        } else {
            std::string& line = screen[row];
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    return screen;
}

class Terminal {
public:
    // `nonblocking`: the terminal as another program may leave it, with
    // O_NONBLOCK set.
    // `env`: the whole environment; without lp on its PATH, no printer.
    explicit Terminal(bool nonblocking = false,
                      std::vector<std::string> env = {"PATH=/nonexistent"}) {
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        child_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            close(4);  // fd 4 stays closed
            if (nonblocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
    }
    ~Terminal() {
        close(master_);
        if (child_ > 0) waitpid(child_, nullptr, 0);
    }

    // Reads until `text` shows up after what was waited for before, and
    // nothing follows it yet: the program is waiting there.
    bool wait_for(const std::string& text) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            size_t at = seen_.find(text, from_);
            if (at != std::string::npos && at + text.size() == seen_.size()) {
                from_ = seen_.size();
                return true;
            }
            if (!read_some(100)) return false;
        }
        return false;
    }

    // Types a line and presses Enter.
    void type(const std::string& line) {
        std::string keys = line + "\r";
        EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    int finish() {
        while (read_some(2000)) {
        }
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& seen() const { return seen_; }

private:
    bool read_some(int milliseconds) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, milliseconds) < 0) return false;
        if (!(p.revents & (POLLIN | POLLHUP))) return true;
        char buffer[512];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int master_ = -1;
    pid_t child_ = -1;
    std::string seen_;
    size_t from_ = 0;
};

// Also on a terminal left non-blocking, as another program may leave it:
// it is waited on, and every answer is taken.
TEST(Terminal, PromptsWaitOnTheirLineAndRejectionsLeaveABlankLine) {
    for (bool nonblocking : {false, true}) {
        Terminal t(nonblocking);
        for (const expected::Typed& typed : expected::typed_worked_example) {
            ASSERT_TRUE(t.wait_for(typed.prompt)) << t.seen();
            if (nonblocking) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            t.type(typed.answer);
        }
        EXPECT_EQ(t.finish(), 0) << nonblocking;

        // The last Enter leaves the cursor on a line of its own.
        std::vector<std::string> expected_screen = expected::typed_worked_example_screen;
        expected_screen.push_back("");
        EXPECT_EQ(render(t.seen()), expected_screen) << nonblocking;
    }
}

// At a terminal, the typed answer's Enter has ended the prompt's line: a
// wait's notice (here for an lp that takes two seconds) follows it with no
// blank line between.
TEST(Terminal, AWaitsNoticeFollowsTheTypedAnswer) {
    char name[] = "/tmp/qdx-tty-lp-XXXXXX";
    const std::string dir = mkdtemp(name);
    const std::string lp = dir + "/lp";
    std::ofstream(lp) << "#!/bin/sh\n/bin/cat >/dev/null\n/bin/sleep 2\nexit 0\n";
    chmod(lp.c_str(), 0755);
    {
        Terminal t(false, {"PATH=" + dir, "QDX_WAIT_SECONDS=30"});
        std::vector<expected::Typed> printed = expected::typed_worked_example;
        printed.back().answer = "Y";
        for (const expected::Typed& typed : printed) {
            ASSERT_TRUE(t.wait_for(typed.prompt)) << t.seen();
            t.type(typed.answer);
        }
        EXPECT_EQ(t.finish(), 0);
        const std::string last = "Y\r\n"
                                 "qdx: waiting for the print spooler to answer; Ctrl-C stops"
                                 " the wait\r\n";
        ASSERT_GE(t.seen().size(), last.size());
        EXPECT_EQ(t.seen().substr(t.seen().size() - last.size()), last);
    }
    std::system(("rm -rf " + dir).c_str());
}

// Standard input a non-blocking pipe whose writer sends the answers late:
// the program waits for them.
TEST(InputFault, ANonBlockingPipeWrittenLateIsWaitedFor) {
    process::Options o;
    o.pieces = {"1\nn\nn\n"};
    o.first_piece_delay_ms = 50;
    o.stdin_nonblocking = true;
    o.printer = process::Printer::closed;
    o.timeout_seconds = 20;
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, expected::screen(1, 1, 'N'));
}

}  // namespace
