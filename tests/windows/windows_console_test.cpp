// qdx.exe at a real console: wine's console window on a virtual X display,
// each answer typed into it key by key as a buyer types it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cannot_run.hpp"
#include "dialogs.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "held_lock.hpp"
#include "process.hpp"

namespace {

using namespace std::chrono_literals;

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Ends a child process, or kills it once it is overdue.
void reap(pid_t child, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
}

// qdx.exe run by cmd in a console window: standard input and output are
// the console, standard error goes to a file, cmd notes the exit code, and
// what the window shows is read back all the while. `command` runs it
// otherwise, with qdx_launch there as launch.exe.
class ConsoleWindow {
public:
    explicit ConsoleWindow(const std::string& command = "qdx.exe 2>err.txt") {
        char name[] = "/tmp/qdx-console-XXXXXX";
        dir_ = mkdtemp(name);
        files::write_file(dir_ + "/qdx.exe", files::read_file(QDX_EXE));
        files::write_file(dir_ + "/screen.exe", files::read_file(QDX_SCREEN));
        files::write_file(dir_ + "/launch.exe", files::read_file(QDX_LAUNCH));
        files::write_file(dir_ + "/run.bat",
                          "@echo off\r\nstart /b screen.exe screen.txt rc.txt\r\n" + command +
                              "\r\necho %errorlevel% >rc.txt\r\n");
        // wine's console came up on no screen once in a few dozen full
        // runs of the tests, its window not there after 90 s, and the next
        // start there a moment later took 3 s. A console whose window has
        // not come in 30 s is ended, what is on its display and what wine
        // said are shown, and it is started again, three times at most,
        // with nothing of the start before (an order typed is typed only
        // into a window that is there).
        for (int start = 1; start <= 3 && window_.empty(); ++start) {
            if (start > 1) {
                std::cout << "wine's console window did not come up in 30 s (start " << start - 1
                          << "); on its display: "
                          << output_of(xdotool() + "search --name '.' getwindowname %@ 2>&1")
                          << "; wine said: " << files::read_file(dir_ + "/wine.txt")
                          << "; started again\n";
                end_console();
            }
            start_console();
        }
    }

    void start_console() {
        // Nothing of a start before: the screen's copy and the exit code
        // are read from these files.
        for (const char* file : {"screen.txt", "rc.txt", "err.txt", "wine.txt"})
            unlink((dir_ + "/" + file).c_str());
        start_display();
        if (display_.empty()) return;
        // wine's own background processes draw its windows on the display
        // they were started with: they are started anew on this one, and
        // ended again afterwards.
        std::system("wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1");
        console_ = fork();
        if (console_ == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(127);
            const int null = open("/dev/null", O_RDWR);
            const int said = open("wine.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(said >= 0 ? said : null, 1);
            dup2(said >= 0 ? said : null, 2);
            setenv("DISPLAY", display_.c_str(), 1);
            // wine's processes, finding no session bus named, would start
            // one for the display through dbus-launch, which writes into
            // the user's home and outlives the test: the one named is not
            // there, and none is started.
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-session-bus").c_str(), 1);
            setenv("WINEDEBUG", "-all", 1);
            execlp(QDX_WINE, QDX_WINE, "wineconsole", "cmd", "/c", "run.bat", nullptr);
            _exit(127);
        }
        // A bound, not a pace: wine starting its server and console anew
        // takes a few seconds, and longer on a machine busy with much else.
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (window_.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(100ms);
            window_ = output_of(xdotool() + "search --name 'cmd\\.exe' 2>/dev/null | head -n 1");
            while (!window_.empty() && window_.back() == '\n') window_.pop_back();
        }
    }

    // The console, its programs and its display, ended.
    void end_console() {
        if (console_ > 0) {
            kill(console_, SIGKILL);
            waitpid(console_, nullptr, 0);
            console_ = -1;
        }
        std::system("wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1");
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            reap(xvfb_, 5s);
            xvfb_ = -1;
        }
        display_.clear();
    }

    // The window goes with its display; a program still waiting in it is
    // ended with the rest of wine's processes.
    ~ConsoleWindow() {
        if (console_ > 0) {
            if (waitpid(console_, nullptr, WNOHANG) == 0) {
                if (xvfb_ > 0) kill(xvfb_, SIGTERM);
                reap(console_, 10s);
            }
            std::system("wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1");
        }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            reap(xvfb_, 5s);
        }
        std::system(("rm -rf " + dir_).c_str());
    }

    bool ready() const { return !window_.empty(); }

    // The window's last line so far.
    std::string last_line() const {
        std::string text = files::read_file(dir_ + "/screen.txt");
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }

    // Waits until the window's last line is the prompt `text`: the
    // program waits there for an answer.
    bool shows(std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            if (last_line() == text) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Types the text and presses the keys, as xdotool names them. Keys sent
    // to a window lose Shift: the text is typed in lower case.
    void type(const std::string& text, const std::string& keys = "Return") {
        if (!text.empty())
            std::system((xdotool() + "type --window " + window_ + " --delay 20 '" + text +
                         "' 2>/dev/null")
                            .c_str());
        std::system((xdotool() + "key --window " + window_ + " " + keys + " 2>/dev/null").c_str());
    }

    // The exit code cmd noted, once the program has ended; -1 if it did not.
    int exit_code() {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            const std::string rc = files::read_file(dir_ + "/rc.txt");
            if (rc.find('\n') != std::string::npos) return std::atoi(rc.c_str());
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    // The window's lines once the program has ended, trailing blanks cut.
    std::vector<std::string> screen() {
        const auto until = std::chrono::steady_clock::now() + 20s;
        std::string text;
        while (std::chrono::steady_clock::now() < until) {
            text = files::read_file(dir_ + "/screen.txt");
            if (text.size() >= 3 && text.compare(text.size() - 3, 3, "--\n") == 0) break;
            std::this_thread::sleep_for(50ms);
        }
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        if (!lines.empty() && lines.back() == "--") lines.pop_back();
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }

    std::string err() const { return files::read_file(dir_ + "/err.txt"); }

private:
    std::string xdotool() const { return "DISPLAY=" + display_ + " xdotool "; }

    // A virtual X display of its own, whose number Xvfb picks and tells.
    void start_display() {
        int ends[2];
        if (pipe(ends) != 0) return;
        xvfb_ = fork();
        if (xvfb_ == 0) {
            dup2(ends[1], 9);
            const int null = open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
            execlp("Xvfb", "Xvfb", "-displayfd", "9", "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(ends[1]);
        std::string number;
        char c;
        while (read(ends[0], &c, 1) == 1 && c != '\n') number += c;
        close(ends[0]);
        if (!number.empty()) display_ = ":" + number;
    }

    std::string dir_;
    std::string display_;
    std::string window_;
    pid_t xvfb_ = -1;
    pid_t console_ = -1;
};

bool console_tools() {
    return process::on_path("Xvfb") && process::on_path("xdotool") &&
           process::on_path("wineconsole");
}

TEST(WindowsConsole, AWholeOrderTypedAtTheConsole) {
    if (!console_tools()) QDX_CANNOT_RUN() << "the console tests need Xvfb, xdotool and wineconsole";
    ConsoleWindow console;
    ASSERT_TRUE(console.ready());
    for (const expected::Typed& typed : expected::typed_worked_example) {
        ASSERT_TRUE(console.shows(typed.prompt)) << console.last_line();
        console.type(typed.answer);
    }
    EXPECT_EQ(console.exit_code(), 0);
    EXPECT_EQ(console.err(), "");
    // As a terminal shows it: each answer echoed after its prompt.
    EXPECT_EQ(console.screen(), expected::typed_worked_example_screen);
}

// Ctrl-Z at the start of a line ends the input, whatever the console makes
// of it.
TEST(WindowsConsole, CtrlZAtAQuestionEndsTheInput) {
    if (!console_tools()) QDX_CANNOT_RUN() << "the console tests need Xvfb, xdotool and wineconsole";
    ConsoleWindow console;
    ASSERT_TRUE(console.ready());
    ASSERT_TRUE(console.shows(expected::copies_prompt))
        << console.last_line();
    // The worked example's copies; the question after them waits.
    console.type(expected::example_copies_text);
    ASSERT_TRUE(console.shows(expected::example_diskettes_prompt)) << console.last_line();
    console.type("", "ctrl+z Return");
    EXPECT_EQ(console.exit_code(), 1);
    EXPECT_EQ(console.err(), expected::failure);
    const std::vector<std::string> screen = console.screen();
    ASSERT_GE(screen.size(), 2u);
    // The question is not asked again.
    EXPECT_EQ(screen[screen.size() - 2], "");
    EXPECT_EQ(screen.back().rfind(expected::example_diskettes_prompt, 0), 0u) << screen.back();
}

// A form file another program keeps locked, standard error on the console
// too: the wait's lines start a line of their own. An answer typed at the
// console was echoed with its Enter, which ended the prompt's line; answers
// from a pipe left the line open after the prompt.
TEST(WindowsConsole, TheWaitsNoticeStartsALineOfItsOwn) {
    if (!console_tools()) QDX_CANNOT_RUN() << "the console tests need Xvfb, xdotool and wineconsole";
    const std::string print_prompt = "Print Order Form? (Y/N) : ";
    const std::string waited = expected::lock_wait_notice +
                               "qdx: the order form was not printed: the form file stayed "
                               "locked by another program";
    for (const bool typed : {true, false}) {
        char name[] = "/tmp/qdx-locked-XXXXXX";
        const std::string folder = mkdtemp(name);
        const std::string forms = folder + "/forms.txt";
        files::write_file(forms, "");
        files::write_file(folder + "/answers.txt", dialogs::worked_example);
        HeldLock lock(forms);
        ASSERT_TRUE(lock.held());
        std::string windows_folder = "Z:" + folder;  // wine's Z: is the root
        std::replace(windows_folder.begin(), windows_folder.end(), '/', '\\');
        const std::string launch =
            "launch.exe --append " + windows_folder + "\\forms.txt qdx.exe";
        ConsoleWindow console("set QDX_WAIT_SECONDS=2\r\n" +
                              (typed ? launch
                                     : "type " + windows_folder + "\\answers.txt | " + launch));
        ASSERT_TRUE(console.ready()) << typed;
        std::vector<expected::Typed> answers = {{expected::copies_prompt, expected::example_copies_text}};
        if (expected::example_asks_diskettes)
            answers.push_back({expected::example_diskettes_prompt, expected::example_diskettes_text});
        answers.push_back({expected::delivery_prompt, "y"});
        answers.push_back({print_prompt, "y"});
        if (typed)
            for (const expected::Typed& answer : answers) {
                ASSERT_TRUE(console.shows(answer.prompt)) << console.last_line();
                console.type(answer.answer);
            }
        EXPECT_EQ(console.exit_code(), 2) << typed;
        std::vector<std::string> screen = console.screen();
        size_t at = 0;
        while (at < screen.size() && screen[at].rfind("Print Order Form?", 0) != 0) ++at;
        ASSERT_LT(at, screen.size()) << typed;
        std::string prompt_row = print_prompt + (typed ? "y" : "");
        while (prompt_row.back() == ' ') prompt_row.pop_back();
        EXPECT_EQ(screen[at], prompt_row) << typed;
        // The two lines, wrapped at the window's width, blanks at the ends of
        // its rows cut.
        std::string rest, whole = waited;
        for (size_t row = at + 1; row < screen.size(); ++row) rest += screen[row];
        std::erase(rest, ' ');
        std::erase(whole, ' ');
        EXPECT_EQ(rest, whole) << typed;
        ASSERT_LT(at + 1, screen.size()) << typed;
        EXPECT_EQ(screen[at + 1].rfind("qdx: waiting", 0), 0u) << typed;
        EXPECT_EQ(files::read_file(forms), "") << typed;
        std::system(("rm -rf " + folder).c_str());
    }
}

}  // namespace
