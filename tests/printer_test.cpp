// Printing without fd 4: the form goes to the print spooler through lp.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "process.hpp"
#include "raw_queue.hpp"

namespace {

const std::string program = QDX_PROGRAM;
const std::string printed_order = dialogs::worked_example_lf;
const std::string printed_form = expected::form(expected::worked_example_summary);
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
    EXPECT_EQ(r.out, expected::screen(6, 2, 'Y'));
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
    o.input = dialogs::answers({"6", "2", "y", "n"}, "\n");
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
        EXPECT_EQ(r.out, expected::screen(6, 2, 'Y')) << fault.reason;
        EXPECT_EQ(r.err, not_printed + fault.reason + "\n");
        EXPECT_EQ(r.exit_code, 2) << fault.reason;
    }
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
        {"read-only", process::Printer::read_only, -1, "", "Bad file descriptor", ""},
        // A file-size limit fails the write instead of killing the program,
        // and the part that fitted is taken back out of the file.
        {"size limit", process::Printer::file, 1024, "", "File too large", ""},
        // A write that takes nothing is a fault, not a reason to try for ever.
        {"no progress", process::Printer::file, -1, "QDX_NO_PROGRESS=4", "a write took no bytes",
         ""},
    };
    for (const Case& c : cases) {
        process::Options o;
        o.input = printed_order;
        o.printer = c.printer;
        o.file_size_limit = c.file_size_limit;
        o.timeout_seconds = 20;
        o.env = {"PATH=/nonexistent"};
        if (!c.env.empty())
            o.env.insert(o.env.end(), {c.env, "LD_PRELOAD=" QDX_NO_PROGRESS_LIB,
                                       "ASAN_OPTIONS=verify_asan_link_order=0"});
        process::Result r = process::run(o, program);
        EXPECT_EQ(r.out, expected::screen(6, 2, 'Y')) << c.what;
        EXPECT_EQ(r.err, not_printed + c.reason + "\n") << c.what;
        EXPECT_EQ(r.prn, c.prn) << c.what;
        EXPECT_EQ(r.exit_code, 2) << c.what;
    }
}

// Runs appending their forms to one fd-4 file each append a whole form.
TEST(Fd4, ConcurrentAppendersGetWholeForms) {
    char name[] = "/tmp/qdx-forms-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string forms[] = {printed_form, expected::form(expected::summary(999, 999, 'N'))};
    const std::string inputs[] = {printed_order, dialogs::answers({"999", "999", "N", "Y"}, "\n")};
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
    unlink(name);
}

// The same on a file system that is full: a small tmpfs, which needs root
// to mount.
TEST(Fd4, AFailedAppendOnAFullFileSystemTakesBackWhatItWrote) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    char dir[] = "/tmp/qdx-tmpfs-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string mount = "mount -t tmpfs -o size=8k qdx-test " + std::string(dir);
    if (std::system(mount.c_str()) != 0) {
        rmdir(dir);
        GTEST_SKIP() << "no tmpfs could be mounted here";
    }
    // Unmounted and removed however the test ends.
    struct Mounted {
        std::string dir;
        ~Mounted() {
            EXPECT_EQ(std::system(("umount " + dir).c_str()), 0);
            rmdir(dir.c_str());
        }
    } mounted{dir};
    // Two pages: one for the forms file, one taken by a filler, so that the
    // second form fits only as far as the end of the first page.
    const std::string forms = std::string(dir) + "/forms.txt";
    const std::string filler = std::string(dir) + "/filler";
    files::write_file(forms, printed_form);
    files::write_file(filler, std::string(4096, 'f'));
    process::Options o;
    o.input = printed_order;
    o.printer_file = forms;
    o.env = {"PATH=/nonexistent"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.err, not_printed + "No space left on device\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(read_file(forms), printed_form);
    unlink(filler.c_str());
    r = process::run(o, program);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(forms), printed_form + printed_form);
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
        EXPECT_EQ(r.out.size(), 748u);
        EXPECT_EQ(r.out, expected::screen(6, 2, 'Y'));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(queue.receive(), printed_form);
        EXPECT_EQ(raw_queue::system_printing(), system_before);
    }
    EXPECT_EQ(raw_queue::system_printing(), system_before);
}

}  // namespace
