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

#include <dirent.h>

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
const std::string printed_form = expected::form(expected::example_summary('Y'));
const std::string not_printed = "qdx: the order form was not printed: ";
const std::string lock_notice = expected::lock_wait_notice + "\n";
const std::string spooler_notice =
    "qdx: waiting for the print spooler to answer; Ctrl-C stops the wait\n";
const std::string fd4_notice = "qdx: waiting for fd 4 to take the form; Ctrl-C stops the wait\n";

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
// blocked; and whether the lock is the process's, the open file's, or
// flock(2)'s alone.
TEST(FormFileLock, HeldPastTheLimitTheRunGivesUpWritingNothing) {
    using Kind = HeldLock::Kind;
    struct Case {
        Kind kind;
        bool alarm_blocked;
    } cases[] = {{Kind::record, false},
                 {Kind::open_file, false},
                 {Kind::record, true},
                 {Kind::flock, false},
                 {Kind::flock, true}};
    for (const auto [kind, alarm_blocked] : cases) {
        Folder folder;
        const std::string forms = folder.path + "/forms.txt";
        files::write_file(forms, printed_form);
        HeldLock lock(forms, kind);
        ASSERT_TRUE(lock.held());
        process::Options o = order_into(forms, "2");
        o.block_sigalrm = alarm_blocked;
        const auto start = clock_type::now();
        const process::Result r = process::run(o, program);
        const double took = seconds_since(start);
        EXPECT_EQ(r.out, expected::example_screen('Y')) << static_cast<int>(kind);
        EXPECT_EQ(r.err, lock_notice + not_printed +
                             "the form file stayed locked by another program\n")
            << static_cast<int>(kind);
        EXPECT_EQ(r.exit_code, 2) << static_cast<int>(kind);
        EXPECT_EQ(files::read_file(forms), printed_form) << static_cast<int>(kind);
        EXPECT_GE(took, 1.9) << static_cast<int>(kind);
        EXPECT_LT(took, 8.0) << static_cast<int>(kind);
    }
}

// A lock that goes within the limit: the form is written whole, after the
// notice when the wait passed a second, without one when it did not; of
// either kind.
TEST(FormFileLock, ReleasedWithinTheLimitTheFormIsWrittenWhole) {
    struct Case {
        HeldLock::Kind kind;
        int hold_ms;
        std::string err;
    } cases[] = {{HeldLock::Kind::record, 200, ""},
                 {HeldLock::Kind::record, 2500, lock_notice},
                 {HeldLock::Kind::flock, 200, ""},
                 {HeldLock::Kind::flock, 2500, lock_notice}};
    for (const Case& c : cases) {
        Folder folder;
        const std::string forms = folder.path + "/forms.txt";
        files::write_file(forms, printed_form);
        HeldLock lock(forms, c.kind);
        ASSERT_TRUE(lock.held());
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.hold_ms));
            lock.release();
        });
        const auto start = clock_type::now();
        const process::Result r = process::run(order_into(forms, "20"), program);
        const double took = seconds_since(start);
        releaser.join();
        EXPECT_EQ(r.err, c.err) << static_cast<int>(c.kind) << " " << c.hold_ms;
        EXPECT_EQ(r.exit_code, 0) << static_cast<int>(c.kind) << " " << c.hold_ms;
        EXPECT_EQ(files::read_file(forms), printed_form + printed_form) << static_cast<int>(c.kind) << " " << c.hold_ms;
        EXPECT_GE(took, c.hold_ms / 1000.0) << static_cast<int>(c.kind) << " " << c.hold_ms;
        EXPECT_LT(took, c.hold_ms / 1000.0 + 5) << static_cast<int>(c.kind) << " " << c.hold_ms;
    }
}

// fd 4 that stops taking the form: a pipe whose reader does not read,
// blocking or not, and a device that takes part of it and then nothing (a
// printer out of paper). The notice after a second, the give-up at the
// limit saying how much of the form went; a reader that comes back within
// the limit gets the whole form.
TEST(Fd4Stalls, AWriteThatDoesNotMoveIsAWait) {
    const std::string part = std::to_string(printed_form.size() / 2);
    struct Case {
        const char* name;
        process::Printer printer;
        bool blocking;
        int drain_ms;
        const char* fault;  // what lp_preload fakes, or nothing
        std::string err;
        std::string prn;
        int exit_code;
        double at_least;
    } cases[] = {
        {"a blocking pipe never read", process::Printer::stalled_pipe, true, 0, "",
         fd4_notice + not_printed + "fd 4 stopped taking the form; none of it went\n", "", 2,
         1.9},
        {"a non-blocking pipe never read", process::Printer::stalled_pipe, false, 0, "",
         fd4_notice + not_printed + "fd 4 stopped taking the form; none of it went\n", "", 2,
         1.9},
        {"a device that stops half way", process::Printer::dev_null, true, 0, "h",
         fd4_notice + not_printed + "fd 4 stopped taking the form after " + part +
             " bytes; the part written cannot be taken back\n",
         "", 2, 1.9},
        {"a blocking pipe read after 1.5 s", process::Printer::full_pipe, true, 1500, "",
         fd4_notice, printed_form, 0, 1.4},
        {"a non-blocking pipe read after 1.5 s", process::Printer::full_pipe, false, 1500, "",
         fd4_notice, printed_form, 0, 1.4},
        // A slow printer keeps moving: past the limit, but never still for
        // a second.
        {"a device that takes a part at a time", process::Printer::full_pipe, false, 50, "d", "",
         printed_form, 0, 2.2},
    };
    for (const Case& c : cases) {
        process::Options o;
        o.input = dialogs::worked_example_lf;
        o.printer = c.printer;
        o.printer_pipe_blocking = c.blocking;
        o.printer_drain_ms = c.drain_ms;
        o.timeout_seconds = 30;
        o.env = {"PATH=/nonexistent", "QDX_WAIT_SECONDS=2"};
        if (*c.fault != '\0')
            o.env.insert(o.env.end(), {std::string("QDX_NO_PROGRESS=") + c.fault,
                                       "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
                                       "ASAN_OPTIONS=verify_asan_link_order=0"});
        const auto start = clock_type::now();
        const process::Result r = process::run(o, program);
        const double took = seconds_since(start);
        EXPECT_EQ(r.out, expected::example_screen('Y')) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.prn, c.prn) << c.name;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        EXPECT_GE(took, c.at_least) << c.name;
        EXPECT_LT(took, 10.0) << c.name;
    }
}

// Whether a process waits for a lock of the file (Linux's /proc/locks
// lists each waiter with "->").
bool lock_waited_for(const std::string& path) {
    struct stat s {};
    if (stat(path.c_str(), &s) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(s.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos)
            return true;
    return false;
}

// Lets the lock go `after_ms` after the run began to wait for it (or after
// twenty seconds).
std::thread release_once_waited_for(HeldLock& lock, const std::string& path, int after_ms) {
    return std::thread([&lock, path, after_ms] {
        const auto until = clock_type::now() + std::chrono::seconds(20);
        while (!lock_waited_for(path) && clock_type::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
        lock.release();
    });
}

// A QDX_WAIT_SECONDS that is not a number of seconds from 1 to 3600 is
// said in one line when a wait begins (here one for a lock that goes soon
// after), what it holds shown as a line can show it; the wait is a minute.
// Without a wait nothing is said of it.
TEST(WaitLimit, AValueNotTakenIsSaidWhenAWaitBegins) {
    const std::string long_value(40, '7');
    struct Case {
        std::string value;
        std::string shown;
    } cases[] = {{"0", "0"},
                 {"-1", "-1"},
                 {"3601", "3601"},
                 {"abc", "abc"},
                 {"1e3", "1e3"},
                 {" 5", " 5"},
                 {"", ""},
                 {"99999999999999999999", "99999999999999999999"},
                 {long_value, std::string(32, '7') + "..."},
                 {"5\t", "5?"}};
    for (const Case& c : cases) {
        const std::string said = "qdx: QDX_WAIT_SECONDS=\"" + c.shown +
                                 "\" is not a whole number of seconds from 1 to 3600; waiting"
                                 " 60 seconds at most\n";
        for (const bool held : {true, false}) {
            Folder folder;
            const std::string forms = folder.path + "/forms.txt";
            files::write_file(forms, printed_form);
            HeldLock lock(forms);
            ASSERT_TRUE(lock.held());
            if (!held) lock.release();
            std::thread releaser;
            if (held) releaser = release_once_waited_for(lock, forms, 100);
            process::Options o = order_into(forms, "");
            o.env.back() += c.value;
            const process::Result r = process::run(o, program);
            if (releaser.joinable()) releaser.join();
            // On a busy machine the wait may pass a second, and say so.
            EXPECT_TRUE(r.err == (held ? said : "") || (held && r.err == said + lock_notice))
                << c.value << " " << held << ": " << r.err;
            EXPECT_EQ(r.exit_code, 0) << c.value;
            EXPECT_EQ(files::read_file(forms), printed_form + printed_form) << c.value;
        }
    }
}

// A limit of a second still says the wait, at the limit.
TEST(WaitLimit, OneSecondStillGivesTheNotice) {
    Folder folder;
    const std::string forms = folder.path + "/forms.txt";
    files::write_file(forms, printed_form);
    HeldLock lock(forms);
    ASSERT_TRUE(lock.held());
    const auto start = clock_type::now();
    const process::Result r = process::run(order_into(forms, "1"), program);
    const double took = seconds_since(start);
    EXPECT_EQ(r.err, lock_notice + not_printed + "the form file stayed locked by another program\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 6.0);
}

// Standard error on standard output's file (2>&1), the dialog's last
// prompt unanswered there: the wait's lines start a line of their own,
// and the bytes of the dialog are as they are. (At a terminal the typed
// answer ends the line: fault_test.cpp.)
TEST(WaitLimit, TheNoticeStartsALineOfItsOwnAfterThePrompt) {
    for (const std::string& limit : {std::string("2"), std::string("abc")}) {
        Folder folder;
        const std::string forms = folder.path + "/forms.txt";
        files::write_file(forms, printed_form);
        HeldLock lock(forms);
        ASSERT_TRUE(lock.held());
        // Held past the limit of 2 s; let go 1.5 s into the minute's wait.
        std::thread releaser;
        if (limit != "2") releaser = release_once_waited_for(lock, forms, 1500);
        process::Options o = order_into(forms, limit);
        o.error_to_output = true;
        const process::Result r = process::run(o, program);
        if (releaser.joinable()) releaser.join();
        const std::string setting =
            limit == "2" ? ""
                         : "qdx: QDX_WAIT_SECONDS=\"abc\" is not a whole number of seconds from 1"
                           " to 3600; waiting 60 seconds at most\n";
        const std::string after = limit == "2" ? not_printed +
                                                     "the form file stayed locked by another "
                                                     "program\n"
                                               : "";
        EXPECT_EQ(r.out, expected::example_screen('Y') + "\n" + setting + lock_notice + after)
            << limit;
        EXPECT_EQ(r.exit_code, limit == "2" ? 2 : 0) << limit;
    }
}

// On a file system where flock's locks are record locks of the open file
// (as a network file system may make them), this run's own record lock
// refuses its flock: the run finds that out at once and writes its form,
// without a wait or its notice.
TEST(FormFileLock, WhereTheTwoKindsAreOneTheRunDoesNotWaitForItself) {
    Folder folder;
    const std::string forms = folder.path + "/forms.txt";
    files::write_file(forms, printed_form);
    process::Options o = order_into(forms, "20");
    o.env.push_back("QDX_NO_PROGRESS=n");
    o.env.push_back("LD_PRELOAD=" QDX_NO_PROGRESS_LIB);
    o.env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    const auto start = clock_type::now();
    const process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(files::read_file(forms), printed_form + printed_form);
    EXPECT_LT(seconds_since(start), 5.0);
}

// A run whose fd 4 its caller keeps open after it (`{ qdx; ...; }
// 4>>forms.txt`, a shell's `exec 4>>forms.txt`) leaves no lock behind:
// flock's lock belongs to the open file, which outlives the run, so a
// later run that opens the file itself writes its form at once.
TEST(FormFileLock, ARunThatEndedHoldsNoLockItsCallerKeeps) {
    Folder folder;
    const std::string forms = folder.path + "/forms.txt";
    const std::string answers = folder.path + "/answers.txt";
    files::write_file(forms, printed_form);
    files::write_file(answers, dialogs::worked_example_lf);
    process::Options o = order_into(forms, "2");
    o.input.clear();
    // The first run on the shell's fd 4, the second on an open of its own.
    o.args = {"-c", "\"$0\" <\"$1\" >/dev/null; \"$0\" <\"$1\" 4>>\"$2\"", program, answers,
              forms};
    const process::Result r = process::run(o, "/bin/sh");
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(files::read_file(forms), printed_form + printed_form + printed_form);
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
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(r.err, spooler_notice + not_printed + "the print spooler did not answer\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 8.0);
    const std::string pid = files::read_file(folder.path + "/pid");
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(gone_within(std::stoi(pid), 1000)) << "lp " << pid << " left running";
}

// The processes of a process group that have not ended (a zombie has).
std::vector<pid_t> living_members(pid_t group) {
    std::vector<pid_t> members;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return members;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        // pid (name) state ppid pgrp ...: the name may hold spaces.
        const std::string stat = files::read_file("/proc/" + std::to_string(pid) + "/stat");
        const size_t after_name = stat.rfind(')');
        if (after_name == std::string::npos) continue;
        char state = 0;
        long parent = 0, pgrp = 0;
        if (std::sscanf(stat.c_str() + after_name + 1, " %c %ld %ld", &state, &parent, &pgrp) ==
                3 &&
            pgrp == group && state != 'Z' && state != 'X')
            members.push_back(pid);
    }
    closedir(proc);
    return members;
}

bool living(pid_t pid) {
    const std::string stat = files::read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t after_name = stat.rfind(')');
    return after_name != std::string::npos && after_name + 2 < stat.size() &&
           stat[after_name + 2] != 'Z' && stat[after_name + 2] != 'X';
}

bool group_gone_within(pid_t group, int milliseconds) {
    const auto until = clock_type::now() + std::chrono::milliseconds(milliseconds);
    while (!living_members(group).empty() && clock_type::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return living_members(group).empty();
}

// An lp that starts a child of its own and then waits, as an lp does that
// hands the job to a helper; it writes its process id once both run.
class ForkingLp : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string lp = folder.path + "/lp";
        std::ofstream(lp) << "#!/bin/sh\n/bin/sleep 300 &\necho $! > " << folder.path
                          << "/child\necho $$ > " << folder.path << "/lp.new\n/bin/mv "
                          << folder.path << "/lp.new " << pid_file() << "\n/bin/sleep 300\n";
        chmod(lp.c_str(), 0755);
    }

    // Whatever a failing run left running goes with the test.
    void TearDown() override {
        for (const std::string& name : {pid_file(), folder.path + "/child"}) {
            const std::string pid = files::read_file(name);
            if (pid.empty()) continue;
            kill(-std::stoi(pid), SIGKILL);
            kill(std::stoi(pid), SIGKILL);
        }
    }

    std::string pid_file() const { return folder.path + "/lp.pid"; }

    process::Options order(const std::string& limit) const {
        process::Options o;
        o.input = dialogs::worked_example_lf;
        o.printer = process::Printer::closed;
        o.timeout_seconds = 40;
        o.env = {"PATH=" + folder.path, "QDX_WAIT_SECONDS=" + limit};
        return o;
    }

    // lp's process id, which is its group's, and its child's.
    void expect_all_gone() {
        const std::string lp = files::read_file(pid_file());
        const std::string child = files::read_file(folder.path + "/child");
        ASSERT_FALSE(lp.empty());
        ASSERT_FALSE(child.empty());
        const pid_t group = std::stoi(lp);
        EXPECT_TRUE(group_gone_within(group, 3000)) << "lp's group " << group << " left running";
        EXPECT_FALSE(living(std::stoi(child))) << "lp's child " << child << " left running";
    }

    Folder folder;
};

// At the limit, lp is stopped with every process it started.
TEST_F(ForkingLp, AtTheLimitLpAndItsChildrenAreStopped) {
    const auto start = clock_type::now();
    const process::Result r = process::run(order("2"), program);
    const double took = seconds_since(start);
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(r.err, spooler_notice + not_printed + "the print spooler did not answer\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 10.0);
    expect_all_gone();
}

// A run ended by a signal while lp prints (a hang-up, a kill, Ctrl-C or
// Ctrl-\\ sent to the program alone) stops lp and its children first, then
// ends by that signal, having said nothing more.
TEST_F(ForkingLp, ARunEndedByASignalStopsLpAndItsChildrenFirst) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        TearDown();
        unlink(pid_file().c_str());
        process::Options o = order("30");
        o.signal = sig;
        o.signal_when = pid_file();
        const auto start = clock_type::now();
        const process::Result r = process::run(o, program);
        EXPECT_EQ(r.out, expected::example_screen('Y')) << sig;
        EXPECT_EQ(r.err, "") << sig;
        EXPECT_EQ(r.exit_code, 128 + sig) << sig;
        EXPECT_LT(seconds_since(start), 20.0) << sig;
        expect_all_gone();
    }
}

// A run started with the hang-up ignored (nohup qdx) keeps it ignored while
// lp prints: the hang-up ends neither; the limit still stops lp and its
// children.
TEST_F(ForkingLp, AnIgnoredHangUpStaysIgnored) {
    process::Options o = order("2");
    o.ignored = {SIGHUP};
    o.signal = SIGHUP;
    o.signal_when = pid_file();
    const process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, spooler_notice + not_printed + "the print spooler did not answer\n");
    EXPECT_EQ(r.exit_code, 2);
    expect_all_gone();
}

// A hang-up that comes just as the run sets its handlers for lp (nohup
// qdx, its terminal going at that moment) is ignored as well: the run goes
// on to the limit, which stops lp and its children.
TEST_F(ForkingLp, AHangUpWhileTheHandlersAreSetStaysIgnored) {
    process::Options o = order("2");
    o.ignored = {SIGHUP};
    o.env.insert(o.env.end(), {"QDX_NO_PROGRESS=g", "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
                               "ASAN_OPTIONS=verify_asan_link_order=0"});
    const process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, spooler_notice + not_printed + "the print spooler did not answer\n");
    EXPECT_EQ(r.exit_code, 2);
    expect_all_gone();
}

}  // namespace
