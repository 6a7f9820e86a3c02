// qdx.exe at a real console: wine's console window on a virtual X display,
// each answer typed into it key by key as a buyer types it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "expected.hpp"
#include "files.hpp"

namespace {

using namespace std::chrono_literals;

bool have(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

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

// qdx.exe run by cmd in a console window: standard input is the console,
// standard output and error go to files, and cmd notes the exit code.
class ConsoleWindow {
public:
    ConsoleWindow() {
        char name[] = "/tmp/qdx-console-XXXXXX";
        dir_ = mkdtemp(name);
        files::write_file(dir_ + "/qdx.exe", files::read_file(QDX_EXE));
        files::write_file(dir_ + "/run.bat",
                          "@echo off\r\nqdx.exe >out.txt 2>err.txt\r\n"
                          "echo %errorlevel% >rc.txt\r\n");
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
            for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("WINEDEBUG", "-all", 1);
            execlp(QDX_WINE, QDX_WINE, "wineconsole", "cmd", "/c", "run.bat", nullptr);
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (window_.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(100ms);
            window_ = output_of(xdotool() + "search --name 'cmd\\.exe' 2>/dev/null | head -n 1");
            while (!window_.empty() && window_.back() == '\n') window_.pop_back();
        }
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

    // Waits until the program has written `screen` and nothing after it:
    // it is waiting for an answer there.
    bool shows(const std::string& screen) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            if (out() == screen) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Types the text and presses the keys, as xdotool names them.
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

    std::string out() const { return files::read_file(dir_ + "/out.txt"); }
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
    if (have("Xvfb") && have("xdotool") && have("wineconsole")) return true;
#ifdef QDX_REQUIRE_ALL
    ADD_FAILURE() << "the console tests need Xvfb, xdotool and wineconsole";
#endif
    return false;
}

TEST(WindowsConsole, AWholeOrderTypedAtTheConsole) {
    if (!console_tools()) GTEST_SKIP() << "no Xvfb, xdotool or wineconsole";
    ConsoleWindow console;
    ASSERT_TRUE(console.ready());
    std::string screen = expected::start + expected::copies_question;
    const std::string then[] = {expected::diskettes_question(6), expected::delivery_question,
                                expected::crlf + expected::summary(6, 2, 'Y') +
                                    expected::print_question};
    const char* answers[] = {"6", "2", "y"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(console.shows(screen)) << console.out();
        console.type(answers[i]);
        screen += then[i];
    }
    ASSERT_TRUE(console.shows(screen)) << console.out();
    console.type("N");
    EXPECT_EQ(console.exit_code(), 0);
    EXPECT_EQ(console.out(), expected::screen(6, 2, 'Y'));
    EXPECT_EQ(console.err(), "");
}

// Ctrl-Z at the start of a line ends the input, whatever the console makes
// of it.
TEST(WindowsConsole, CtrlZAtAQuestionEndsTheInput) {
    if (!console_tools()) GTEST_SKIP() << "no Xvfb, xdotool or wineconsole";
    ConsoleWindow console;
    ASSERT_TRUE(console.ready());
    const std::string screen =
        expected::start + expected::copies_question + expected::diskettes_question(6);
    ASSERT_TRUE(console.shows(expected::start + expected::copies_question)) << console.out();
    console.type("6");
    ASSERT_TRUE(console.shows(screen)) << console.out();
    console.type("", "ctrl+z Return");
    EXPECT_EQ(console.exit_code(), 1);
    EXPECT_EQ(console.out(), screen);
    EXPECT_EQ(console.err(), expected::failure);
}

}  // namespace
