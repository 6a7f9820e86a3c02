// Printing that waits on another program: a lock on the form file, a print
// spooler that takes the connection and never answers. The buyer is told
// of the wait after a second, the run gives up at the limit (set short
// here by QDX_WAIT_SECONDS), and a lock that goes within it lets the form
// through whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cannot_run.hpp"
#include "dialogs.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "held_lock.hpp"
#include "process.hpp"

namespace {

const std::string program = QDX_PROGRAM;
const std::string printed_form = expected::form(expected::summary(6, 2, 'Y'));
const std::string not_printed = "qdx: the order form was not printed: ";
const std::string lock_notice =
    "qdx: waiting for the form file, which another program has locked; Ctrl-C stops the wait\n";
const std::string spooler_notice =
    "qdx: waiting for the print spooler to answer; Ctrl-C stops the wait\n";

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

struct Folder {
    Folder() {
        char name[] = "/tmp/qdx-wait-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { std::system(("rm -rf " + path).c_str()); }
    std::string path;
};

process::Options order_into(const std::string& forms, const std::string& limit) {
    process::Options o;
    o.input = dialogs::worked_example_lf;
    o.printer_file = forms;
    o.timeout_seconds = 30;
    o.env = {"PATH=/nonexistent", "QDX_WAIT_SECONDS=" + limit};
    return o;
}

// A lock that never goes: the notice within two seconds (the limit here:
// it would not come at all after it), then the give-up, nothing written.
// The same when the program was started with the signals its wait uses
// blocked; and whether the lock is the process's or the open file's.
TEST(FormFileLock, HeldPastTheLimitTheRunGivesUpWritingNothing) {
    struct Case {
        bool ofd;
        bool alarm_blocked;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto [ofd, alarm_blocked] : cases) {
        Folder folder;
        const std::string forms = folder.path + "/forms.txt";
        files::write_file(forms, printed_form);
        HeldLock lock(forms, ofd);
        ASSERT_TRUE(lock.held());
        process::Options o = order_into(forms, "2");
        o.block_sigalrm = alarm_blocked;
        const auto start = clock_type::now();
        const process::Result r = process::run(o, program);
        const double took = seconds_since(start);
        EXPECT_EQ(r.out, expected::screen(6, 2, 'Y')) << ofd;
        EXPECT_EQ(r.err, lock_notice + not_printed +
                             "the form file stayed locked by another program\n")
            << ofd;
        EXPECT_EQ(r.exit_code, 2) << ofd;
        EXPECT_EQ(files::read_file(forms), printed_form) << ofd;
        EXPECT_GE(took, 1.9) << ofd;
        EXPECT_LT(took, 8.0) << ofd;
    }
}

// A lock that goes within the limit: the form is written whole, after the
// notice when the wait passed a second, without one when it did not.
TEST(FormFileLock, ReleasedWithinTheLimitTheFormIsWrittenWhole) {
    struct Case {
        int hold_ms;
        std::string err;
    } cases[] = {{200, ""}, {2500, lock_notice}};
    for (const Case& c : cases) {
        Folder folder;
        const std::string forms = folder.path + "/forms.txt";
        files::write_file(forms, printed_form);
        HeldLock lock(forms, false);
        ASSERT_TRUE(lock.held());
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.hold_ms));
            lock.release();
        });
        const auto start = clock_type::now();
        const process::Result r = process::run(order_into(forms, "20"), program);
        const double took = seconds_since(start);
        releaser.join();
        EXPECT_EQ(r.err, c.err) << c.hold_ms;
        EXPECT_EQ(r.exit_code, 0) << c.hold_ms;
        EXPECT_EQ(files::read_file(forms), printed_form + printed_form) << c.hold_ms;
        EXPECT_GE(took, c.hold_ms / 1000.0) << c.hold_ms;
        EXPECT_LT(took, c.hold_ms / 1000.0 + 5) << c.hold_ms;
    }
}

// A print spooler that takes every connection and never answers, on a
// socket of this test's own.
class MuteSpooler {
public:
    explicit MuteSpooler(const std::string& path) : path_(path) {
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ready_ = listener_ >= 0 &&
                 bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(listener_, 16) == 0;
        if (ready_)
            taker_ = std::thread([this] {
                for (int c; (c = accept(listener_, nullptr, nullptr)) >= 0;) taken_.push_back(c);
            });
    }
    ~MuteSpooler() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (taker_.joinable()) taker_.join();
        for (int c : taken_) close(c);
    }
    bool ready() const { return ready_; }

private:
    std::string path_;
    int listener_ = -1;
    bool ready_ = false;
    std::thread taker_;
    std::vector<int> taken_;
};

bool gone_within(pid_t pid, int milliseconds) {
    const auto until = clock_type::now() + std::chrono::milliseconds(milliseconds);
    while (kill(pid, 0) == 0 && clock_type::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return kill(pid, 0) != 0;
}

// The system's lp, reaching the mute spooler: the notice, the give-up at
// the limit, and lp stopped, not left behind trying.
TEST(MuteSpooler, TheRunSaysItWaitsThenStopsLpAndGivesUp) {
    if (access("/usr/bin/lp", X_OK) != 0) QDX_CANNOT_RUN() << "no /usr/bin/lp";
    Folder folder;
    MuteSpooler spooler(folder.path + "/mute.sock");
    ASSERT_TRUE(spooler.ready());
    // lp as it is, its process id kept.
    const std::string lp = folder.path + "/lp";
    std::ofstream(lp) << "#!/bin/sh\necho $$ > " << folder.path << "/pid\nexec /usr/bin/lp \"$@\"\n";
    chmod(lp.c_str(), 0755);
    process::Options o;
    o.input = dialogs::worked_example_lf;
    o.printer = process::Printer::closed;
    o.timeout_seconds = 30;
    o.env = {"PATH=" + folder.path + ":/usr/bin:/bin", "CUPS_SERVER=" + folder.path + "/mute.sock",
             "LPDEST=qdx-mute", "QDX_WAIT_SECONDS=2"};
    const auto start = clock_type::now();
    const process::Result r = process::run(o, program);
    const double took = seconds_since(start);
    EXPECT_EQ(r.out, expected::screen(6, 2, 'Y'));
    EXPECT_EQ(r.err, spooler_notice + not_printed + "the print spooler did not answer\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 8.0);
    const std::string pid = files::read_file(folder.path + "/pid");
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(gone_within(std::stoi(pid), 1000)) << "lp " << pid << " left running";
}

}  // namespace
