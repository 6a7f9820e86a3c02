// Printing without fd 4: the form goes to the print spooler through lp.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dialogs.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "process.hpp"
#include "raw_queue.hpp"

namespace {

const std::string program = QDX_PROGRAM;
const std::string printed_order = dialogs::answers({"6", "2", "y", "Y"}, "\n");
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
    EXPECT_EQ(read_file(dir + "/args"), "-s -t QDX order form\n");
    // The shell's own descriptors and the one ls opens; nothing of ours
    // but the pipe on standard input.
    std::string fds = read_file(dir + "/fds");
    EXPECT_EQ(fds.find("4\n"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("5\n"), std::string::npos) << fds;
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
        {"#!/bin/sh\nkill -9 $$\n", "lp was killed by signal 9"},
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

TEST(Fd4, UnwritablePrinterFileIsReported) {
    process::Options o;
    o.input = printed_order;
    o.printer = process::Printer::dev_full;
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.out, expected::screen(6, 2, 'Y'));
    EXPECT_EQ(r.err, not_printed + "No space left on device\n");
    EXPECT_EQ(r.exit_code, 2);
}

// The real spooler: a raw queue whose device is a socket this test listens
// on. Needs a running CUPS scheduler; the test command starts one.
TEST(Spooler, RawQueueReceivesExactlyTheForm) {
    QDX_NEED_SPOOLER();
    raw_queue::RawQueue queue("qdx-test");
    ASSERT_TRUE(queue.ready());

    process::Options o;
    o.input = printed_order;
    o.printer = process::Printer::closed;
    o.env = {"LPDEST=" + queue.name(), "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
    process::Result r = process::run(o, program);
    EXPECT_EQ(r.out.size(), 748u);
    EXPECT_EQ(r.out, expected::screen(6, 2, 'Y'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(queue.receive(), printed_form);
}

}  // namespace
