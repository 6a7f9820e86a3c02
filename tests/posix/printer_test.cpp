// Printing without fd 4: the form goes to the print spooler through lp.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cannot_run.hpp"
#include "dialogs.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "process.hpp"
#include "raw_queue.hpp"
#include "small_tmpfs.hpp"

namespace {

const std::string program = QDX_PROGRAM;
const std::string printed_order = dialogs::worked_example_lf;
const std::string printed_form = expected::form(expected::example_summary('Y'));
const std::string not_printed = "qdx: the order form was not printed: ";

using files::read_file;

// A directory of stand-in `lp` programs, used as the whole PATH.
class FakeSpooler : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/qdx-lp-XXXXXX";
        dir = mkdtemp(name);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    // An lp that records its arguments, its open descriptors and the bytes
    // it is given, then runs `then`.
    void install_lp(const std::string& then) {
        const std::string path = dir + "/lp";
        std::ofstream(path) << "#!/bin/sh\n"
                            << "echo \"$@\" > " << dir << "/args\n"
                            << "/bin/ls /proc/$$/fd > " << dir << "/fds\n"
                            << "/bin/grep '^SigIgn:' /proc/$$/status > " << dir << "/ignored\n"
                            << "/bin/cat > " << dir << "/received\n"
                            << then << "\n";
        chmod(path.c_str(), 0755);
    }

    process::Result order(process::Options o = {}) {
        if (o.input.empty()) o.input = printed_order;
        o.printer = process::Printer::closed;
        o.env = {"PATH=" + dir};
        return process::run(o, program);
    }

    std::string dir;
};

TEST_F(FakeSpooler, TheFormGoesToLpUnchanged) {
    install_lp("exit 0");
    process::Result r = order();
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir + "/received"), printed_form);
    EXPECT_EQ(read_file(dir + "/args"), "-s -t " QDX_PRODUCT " order form\n");
    // The shell's own descriptors and the one ls opens; nothing of ours
    // but the pipe on standard input.
    std::string fds = read_file(dir + "/fds");
    EXPECT_EQ(fds.find("4\n"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("5\n"), std::string::npos) << fds;
    // The program ignores SIGPIPE and SIGXFSZ for itself; lp gets them at
    // their defaults.
    const std::string ignored = read_file(dir + "/ignored");
    ASSERT_EQ(ignored.rfind("SigIgn:", 0), 0u) << ignored;
    const unsigned long mask = std::stoul(ignored.substr(7), nullptr, 16);
    EXPECT_EQ(mask & (1ul << (SIGPIPE - 1)), 0u) << ignored;
    EXPECT_EQ(mask & (1ul << (SIGXFSZ - 1)), 0u) << ignored;
}

// A parent that ignores SIGCHLD passes that on; lp's end is still waited
// for and a good print is reported as one.
TEST_F(FakeSpooler, StartedWithSigchldIgnored) {
    install_lp("exit 0");
    process::Options o;
    o.ignore_sigchld = true;
    process::Result r = order(o);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir + "/received"), printed_form);
}

TEST_F(FakeSpooler, NoMeansLpIsNeverStarted) {
    install_lp("exit 0");
    process::Options o;
    o.input = expected::example_order("\n") + "y\nn\n";
    process::Result r = order(o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(access((dir + "/args").c_str(), F_OK), -1);
}

// Whatever goes wrong with lp, the dialog is the same, the reason is on
// standard error and the exit code is 2.
TEST_F(FakeSpooler, LpFaultsAreReported) {
    struct { const char* lp; const char* reason; } faults[] = {
        {nullptr, "lp: command not found"},
        {"#!/bin/sh\n/bin/cat >/dev/null\nexit 1\n", "lp exited with status 1"},
        // Its end is waited for, however late it comes.
        {"#!/bin/sh\n/bin/cat >/dev/null\n/bin/sleep 0.3\nexit 3\n", "lp exited with status 3"},
        {"#!/bin/sh\nkill -9 $$\n", "lp was killed by signal 9"},
        // An lp that ends well without taking the form has not printed it.
        {"#!/bin/sh\nexit 0\n", "lp ended without reading the whole form"},
        {"#!/bin/sh\n/bin/head -c 100 >/dev/null\nexit 0\n",
         "lp ended without reading the whole form"},
    };
    const std::string path = dir + "/lp";
    for (const auto& fault : faults) {
        unlink(path.c_str());
        if (fault.lp != nullptr) {
            std::ofstream(path) << fault.lp;
            chmod(path.c_str(), 0755);
        }
        process::Result r = order();
        EXPECT_EQ(r.out, expected::example_screen('Y')) << fault.reason;
        EXPECT_EQ(r.err, not_printed + fault.reason + "\n");
        EXPECT_EQ(r.exit_code, 2) << fault.reason;
    }
}

// What lp says reaches standard error as it said it; when it says there
// is no printer at all, the line says so in the buyer's words and how to
// keep the form instead.
TEST_F(FakeSpooler, WhatLpSaysIsPassedOnAndNoPrinterIsExplained) {
    const std::string none = "there is no printer here to print on; to keep the form instead, "
                             "run qdx 4>order-form.txt, then print or mail order-form.txt\n";
    struct Case {
        const char* lp;
        std::string err;
        int exit_code;
    } cases[] = {
        {"echo 'lp: Error - No default destination.' >&2\nexit 1",
         "lp: Error - No default destination.\n" + not_printed + none, 2},
        {"echo 'lp: Error - The printer or class does not exist.' >&2\nexit 1",
         "lp: Error - The printer or class does not exist.\n" + not_printed +
             "lp exited with status 1\n",
         2},
        // Words from an lp that printed are passed on too, and it printed.
        {"echo 'lp: a warning' >&2\nexit 0", "lp: a warning\n", 0},
    };
    for (const Case& c : cases) {
        install_lp(c.lp);
        process::Result r = order();
        EXPECT_EQ(r.out, expected::example_screen('Y')) << c.lp;
        EXPECT_EQ(r.err, c.err) << c.lp;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.lp;
    }
}

// An lp that says a great deal before it fails is read while it runs, not
// left waiting on a full socket; its last lines and its status are told,
// and what is kept of its words has a bound.
TEST_F(FakeSpooler, AnLpThatSaysAGreatDealIsReadAndItsLastLinesTold) {
    install_lp("/usr/bin/yes 'lp: a great deal to say' | /usr/bin/head -c 10000000 >&2\n"
               "echo 'lp: and its last line' >&2\nexit 3");
    process::Options o;
    o.input = printed_order;
    o.printer = process::Printer::closed;
    o.env = {"PATH=" + dir, "QDX_WAIT_SECONDS=30"};
    o.timeout_seconds = 60;
    const auto start = std::chrono::steady_clock::now();
    process::Result r = process::run(o, program);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string tail = "lp: and its last line\n" + not_printed + "lp exited with status 3\n";
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    ASSERT_GE(r.err.size(), tail.size());
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
    // From a line's start, and a few kilobytes at most.
    EXPECT_EQ(r.err.rfind("lp: a great deal to say\n", 0), 0u) << r.err.substr(0, 80);
    EXPECT_LE(r.err.size(), 8192u);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_LT(took, 20.0);
}

// The system's lp on a machine without a printer (here: no spooler
// reachable, which lp tells the same way).
TEST(Spooler, NoPrinterAtAllIsSaidInTheBuyersWords) {
    if (access("/usr/bin/lp", X_OK) != 0) QDX_CANNOT_RUN() << "no /usr/bin/lp";
    process::Options o;
    o.input = printed_order;
    o.printer = process::Printer::closed;
    o.timeout_seconds = 30;
    o.env = {"PATH=/usr/bin:/bin", "CUPS_SERVER=/nonexistent/qdx-tests-no-spooler.sock"};
    process::Result r = process::run(o, program);
    const std::string line = not_printed +
                             "there is no printer here to print on; to keep the form instead, "
                             "run qdx 4>order-form.txt, then print or mail order-form.txt\n";
    EXPECT_EQ(r.exit_code, 2);
    ASSERT_GE(r.err.size(), line.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line) << r.err;
    EXPECT_NE(r.err.find("No default destination"), std::string::npos) << r.err;
}

// lp gets standard input, output and error, and nothing else of whoever
// started the program: not a descriptor 3 it was started with either.
TEST_F(FakeSpooler, AnFd3OfTheCallerDoesNotReachLp) {
    install_lp("exit 0");
    process::Options o;
    o.fd3_file = "/dev/null";
    process::Result r = order(o);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir + "/received"), printed_form);
    const std::string fds = read_file(dir + "/fds");
    EXPECT_EQ(("\n" + fds).find("\n3\n"), std::string::npos) << fds;
}

TEST_F(FakeSpooler, APipeThatTakesNothingIsReported) {
    install_lp("exit 0");
    process::Options o;
    o.input = printed_order;
    o.printer = process::Printer::closed;
    o.timeout_seconds = 20;
    o.env = {"PATH=" + dir, "QDX_NO_PROGRESS=p", "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
             "ASAN_OPTIONS=verify_asan_link_order=0"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, not_printed + "lp: a write took no bytes\n");
    EXPECT_EQ(r.exit_code, 2);
}

TEST_F(FakeSpooler, StandardOutputClosedTheFormStillArrives) {
    install_lp("exit 0");
    process::Options o;
    o.close_stdout = true;
    process::Result r = order(o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir + "/received"), printed_form);
}

// However fd 4 fails, the dialog runs to its end, one line says why and the
// exit code is 2.
TEST(Fd4, UnwritablePrinterFileIsReported) {
    struct Case {
        const char* what;
        process::Printer printer;
        long file_size_limit;
        std::string env;
        std::string reason;
        std::string prn;
    } cases[] = {
        {"full", process::Printer::dev_full, -1, "", "No space left on device", ""},
        // Open, but not for writing: fd 4 is still the printer, not lp.
        {"read-only", process::Printer::read_only, -1, "", "fd 4 is not open for writing", ""},
        // A file open only for reading cannot be locked for writing either.
        {"read-only file", process::Printer::read_only_file, -1, "",
         "fd 4 is not open for writing", ""},
        // A file-size limit fails the write instead of killing the program,
        // and the part that fitted is taken back out of the file.
        {"size limit", process::Printer::file, 1024, "", "File too large", ""},
        // A write that takes nothing is a fault, not a reason to try for ever.
        {"no progress", process::Printer::file, -1, "QDX_NO_PROGRESS=4", "a write took no bytes",
         ""},
    };
    char name[] = "/tmp/qdx-forms-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    for (const Case& c : cases) {
        process::Options o;
        o.input = printed_order;
        o.printer = c.printer;
        if (c.printer == process::Printer::read_only_file) o.printer_file = name;
        o.file_size_limit = c.file_size_limit;
        o.timeout_seconds = 20;
        o.env = {"PATH=/nonexistent"};
        if (!c.env.empty())
            o.env.insert(o.env.end(), {c.env, "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
                                       "ASAN_OPTIONS=verify_asan_link_order=0"});
        process::Result r = process::run(o, program);
        EXPECT_EQ(r.out, expected::example_screen('Y')) << c.what;
        EXPECT_EQ(r.err, not_printed + c.reason + "\n") << c.what;
        EXPECT_EQ(r.prn, c.prn) << c.what;
        EXPECT_EQ(r.exit_code, 2) << c.what;
    }
    EXPECT_EQ(read_file(name), "");
    unlink(name);
}

// fd 4 on a file is closed before the run ends, and a close that fails,
// as a network file system's may for a write it could not make, fails the
// run. A pipe is not closed, and its run ends as before.
TEST(Fd4, AFailedCloseOfTheFileIsReported) {
    char name[] = "/tmp/qdx-forms-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    process::Options o;
    o.input = printed_order;
    o.printer_file = name;
    o.env = {"PATH=/nonexistent", "QDX_NO_PROGRESS=c", "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
             "ASAN_OPTIONS=verify_asan_link_order=0"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(r.err, not_printed + "closing the form file: Input/output error; the form may not "
                                   "have reached the file\n");
    EXPECT_EQ(r.exit_code, 2);
    unlink(name);

    o.printer_file.clear();
    o.printer = process::Printer::full_pipe;
    o.timeout_seconds = 20;
    r = process::run(o, program);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.prn, printed_form);
}

// fd 4 that cannot be looked at (its fstat fails) is still written; a
// write that fails part way then says that the part stays in the file.
TEST(Fd4, AFileThatCannotBeLookedAtSaysWhatItKept) {
    char name[] = "/tmp/qdx-forms-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    process::Options o;
    o.input = printed_order;
    o.printer_file = name;
    o.file_size_limit = 1000;
    o.env = {"PATH=/nonexistent", "QDX_NO_PROGRESS=s", "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
             "ASAN_OPTIONS=verify_asan_link_order=0"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, not_printed +
                         "File too large; the part written could not be taken back from the file\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(read_file(name), printed_form.substr(0, 1000));
    // The whole form when it fits.
    files::write_file(name, "");
    o.file_size_limit = -1;
    r = process::run(o, program);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(name), printed_form);
    unlink(name);
}

// Runs appending their forms to one fd-4 file each append a whole form.
TEST(Fd4, ConcurrentAppendersGetWholeForms) {
    char name[] = "/tmp/qdx-forms-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string forms[] = {printed_form, expected::form(expected::summary(expected::most, expected::most, 'N'))};
    const std::string inputs[] = {
        printed_order,
        dialogs::largest_order("\n")};
    constexpr int runs = 20;
    std::vector<std::thread> threads;
    for (int i = 0; i < runs; ++i)
        threads.emplace_back([&, i] {
            process::Options o;
            o.input = inputs[i % 2];
            o.printer_file = name;
            EXPECT_EQ(process::run(o, program).exit_code, 0);
        });
    for (std::thread& t : threads) t.join();
    std::string all = read_file(name);
    unlink(name);
    int whole[2] = {0, 0};
    while (!all.empty()) {
        int which = all.compare(0, forms[0].size(), forms[0]) == 0   ? 0
                    : all.compare(0, forms[1].size(), forms[1]) == 0 ? 1
                                                                     : -1;
        ASSERT_NE(which, -1) << "a form cut by another after " << whole[0] + whole[1] << " whole";
        ++whole[which];
        all.erase(0, forms[which].size());
    }
    EXPECT_EQ(whole[0], runs / 2);
    EXPECT_EQ(whole[1], runs / 2);
}

// A form that does not fit in a forms file is taken back out of it, so
// that the file holds whole forms only: the one before, and the next
// buyer's after. When it cannot be taken back, the line at exit says so.
TEST(Fd4, AFailedAppendTakesBackWhatItWrote) {
    char name[] = "/tmp/qdx-forms-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, printed_form.data(), printed_form.size()),
              static_cast<ssize_t>(printed_form.size()));
    close(fd);
    process::Options o;
    o.input = printed_order;
    o.printer_file = name;
    o.env = {"PATH=/nonexistent"};
    // Room for 1000 bytes of the second form.
    o.file_size_limit = static_cast<long>(printed_form.size()) + 1000;
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, not_printed + "File too large\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(read_file(name), printed_form);

    o.file_size_limit = -1;
    r = process::run(o, program);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(name), printed_form + printed_form);

    // ftruncate refused: the part stays, and the line says so.
    o.file_size_limit = static_cast<long>(2 * printed_form.size()) + 1000;
    o.env.insert(o.env.end(), {"QDX_NO_PROGRESS=t", "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
                               "ASAN_OPTIONS=verify_asan_link_order=0"});
    r = process::run(o, program);
    EXPECT_EQ(r.err, not_printed +
                         "File too large; the part written could not be taken back from the file\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(read_file(name), printed_form + printed_form + printed_form.substr(0, 1000));

    // The file cannot be locked: no take-back is tried, since the bytes
    // after this run's start might be another run's, and the line says so.
    files::write_file(name, printed_form);
    o.file_size_limit = static_cast<long>(printed_form.size()) + 1000;
    o.env = {"PATH=/nonexistent", "QDX_NO_PROGRESS=l", "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
             "ASAN_OPTIONS=verify_asan_link_order=0"};
    r = process::run(o, program);
    EXPECT_EQ(r.err, not_printed + "File too large; the file could not be locked, so the part "
                                   "written was not taken back\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(read_file(name), printed_form + printed_form.substr(0, 1000));

    // A form that fits is printed whatever the lock.
    o.file_size_limit = -1;
    r = process::run(o, program);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(name), printed_form + printed_form.substr(0, 1000) + printed_form);
    unlink(name);
}

// The same on a file system that is full: a small tmpfs, which needs root
// to mount.
TEST(Fd4, AFailedAppendOnAFullFileSystemTakesBackWhatItWrote) {
    small_tmpfs::Mounted fs("8k");
    if (fs.dir().empty()) GTEST_SKIP() << fs.why_not();
    const std::string dir = fs.dir();
    // Two pages: one for the forms file, one taken by a filler, so that the
    // second form fits only as far as the end of the first page. A form of
    // half a page or less (a smaller order's) has something before it in
    // the file, so that the second still ends past the page.
    const std::string forms = dir + "/forms.txt";
    const std::string filler = dir + "/filler";
    const size_t form_size = printed_form.size();
    const std::string before =
        2 * form_size > 4096 ? "" : std::string(4096 - form_size - form_size / 2, '.');
    files::write_file(forms, before + printed_form);
    files::write_file(filler, std::string(4096, 'f'));
    process::Options o;
    o.input = printed_order;
    o.printer_file = forms;
    o.env = {"PATH=/nonexistent"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, not_printed + "No space left on device\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(read_file(forms), before + printed_form);
    unlink(filler.c_str());
    r = process::run(o, program);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(forms), before + printed_form + printed_form);
}

// Starts `argv` with standard input from `input`, standard output on
// /dev/null, standard error into `err`, and fd 4 the descriptor `shared`
// when that is open, else `forms` opened anew for appending, under a
// file-size limit of `limit` bytes unless that is negative.
pid_t start_run(const std::vector<std::string>& argv, const std::string& input,
                const std::string& err, int shared, const std::string& forms, long limit) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    const pid_t child = fork();
    if (child != 0) return child;
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int printer = shared >= 0 ? shared : open(forms.c_str(), O_WRONLY | O_APPEND);
    if (in < 0 || out < 0 || error < 0 || printer < 0) _exit(126);
    for (const int fd : {in, out, error, printer}) fcntl(fd, F_SETFD, 0);
    // Each in its place, from above the standard ones, none clobbered.
    const int high[] = {fcntl(in, F_DUPFD, 20), fcntl(out, F_DUPFD, 20),
                        fcntl(error, F_DUPFD, 20), fcntl(printer, F_DUPFD, 20)};
    const int target[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) dup2(high[i], target[i]);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != 4) close(fd);
    if (limit >= 0) {
        const rlimit l{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        setrlimit(RLIMIT_FSIZE, &l);
    }
    execve(args[0], args.data(), env);
    _exit(127);
}

int exit_code_of(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether `child` ends within ten seconds; it is reaped if it does.
bool ends_within_ten_seconds(pid_t child) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(child, nullptr, WNOHANG) == child) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

off_t size_of(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 ? s.st_size : -1;
}

// Two runs append to one forms file at once, one of them cut part way by a
// file-size limit: the file keeps exactly the other's whole form after
// what it held, whether the two share one open file (`{ qdx & qdx & wait;
// } 4>>forms.txt`) or each opens it. The cut run's take-back is slowed
// (strace holds its ftruncate back), and the other run is started once the
// cut run's part is in the file, so that its form comes within that window
// unless something keeps it out.
TEST(Fd4, ACutRunTakesBackOnlyItsOwnPart) {
    const std::string strace = "/usr/bin/strace";
    if (access(strace.c_str(), X_OK) != 0)
        QDX_CANNOT_RUN() << "no strace to slow a take-back down";
    char name[] = "/tmp/qdx-race-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name;
    const std::string forms = dir + "/forms.txt", cut_input = dir + "/cut.in",
                      cut_err = dir + "/cut.err", other_input = dir + "/other.in",
                      other_err = dir + "/other.err";
    const std::string other_form = expected::form(expected::summary(expected::most, expected::most, 'N'));
    files::write_file(cut_input, printed_order);
    files::write_file(other_input, dialogs::answers(
                                       {expected::most_text, expected::most_text, "N", "Y"}, "\n"));
    // Room for 1000 bytes of the cut run's form.
    const long limit = static_cast<long>(printed_form.size()) + 1000;
    const std::vector<std::string> slowed = {strace, "-o", "/dev/null", "-e", "trace=ftruncate",
                                             "-e", "inject=ftruncate:delay_enter=300000", program};
    for (const bool one_open : {true, false}) {
        for (int round = 0; round < 3; ++round) {
            const std::string what = std::string(one_open ? "one open" : "two opens") +
                                     ", round " + std::to_string(round + 1);
            files::write_file(forms, printed_form);
            const int shared = one_open ? open(forms.c_str(), O_WRONLY | O_APPEND) : -1;
            const pid_t cut = start_run(slowed, cut_input, cut_err, shared, forms, limit);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (size_of(forms) == static_cast<off_t>(printed_form.size()) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const pid_t other = start_run({program}, other_input, other_err, shared, forms, -1);
            if (shared >= 0) close(shared);
            EXPECT_EQ(exit_code_of(cut), 2) << what;
            EXPECT_EQ(exit_code_of(other), 0) << what;
            EXPECT_EQ(read_file(cut_err), not_printed + "File too large\n") << what;
            EXPECT_EQ(read_file(other_err), "") << what;
            const std::string all = read_file(forms);
            EXPECT_TRUE(all == printed_form + other_form)
                << what << ": " << all.size() << " bytes, not " << printed_form.size() << " + "
                << other_form.size();
        }
    }
    std::system(("rm -rf " + dir).c_str());
}

// A printer pipe that is full and non-blocking is waited for, not taken for
// a failed printer.
TEST(Fd4, AFullNonBlockingPipeIsWaitedFor) {
    process::Options o;
    o.input = printed_order;
    o.printer = process::Printer::full_pipe;
    o.timeout_seconds = 20;
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.prn, printed_form);
}

// A real spooler, the tests' own: a raw queue whose device is a socket this
// test listens on. The system's own printing is the same before, during and
// after.
TEST(Spooler, RawQueueReceivesExactlyTheForm) {
    const std::string system_before = raw_queue::system_printing();
    QDX_NEED_SPOOLER();
    {
        raw_queue::RawQueue queue("qdx-test");
        ASSERT_TRUE(queue.ready());

        process::Options o;
        o.input = printed_order;
        o.printer = process::Printer::closed;
        o.env = {"LPDEST=" + queue.name(), "PATH=/usr/bin:/bin:/usr/sbin:/sbin",
                 std::string("CUPS_SERVER=") + std::getenv("CUPS_SERVER")};
        process::Result r = process::run(o, program);
        EXPECT_EQ(r.out, expected::example_screen('Y'));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(queue.receive(), printed_form);
        EXPECT_EQ(raw_queue::system_printing(), system_before);
    }
    EXPECT_EQ(raw_queue::system_printing(), system_before);
}

// The signals that end a run are held back while lp starts (until its
// process id is known, for them to end it too), but not in lp.
TEST_F(FakeSpooler, LpStartsWithTheSignalsTheProgramHadUnblocked) {
    ASSERT_EQ(symlink(QDX_PLAIN_LP, (dir + "/lp").c_str()), 0);
    process::Options o;
    o.input = printed_order;
    o.printer = process::Printer::closed;
    o.env = {"PATH=" + dir, "QDX_LP_RECEIVED=" + dir + "/received",
             "QDX_LP_BLOCKED=" + dir + "/blocked"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir + "/blocked"), "\n");
    EXPECT_EQ(read_file(dir + "/received"), printed_form);
}

// Printing through lp with only seven descriptors allowed: the program's
// own two for lp sit at 5 and 6, with fd 3 free or taken by the caller.
// lp is one that needs no more than its standard three.
TEST_F(FakeSpooler, SevenOpenFilesAreEnough) {
    ASSERT_EQ(symlink(QDX_PLAIN_LP, (dir + "/lp").c_str()), 0);
    for (const char* fd3 : {"", "/dev/null"}) {
        const std::string received = dir + "/received" + (*fd3 == '\0' ? "" : "-fd3");
        process::Options o;
        o.input = printed_order;
        o.printer = process::Printer::closed;
        o.open_files_limit = 7;
        o.fd3_file = fd3;
        o.env = {"PATH=" + dir, "QDX_LP_RECEIVED=" + received};
        process::Result r = process::run(o, program);
        EXPECT_EQ(r.err, "") << fd3;
        EXPECT_EQ(r.exit_code, 0) << fd3;
        EXPECT_EQ(read_file(received), printed_form) << fd3;
    }
}

// An lp that ends, having taken the whole form, just as the limit comes,
// before it is stopped (here every look at its end misses it): it
// printed, and the run says nothing of a spooler that did not answer.
TEST_F(FakeSpooler, AnLpThatEndsAsTheLimitComesPrinted) {
    ASSERT_EQ(symlink(QDX_PLAIN_LP, (dir + "/lp").c_str()), 0);
    process::Options o;
    o.input = printed_order;
    o.printer = process::Printer::closed;
    o.timeout_seconds = 30;
    o.env = {"PATH=" + dir, "QDX_LP_RECEIVED=" + dir + "/received", "QDX_WAIT_SECONDS=1",
             "QDX_NO_PROGRESS=w", "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
             "ASAN_OPTIONS=verify_asan_link_order=0"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, "qdx: waiting for the print spooler to answer; Ctrl-C stops the wait\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir + "/received"), printed_form);
}

// A test process that has started the tests' own spooler
// (tests/posix/spooler_holder.cpp), in a process group of its own, as a test run
// from a terminal is.
struct Holder {
    pid_t pid;
    std::string folder;
};

Holder start_holder(const char* how) {
    int ends[2];
    if (pipe(ends) != 0) return {-1, ""};
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        // Its Ctrl-C and hang-up as from a terminal, even when the test run
        // was started in the background with them ignored.
        sigset_t endings;
        sigemptyset(&endings);
        for (const int sig : {SIGINT, SIGHUP, SIGTERM}) {
            signal(sig, SIG_DFL);
            sigaddset(&endings, sig);
        }
        sigprocmask(SIG_UNBLOCK, &endings, nullptr);
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        execl(QDX_SPOOLER_HOLDER, QDX_SPOOLER_HOLDER, how, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    std::string folder;
    char c;
    while (read(ends[0], &c, 1) == 1 && c != '\n') folder += c;
    close(ends[0]);
    return {child, folder};
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Whether `path` is gone within ten seconds.
bool goes(const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (exists(path) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !exists(path);
}

// A process's file under /proc, or "" when the process ended while it was
// read: other processes come and go while the tests look.
std::string proc_file(const std::string& path) {
    try {
        return read_file(path);
    } catch (const std::exception&) {
        return "";
    }
}

// The processes whose command line names `text`.
std::vector<pid_t> processes_naming(const std::string& text) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (proc_file(entry.path().string() + "/cmdline").find(text) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

pid_t parent_of(pid_t pid) {
    // "pid (name) state ppid ...": the name may hold spaces, not a ')'.
    const std::string stat = proc_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos ? -1 : std::atoi(stat.c_str() + close + 4);
}

// The tests' own spooler leaves no folder behind, however the test process
// ends; and when everything of a run is killed at once, the next run
// removes its folder, but never one whose scheduler still runs.
TEST(Spooler, ItsFolderIsRemovedHoweverTheTestsEnd) {
    QDX_NEED_SPOOLER();
    struct Ending {
        const char* how;
        int signal;  // sent to the holder's process group; 0: none
    } endings[] = {
        {"end", 0}, {"abort", 0}, {"wait", SIGTERM}, {"wait", SIGINT}, {"wait", SIGKILL},
    };
    for (const Ending& e : endings) {
        const std::string what = std::string(e.how) + " " + std::to_string(e.signal);
        const Holder h = start_holder(e.how);
        ASSERT_EQ(h.folder.rfind("/tmp/qdx-cups-", 0), 0u) << what << ": " << h.folder;
        if (e.signal != 0) kill(-h.pid, e.signal);
        if (!ends_within_ten_seconds(h.pid)) {
            ADD_FAILURE() << what << ": the holder did not end; killed";
            kill(-h.pid, SIGKILL);
            exit_code_of(h.pid);
        }
        EXPECT_TRUE(goes(h.folder)) << what;
    }

    // The holder, its cleaner and its scheduler all killed outright.
    const Holder killed = start_holder("wait");
    ASSERT_FALSE(killed.folder.empty());
    const std::vector<pid_t> schedulers = processes_naming(killed.folder + "/root/cupsd.conf");
    ASSERT_EQ(schedulers.size(), 1u);
    kill(parent_of(schedulers[0]), SIGKILL);
    kill(-killed.pid, SIGKILL);
    exit_code_of(killed.pid);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!processes_naming(killed.folder + "/root/cupsd.conf").empty() &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(exists(killed.folder)) << "left behind, for the next run to remove";

    const Holder next = start_holder("wait");
    ASSERT_FALSE(next.folder.empty());
    EXPECT_FALSE(exists(killed.folder));
    // One more run while that one's scheduler runs: its folder stays.
    const Holder another = start_holder("end");
    EXPECT_EQ(exit_code_of(another.pid), 0);
    EXPECT_TRUE(exists(next.folder));
    EXPECT_FALSE(exists(another.folder));
    kill(-next.pid, SIGTERM);
    exit_code_of(next.pid);
    EXPECT_TRUE(goes(next.folder));
}

}  // namespace
