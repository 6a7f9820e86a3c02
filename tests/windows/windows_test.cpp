// qdx.exe under wine: the same bytes as the Linux program on every dialog,
// and the form printed as one page through the Windows printer path.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "held_lock.hpp"
#include "pdf_pages.hpp"
#include "process.hpp"
#include "same_run.hpp"
#include "raw_queue.hpp"
#include "small_tmpfs.hpp"

namespace {

const std::string linux_program = QDX_PROGRAM;
const std::string windows_program = QDX_EXE;
const std::string launcher = QDX_LAUNCH;
const std::string wine = QDX_WINE;
const std::string printed_order = dialogs::worked_example_lf;

// What wine needs of this environment, and `extra`.
std::vector<std::string> wine_environment(std::vector<std::string> extra = {}) {
    for (const char* name : {"HOME", "PATH", "WINEPREFIX", "WINESERVER", "TMPDIR", "USER"})
        if (const char* value = std::getenv(name)) extra.push_back(std::string(name) + "=" + value);
    // wine prints through CUPS: the tests' own scheduler, never the
    // system's, and none at all when the tests have not started theirs.
    const char* cups = std::getenv("CUPS_SERVER");
    bool named = false;
    for (const std::string& e : extra) named = named || e.rfind("CUPS_SERVER=", 0) == 0;
    if (!named)
        extra.push_back(std::string("CUPS_SERVER=") + (cups ? cups : "/nonexistent/cups.sock"));
    extra.push_back("WINEDEBUG=-all");
    return extra;
}

// wine's background processes keep the standard handles of the run that
// starts them: started here once, on /dev/null, they hold nothing of a test.
class Wine : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string quiet = " </dev/null >/dev/null 2>&1";
        std::system(("wineserver -p" + quiet).c_str());
        std::system((wine + " cmd /c exit" + quiet).c_str());
    }
};
const auto* const wine_environment_set_up = ::testing::AddGlobalTestEnvironment(new Wine);

std::string temp_path(const char* stem) {
    std::string name = std::string("/tmp/") + stem + "-XXXXXX";
    int fd = mkstemp(name.data());
    close(fd);
    return name;
}

// The Windows name of a file here: wine's drive Z: is the root.
std::string windows_path(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

// The launcher under wine with `launch` (its options, the form file, the
// program and its arguments), and `o` for the rest. Under load, wine has
// ended a run with exit code 1 and not a byte written, about once in a few
// dozen full runs of the tests; so has it failed to start a program. A run
// whose launcher left no mark is one wine never started; one whose
// launcher was given no standard input, output or error, where this
// process gave it a file and pipes, is one wine started without them.
// Nothing of either has reached qdx.exe as the test meant it: it is
// started again, and three such starts fail the test. Any other run is
// taken as it comes.
process::Result launched(process::Options o, const std::vector<std::string>& launch) {
    const std::string mark = temp_path("qdx-launched");
    o.args = {launcher, "--started", windows_path(mark)};
    o.args.insert(o.args.end(), launch.begin(), launch.end());
    const bool all_given = !o.close_stdin && !o.close_stdout && !o.stdin_directory;
    process::Result r;
    for (int start = 1; start <= 3; ++start) {
        unlink(mark.c_str());
        r = process::run(o, wine);
        const bool started = access(mark.c_str(), F_OK) == 0;
        const std::string kinds = started ? files::read_file(mark) : "";
        if (started && !(all_given && kinds.find_first_of("-u") != std::string::npos)) break;
        std::cout << "wine " << (started ? "gave the launcher standard handles " + kinds
                                         : std::string("did not start the launcher"))
                  << " (start " << start << ", exit code " << r.exit_code << ", "
                  << r.out.size() << " bytes out, " << r.err.size()
                  << " bytes on standard error)\n";
        if (start == 3) ADD_FAILURE() << "wine did not start the launcher as asked three times";
    }
    unlink(mark.c_str());
    return r;
}

// qdx.exe with the form file as its file descriptor 4, as cmd's `4>` gives it.
process::Result run_windows(process::Options o) {
    const std::string form = temp_path("qdx-form");
    o.printer = process::Printer::closed;
    o.env = wine_environment();
    std::vector<std::string> launch = {windows_path(form), windows_program};
    launch.insert(launch.end(), o.args.begin(), o.args.end());
    process::Result r = launched(o, launch);
    r.prn = files::read_file(form);
    unlink(form.c_str());
    return r;
}

// qdx.exe started by wine itself: no file descriptor 4, so the form goes
// to the Windows printer.
process::Result run_windows_unredirected(const std::string& input,
                                         const std::vector<std::string>& environment) {
    process::Options o;
    o.input = input;
    o.printer = process::Printer::closed;
    o.env = wine_environment(environment);
    o.args = {windows_program};
    return process::run(o, wine);
}

// A spooler that cannot be reached: wine finds no printer at all.
const std::vector<std::string> no_spooler = {"CUPS_SERVER=/nonexistent/cups.sock"};

process::Result run_linux(process::Options o) { return process::run(o, linux_program); }


TEST(WindowsProgram, EveryDialog) {
    dialogs::expect_every_dialog([](const dialogs::Dialog& d) {
        process::Options o;
        o.input = d.input;
        const process::Result r = run_windows(o);
        return dialogs::Outcome{r.out, r.err, r.prn, r.exit_code};
    });
}

TEST(WindowsProgram, PipedInputSplitAcrossReadsAsOnLinux) {
    process::Options o;
    o.pieces = dialogs::worked_example_pieces("Y");
    process::Result windows = run_windows(o);
    expect_same(windows, run_linux(o), "pieces");
    EXPECT_EQ(windows.out, expected::example_screen('Y'));
}

TEST(WindowsProgram, ArgumentsChangeNothing) {
    process::Options o;
    o.input = printed_order;
    o.args = {"--help", "/?", "5", "order.txt"};
    expect_same(run_windows(o), run_linux(o), "arguments");
}

TEST(WindowsProgram, ChannelFaultsAsOnLinux) {
    process::Options closed_in, directory_in, closed_out, full_out, broken_out;
    closed_in.close_stdin = true;
    directory_in.stdin_directory = true;
    closed_out.close_stdout = true;
    full_out.stdout_dev_full = true;
    broken_out.stdout_broken_pipe = true;
    const std::pair<const char*, process::Options*> faults[] = {
        {"standard input closed", &closed_in},     {"standard input a directory", &directory_in},
        {"standard output closed", &closed_out},   {"standard output full", &full_out},
        {"standard output a broken pipe", &broken_out},
    };
    for (const auto& [what, o] : faults) {
        o->input = dialogs::worked_example_with_refusals;
        expect_same(run_windows(*o), run_linux(*o), what);
    }
}

TEST(WindowsProgram, UnwritableFormFileIsReported) {
    process::Options o;
    o.input = printed_order;
    const std::string form = temp_path("qdx-form");
    o.printer = process::Printer::closed;
    o.env = wine_environment();
    process::Result r = launched(o, {"--read-only", windows_path(form), windows_program});
    unlink(form.c_str());
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    const std::string start = "qdx: the order form was not printed: ";
    ASSERT_GT(r.err.size(), start.size() + 2) << r.err;
    EXPECT_EQ(r.err.compare(0, start.size(), start), 0) << r.err;
    EXPECT_EQ(r.err.compare(r.err.size() - 2, 2, "\r\n"), 0) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.exit_code, 2);
}

// qdx.exe with `forms` as its fd 4 as cmd's `4>>forms` gives it: the file
// kept, its handle at its end.
process::Result run_windows_appending(process::Options o, const std::string& forms,
                                      const std::vector<std::string>& environment = {}) {
    o.printer = process::Printer::closed;
    o.env = wine_environment(environment);
    return launched(o, {"--append", windows_path(forms), windows_program});
}

// One line on standard error that says the form was not printed, and why.
void expect_one_fault_line(const std::string& err) {
    const std::string start = "qdx: the order form was not printed: ";
    ASSERT_GT(err.size(), start.size() + 2) << err;
    EXPECT_EQ(err.compare(0, start.size(), start), 0) << err;
    EXPECT_EQ(err.compare(err.size() - 2, 2, "\r\n"), 0) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

// A form that does not fit on the disk is taken back out of the forms file,
// which keeps whole forms only; the next run's form follows the last whole
// one. The disk is a small tmpfs, which needs root to mount.
TEST(WindowsProgram, AFailedAppendToAFullDiskIsTakenBack) {
    small_tmpfs::Mounted fs("8k");
    if (fs.dir().empty()) GTEST_SKIP() << fs.why_not();
    const std::string form = expected::form(expected::example_summary('Y'));
    // Two pages: one for the forms file, one taken by a filler, so that the
    // second form fits only as far as the end of the first page. A form of
    // half a page or less (a smaller order's) has something before it in
    // the file, so that the second still ends past the page.
    const std::string forms = fs.dir() + "/forms.txt", filler = fs.dir() + "/filler";
    const std::string before =
        2 * form.size() > 4096 ? "" : std::string(4096 - form.size() - form.size() / 2, '.');
    files::write_file(forms, before + form);
    files::write_file(filler, std::string(4096, 'f'));
    process::Options o;
    o.input = printed_order;
    process::Result r = run_windows_appending(o, forms);
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    expect_one_fault_line(r.err);
    EXPECT_EQ(r.err.find("taken back"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(files::read_file(forms), before + form);

    unlink(filler.c_str());
    r = run_windows_appending(o, forms);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(files::read_file(forms), before + form + form);
}

// Where each form stands in a forms file, for a failure's message:
// "999-999-N at 0, 1-1-Y at 2354, 6-2-Y not in it; 4481 bytes".
std::string where_the_forms_are(const std::string& file,
                                const std::vector<std::pair<std::string, std::string>>& forms) {
    std::string said;
    for (const auto& [name, form] : forms) {
        const size_t at = file.find(form);
        said += name + (at == std::string::npos ? " not in it" : " at " + std::to_string(at)) +
                ", ";
    }
    return said.substr(0, said.size() - 2) + "; " + std::to_string(file.size()) + " bytes";
}

// A run that appended its form: ended well, its screen whole, nothing said.
void expect_appended(const process::Result& r, const std::string& screen, const char* run) {
    EXPECT_EQ(r.exit_code, 0) << run << " run: " << r.err;
    EXPECT_EQ(r.out, screen) << run << " run";
    EXPECT_EQ(r.err, "") << run << " run";
}

// cmd moves a `4>>` file to its end when the run starts; a form that
// another run appended while this one's buyer was still answering is kept,
// and this run's form follows it: neither is written over.
TEST(WindowsProgram, AnAppendGoesAfterFormsAddedSinceItsStart) {
    const std::string forms = temp_path("qdx-forms");
    const std::string first = expected::form(expected::summary(999, 999, 'N'));
    const std::string second = expected::form(expected::example_summary('Y'));
    const std::string third = expected::form(expected::summary(1, 1, 'Y'));
    files::write_file(forms, first);
    // The slow run opens the file at once and answers late; the quick one
    // opens it later and answers first.
    process::Options slow, quick;
    slow.pieces = {printed_order};
    slow.first_piece_delay_ms = 2000;
    quick.pieces = {dialogs::answers({"1", "y", "Y"}, "\n")};
    quick.first_piece_delay_ms = 500;
    process::Result slow_result;
    std::thread slow_run([&] { slow_result = run_windows_appending(slow, forms); });
    const process::Result quick_result = run_windows_appending(quick, forms);
    slow_run.join();
    expect_appended(quick_result, expected::screen(1, 1, 'Y'), "quick");
    expect_appended(slow_result, expected::example_screen('Y'), "slow");
    // On a slow machine the slow run may open the file late, or answer
    // first; either way each form is whole.
    const std::string all = files::read_file(forms);
    EXPECT_TRUE(all == first + third + second || all == first + second + third)
        << where_the_forms_are(all, {{"999-999-N", first}, {"1-1-Y", third}, {"6-2-Y", second}});
    unlink(forms.c_str());
}

// Every processor kept busy for as long as it lives, as on a machine where
// many other programs run.
class FullLoad {
public:
    FullLoad() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            spinners_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    FullLoad(const FullLoad&) = delete;
    FullLoad& operator=(const FullLoad&) = delete;
    ~FullLoad() {
        stop_ = true;
        for (std::thread& t : spinners_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

// Two runs appending to one forms file at the same moment, round after
// round, with every processor busy: one waits for the other's lock and
// then writes at the end as it is, so that each round's file holds every
// form whole, once, after the ones before, and both runs end well. Their
// answers are timed to arrive together, a few milliseconds apart more each
// round, so that the writes meet at every point of the other's.
TEST(WindowsProgram, TwoRunsAppendingAtOnceUnderFullLoadKeepEveryForm) {
    const std::string before = expected::form(expected::summary(999, 999, 'N'));
    const std::string one = expected::form(expected::example_summary('Y'));
    const std::string other = expected::form(expected::summary(1, 1, 'Y'));
    const std::string forms = temp_path("qdx-forms");
    FullLoad load;
    constexpr int rounds = 40;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of " + std::to_string(rounds));
        files::write_file(forms, before);
        process::Options first, second;
        first.pieces = {printed_order};
        first.first_piece_delay_ms = 200;
        second.pieces = {dialogs::answers({"1", "y", "Y"}, "\n")};
        second.first_piece_delay_ms = 200 + round % 10 * 4;
        first.timeout_seconds = second.timeout_seconds = 120;
        process::Result first_result;
        std::thread first_run([&] { first_result = run_windows_appending(first, forms); });
        const process::Result second_result = run_windows_appending(second, forms);
        first_run.join();
        expect_appended(first_result, expected::example_screen('Y'), "6-2-Y");
        expect_appended(second_result, expected::screen(1, 1, 'Y'), "1-1-Y");
        const std::string all = files::read_file(forms);
        EXPECT_TRUE(all == before + one + other || all == before + other + one)
            << where_the_forms_are(all, {{"999-999-N", before}, {"6-2-Y", one}, {"1-1-Y", other}});
        if (HasFailure()) break;  // the first round that fails tells it all
    }
    unlink(forms.c_str());
}

// A form file that another program keeps locked: after a second the run
// says it waits, at the limit (two seconds here) it gives up, nothing
// written; a lock that goes within the limit lets the whole form through.
TEST(WindowsProgram, ALockedFormFileIsWaitedForAndSaid) {
    const std::string form = expected::form(expected::example_summary('Y'));
    const std::string notice = expected::lock_wait_notice + "\r\n";
    const std::string forms = temp_path("qdx-forms");
    files::write_file(forms, form);
    process::Options o;
    o.input = printed_order;
    o.timeout_seconds = 60;
    {
        HeldLock lock(forms);
        ASSERT_TRUE(lock.held());
        const process::Result r = run_windows_appending(o, forms, {"QDX_WAIT_SECONDS=2"});
        EXPECT_EQ(r.out, expected::example_screen('Y'));
        EXPECT_EQ(r.err, notice + "qdx: the order form was not printed: the form file stayed "
                                  "locked by another program\r\n");
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(files::read_file(forms), form);
    }
    {
        HeldLock lock(forms);
        ASSERT_TRUE(lock.held());
        std::thread releaser([&] {
            // Long enough for wine to start and meet the lock, and a second more.
            std::this_thread::sleep_for(std::chrono::milliseconds(6000));
            lock.release();
        });
        const process::Result r = run_windows_appending(o, forms, {"QDX_WAIT_SECONDS=30"});
        releaser.join();
        EXPECT_EQ(r.err, notice);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(files::read_file(forms), form + form);
    }
    unlink(forms.c_str());
}

// Standard error on standard output's file (2>&1), the dialog's last
// prompt unanswered there: the wait's lines start a line of their own, and
// the dialog's bytes are as they are; a limit not taken is said first, on
// that line. (At a console, windows_console_test.)
TEST(WindowsProgram, TheNoticeStartsALineOfItsOwnAfterThePrompt) {
    const std::string form = expected::form(expected::example_summary('Y'));
    const std::string notice = expected::lock_wait_notice + "\r\n";
    for (const std::string limit : {"2", "abc"}) {
        const std::string forms = temp_path("qdx-forms");
        files::write_file(forms, form);
        process::Options o;
        o.input = printed_order;
        o.timeout_seconds = 60;
        o.error_to_output = true;
        HeldLock lock(forms);
        ASSERT_TRUE(lock.held());
        // Held past the limit of 2 s; let go well into the minute's wait.
        std::thread releaser;
        if (limit != "2")
            releaser = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(6000));
                lock.release();
            });
        const process::Result r =
            run_windows_appending(o, forms, {"QDX_WAIT_SECONDS=" + limit});
        if (releaser.joinable()) releaser.join();
        const std::string setting =
            limit == "2" ? ""
                         : "qdx: QDX_WAIT_SECONDS=\"abc\" is not a whole number of seconds from 1"
                           " to 3600; waiting 60 seconds at most\r\n";
        const std::string after = limit == "2" ? "qdx: the order form was not printed: the form "
                                                 "file stayed locked by another program\r\n"
                                               : "";
        EXPECT_EQ(r.out, expected::example_screen('Y') + "\r\n" + setting + notice + after)
            << limit;
        EXPECT_EQ(r.exit_code, limit == "2" ? 2 : 0) << limit;
        EXPECT_EQ(files::read_file(forms), limit == "2" ? form : form + form) << limit;
        unlink(forms.c_str());
    }
}

// A QDX_WAIT_SECONDS not taken is said when the wait begins, as on POSIX:
// one too long to be a limit shown as it begins, and one set empty; the
// wait is then the minute's, and the lock going lets the form through.
TEST(WindowsProgram, AWaitLimitNotTakenIsSaid) {
    const std::string form = expected::form(expected::example_summary('Y'));
    const std::string notice = expected::lock_wait_notice + "\r\n";
    const std::string forms = temp_path("qdx-forms");
    const std::string long_value(40, '7');
    struct Case {
        std::string value, shown;
    } cases[] = {{"99999999999999999999", "99999999999999999999"},
                 {long_value, std::string(32, '7') + "..."},
                 {"", ""}};
    for (const Case& c : cases) {
        files::write_file(forms, form);
        process::Options o;
        o.input = printed_order;
        o.timeout_seconds = 60;
        HeldLock lock(forms);
        ASSERT_TRUE(lock.held());
        std::thread releaser([&] {
            // Long enough for wine to start and meet the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(6000));
            lock.release();
        });
        const process::Result r =
            run_windows_appending(o, forms, {"QDX_WAIT_SECONDS=" + c.value});
        releaser.join();
        EXPECT_EQ(r.err, "qdx: QDX_WAIT_SECONDS=\"" + c.shown +
                             "\" is not a whole number of seconds from 1 to 3600; waiting 60"
                             " seconds at most\r\n" + notice)
            << c.value;
        EXPECT_EQ(r.exit_code, 0) << c.value;
        EXPECT_EQ(files::read_file(forms), form + form) << c.value;
    }
    unlink(forms.c_str());
}

// ---- The Windows zip --------------------------------------------------------

TEST(WindowsZip, HoldsTheProgramsLicenceAndReadmeAndItsProgramRuns) {
    const std::string version = QDX_VERSION;
    const std::string zip = QDX_BUILD_DIR "/dist/qdx-" + version + "-windows-x86_64.zip";
    // Made by this Linux build: its qdx.com, and the qdx.exe and qdx.html
    // it brings up to date in the Windows and web trees.
    std::remove(zip.c_str());
    ASSERT_EQ(std::system("cmake --build " QDX_BUILD_DIR " --target windows-zip >/dev/null"), 0);
    char name[] = "/tmp/qdx-zip-XXXXXX";
    const std::string dir = mkdtemp(name);
    ASSERT_EQ(std::system(("cd " + dir + " && unzip -q " + zip).c_str()), 0);
    FILE* listing = popen(("cd " + dir + " && LC_ALL=C ls -A").c_str(), "r");
    char buffer[256];
    std::string names;
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, listing)) > 0;) names.append(buffer, n);
    pclose(listing);
    EXPECT_EQ(names, "LICENSE.txt\nREADME.txt\nqdx.com\nqdx.exe\nqdx.html\n");
    EXPECT_EQ(files::read_file(dir + "/qdx.html"), files::read_file(QDX_HTML));

    for (const char* text : {"README.txt", "LICENSE.txt"}) {
        const std::string bytes = files::read_file(dir + "/" + text);
        EXPECT_NE(bytes.find("\r\n"), std::string::npos) << text;
        for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << text << " has a lone LF at " << at;
    }
    EXPECT_NE(files::read_file(dir + "/LICENSE.txt").find("MIT License"), std::string::npos);
    // The README made for this build's product and version, CR LF.
    std::string readme;
    for (char c : files::read_file(QDX_BUILD_DIR "/windows-README.txt"))
        readme += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(files::read_file(dir + "/README.txt"), readme);
    EXPECT_EQ(files::read_file(dir + "/qdx.com"), files::read_file(QDX_COM));
    EXPECT_EQ(files::read_file(dir + "/qdx.exe"), files::read_file(QDX_EXE));
    const std::string com = files::read_file(dir + "/qdx.com");
    EXPECT_GT(com.size(), 0u);
    EXPECT_LE(com.size(), 4096u);

    process::Options o;
    o.input = printed_order;
    const std::string form = temp_path("qdx-form");
    o.printer = process::Printer::closed;
    o.env = wine_environment();
    process::Result r = launched(o, {windows_path(form), dir + "/qdx.exe"});
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(files::read_file(form), expected::form(expected::example_summary('Y')));
    EXPECT_EQ(r.exit_code, 0);
    unlink(form.c_str());
    std::system(("rm -rf " + dir).c_str());
}

// ---- The Windows printer path ----------------------------------------------

// Under wine the Windows printers are the CUPS queues: a raw queue sends
// what wine's printer driver makes (PostScript) to a socket of this test.
TEST(WindowsPrinter, TheFormIsOnePageWithEveryLineInItsColumns) {
    QDX_NEED_SPOOLER();
    raw_queue::RawQueue queue("qdx-windows");
    ASSERT_TRUE(queue.ready());

    process::Result r = run_windows_unredirected(printed_order, {"PRINTER=" + queue.name()});
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);

    const std::string job = queue.receive();
    ASSERT_EQ(job.compare(0, 4, "%!PS"), 0) << job.substr(0, 80);
    EXPECT_NE(job.find("%%Title: " QDX_PRODUCT " order form"), std::string::npos);

    const std::string ps = temp_path("qdx-job"), pdf = ps + ".pdf", text = ps + ".html";
    files::write_file(ps, job);
    ASSERT_EQ(std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile=" +
                           pdf + " " + ps + " && pdftotext -bbox " + pdf + " " + text)
                              .c_str()),
              0);
    std::vector<pdf_pages::Page> pages = pdf_pages::read_pages(files::read_file(text));
    for (const std::string& f : {ps, pdf, text}) unlink(f.c_str());

    ASSERT_EQ(pages.size(), 1u);
    // 80 columns fill the printable width and 66 lines its height, to
    // within the rounding to whole device pixels.
    double left = 0, bottom = 0, right = 0, top = 0;
    const size_t box = job.find("%%BoundingBox: ");
    ASSERT_NE(box, std::string::npos);
    ASSERT_EQ(std::sscanf(job.c_str() + box, "%%%%BoundingBox: %lf %lf %lf %lf", &left, &bottom,
                          &right, &top),
              4);
    EXPECT_NEAR(80 * pages[0].cell, right - left, 0.03 * (right - left));
    EXPECT_NEAR(66 * pages[0].line_step, top - bottom, 0.03 * (top - bottom));
    const std::vector<std::string> printed = pdf_pages::trimmed(pages[0].lines);
    const std::vector<std::string> wanted =
        pdf_pages::trimmed(pdf_pages::form_lines(expected::form(expected::example_summary('Y'))));
    ASSERT_EQ(printed.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(printed[i], wanted[i]) << "line " << i + 1;
}

TEST(WindowsPrinter, NoPrinterAtAll) {
    process::Result r = run_windows_unredirected(printed_order, no_spooler);
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(r.err, "qdx: the order form was not printed: no default printer\r\n");
    EXPECT_EQ(r.exit_code, 2);
}

TEST(WindowsPrinter, NoMeansNoPrinterIsLookedFor) {
    process::Result r =
        run_windows_unredirected(expected::example_order("\n") + "y\nn\n", no_spooler);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
