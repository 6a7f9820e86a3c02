// The printer channel that the hosted layers share: what reaches fd 4 or
// the platform's printing, in how many pieces, and the fault line at exit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/platform.hpp"
#include "platform/hosted/hosted.hpp"

namespace port {

using Outcome = qdx::hosted::WriteResult::Outcome;

// How the fake way out behaves, and what it was asked to do.
struct Setting {
    bool fd4_open = true;
    int fd4_fail_from = -1;  // the first failing fd-4 write, counted from 0
    Outcome fd4_failure = Outcome::failed;  // how it fails; its error is 28 + its count
    bool fd4_takes_nothing = false;         // fails with no error: a write that took nothing
    Outcome fd4_end = Outcome::written;     // how the end of the form file goes; its error 5
    qdx::hosted::PrinterFault start = qdx::hosted::no_printer_fault;
    qdx::hosted::PrinterFault finish = qdx::hosted::no_printer_fault;
};

Setting setting;
std::string log;  // one line an event
int fd4_writes = 0;

}  // namespace port

// The fake layer: fd 4 and the platform's own printer as the setting has
// them; standard error into the log.
namespace qdx::hosted {

WriteResult write_channel(Channel channel, const char* data, uint32_t count) {
    if (channel == channel_error) {
        port::log.append(data, count);
        return all_written;
    }
    if (!port::setting.fd4_open) {
        port::log += "no fd4\n";
        return no_fd4;
    }
    if (count == 0) port::log += "fd4 write of nothing\n";
    port::log += "fd4 " + std::string(data, count) + "\n";
    const int n = port::fd4_writes++;
    if (port::setting.fd4_fail_from < 0 || n < port::setting.fd4_fail_from) return all_written;
    return {port::setting.fd4_failure,
            port::setting.fd4_takes_nothing ? 0u : static_cast<uint32_t>(28 + n)};
}
WriteResult close_fd4() {
    port::log += "fd4 end\n";
    return {port::setting.fd4_end, port::setting.fd4_end == port::Outcome::written ? 0u : 5u};
}
PrinterFault printer_start() {
    port::log += "start\n";
    return port::setting.start;
}
void printer_put(const char* data, uint32_t count) {
    port::log += "device " + std::string(data, count) + "\n";
}
PrinterFault printer_end() {
    port::log += "finish\n";
    return port::setting.finish;
}
const char* error_text(uint32_t error, char (&buffer)[256]) {
    snprintf(buffer, sizeof buffer, "error %u", error);
    return buffer;
}
const char error_line_end[] = "|\n";

// The channel's last step: the exit code it ends with, then the log, to
// the parent of the case.
int report_fd = -1;
void exit_program(uint8_t exit_code) {
    const std::string report = std::string(1, static_cast<char>('0' + exit_code)) + port::log;
    if (write(report_fd, report.data(), report.size()) < 0) _exit(1);
    _exit(0);
}

}  // namespace qdx::hosted

namespace {

struct Outcome {
    std::string log;
    bool failed;    // the exit code became 2
    int exit_code;  // what the program ended with
};

// The channel's state exists once in a program, as in the layers: each case
// runs in a child process of its own.
Outcome run(const port::Setting& setting, const std::function<void()>& writes,
            uint8_t exit_code = 0) {
    int ends[2];
    if (pipe(ends) != 0) return {"pipe failed", false, -1};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        qdx::hosted::report_fd = ends[1];
        port::setting = setting;
        writes();
        qdx::platform::terminate(exit_code);
    }
    close(ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(ends[0]);
    waitpid(child, nullptr, 0);
    if (report.empty()) return {"no report", false, -1};
    return {report.substr(1), report[0] == '2', report[0] - '0'};
}

void put(const std::string& s) {
    qdx::platform::write(qdx::channel_printer, s.data(), static_cast<uint16_t>(s.size()));
}

// What the channel gathers before it hands over: more than the largest form.
constexpr size_t buffer_size = 4096;

// The form leaves at its form feed, as one write, before anything written
// after it.
TEST(PrinterChannel, HandsTheFormOverWholeAtItsClosingFormFeed) {
    Outcome o = run({}, [] {
        put("QDX");
        put("\r\n");
        put("form\r\f");
        put("after");
    });
    EXPECT_EQ(o.log, "fd4 QDX\r\nform\r\f\nfd4 after\nfd4 end\n");
    EXPECT_FALSE(o.failed);

    // The same through the platform's own printing when fd 4 is closed.
    port::Setting closed;
    closed.fd4_open = false;
    o = run(closed, [] {
        put("QDX\r\n");
        put("form\r\f");
        put("after");
    });
    EXPECT_EQ(o.log, "no fd4\nstart\ndevice QDX\r\nform\r\f\ndevice after\nfinish\n");
    EXPECT_FALSE(o.failed);
}

TEST(PrinterChannel, HandsOverWhenFullAndAtExit) {
    const std::string big(buffer_size - 1, 'x');
    Outcome o = run({}, [&big] {
        put(big);
        put("ab");
        put("c");
    });
    EXPECT_EQ(o.log, "fd4 " + big + "a\nfd4 bc\nfd4 end\n");

    // Nothing written: no fd 4 asked for, no job, no fault.
    port::Setting closed;
    closed.fd4_open = false;
    o = run(closed, [] {});
    EXPECT_EQ(o.log, "");
    EXPECT_FALSE(o.failed);
}

TEST(PrinterChannel, OneFaultLineAtExit) {
    using qdx::hosted::printer_error;
    using qdx::hosted::printer_fault;
    using qdx::hosted::printer_number;
    const std::string line = "qdx: the order form was not printed: ";
    struct Case {
        const char* what;
        port::Setting setting;
        std::string tail;  // the log after the writes
    } cases[] = {
        // Every fd-4 write is still tried; the first fault is the one told.
        {"fd 4 fails from the first", {.fd4_fail_from = 0}, line + "error 28|\n"},
        {"fd 4 fails from the second", {.fd4_fail_from = 1}, line + "error 29|\n"},
        {"fd 4 takes nothing", {.fd4_fail_from = 0, .fd4_takes_nothing = true},
         line + "a write took no bytes|\n"},
        // What the layer could not take back out of the file is told with it.
        {"fd 4 leaves a part", {.fd4_fail_from = 0, .fd4_failure = port::Outcome::part_left},
         line + "error 28; the part written could not be taken back from the file|\n"},
        {"fd 4 leaves a part, unlocked",
         {.fd4_fail_from = 1, .fd4_failure = port::Outcome::part_left_unlocked},
         line + "error 29; the file could not be locked, so the part written was not taken "
                "back|\n"},
        {"fd 4 takes nothing, leaves a part",
         {.fd4_fail_from = 0, .fd4_failure = port::Outcome::part_left, .fd4_takes_nothing = true},
         line + "a write took no bytes; the part written could not be taken back from the "
                "file|\n"},
        // The layer gave up on another program's lock: nothing was written.
        {"fd 4 stayed locked", {.fd4_fail_from = 0, .fd4_failure = port::Outcome::locked_out},
         line + "the form file stayed locked by another program|\n"},
        {"fd 4 read-only", {.fd4_fail_from = 0, .fd4_failure = port::Outcome::not_writable},
         line + "fd 4 is not open for writing|\n"},
        // fd 4 stopped taking bytes: how many went before, none or a part.
        {"fd 4 stopped, none went",
         {.fd4_fail_from = 0, .fd4_failure = port::Outcome::stalled, .fd4_takes_nothing = true},
         line + "fd 4 stopped taking the form; none of it went|\n"},
        {"fd 4 stopped after a part",
         {.fd4_fail_from = 0, .fd4_failure = port::Outcome::stalled},
         line + "fd 4 stopped taking the form after 28 bytes; the part written cannot be taken "
                "back|\n"},
        // The end of the file is where a failed write may show first.
        {"fd 4's end fails", {.fd4_end = port::Outcome::close_failed},
         line + "closing the form file: error 5; the form may not have reached the file|\n"},
        // Only the first fault is told, the end's after a write's too.
        {"fd 4 fails, then its end", {.fd4_fail_from = 1, .fd4_end = port::Outcome::close_failed},
         line + "error 29|\n"},
        {"cannot start", {.fd4_open = false, .start = printer_fault("lp: command not found")},
         line + "lp: command not found|\n"},
        {"start error", {.fd4_open = false, .start = printer_error("cannot start lp: ", 12)},
         line + "cannot start lp: error 12|\n"},
        {"ends badly", {.fd4_open = false, .finish = printer_number("lp exited with status ", 1801)},
         "finish\n" + line + "lp exited with status 1801|\n"},
        {"ends with the largest number",
         {.fd4_open = false, .finish = printer_number("status ", 4294967295u)},
         "finish\n" + line + "status 4294967295|\n"},
        {"device error", {.fd4_open = false, .finish = printer_error("EndDoc failed: ", 5)},
         "finish\n" + line + "EndDoc failed: error 5|\n"},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.setting, [] {
            put("one\r\f");
            put("two\r\f");
        });
        const std::string writes = c.setting.fd4_open
                                       ? "fd4 one\r\f\nfd4 two\r\f\nfd4 end\n"
                                       : c.setting.start.reason != nullptr
                                             ? "no fd4\nstart\n"
                                             : "no fd4\nstart\ndevice one\r\f\ndevice two\r\f\n";
        EXPECT_EQ(o.log, writes + c.tail) << c.what;
        EXPECT_TRUE(o.failed) << c.what;
    }
}

void close_printer() { qdx::platform::close_printer(); }

// The form's close hands over what is left and closes fd 4, once: the exit
// after it closes nothing again, and a write of no bytes closes nothing.
TEST(PrinterChannel, ClosesAtTheFormsCloseOnly) {
    Outcome o = run({}, [] {
        put("form");
        close_printer();
    });
    EXPECT_EQ(o.log, "fd4 form\nfd4 end\n");
    EXPECT_FALSE(o.failed);

    o = run({}, [] {
        put("ab");
        put("");
        put("c");
    });
    EXPECT_EQ(o.log, "fd4 abc\nfd4 end\n");

    // The platform's own printing is ended at exit, as before.
    port::Setting closed;
    closed.fd4_open = false;
    o = run(closed, [] {
        put("form");
        close_printer();
    });
    EXPECT_EQ(o.log, "no fd4\nstart\ndevice form\nfinish\n");

    // A close that fails is told at exit, once.
    port::Setting failing;
    failing.fd4_end = port::Outcome::close_failed;
    o = run(failing, [] {
        put("form\r\f");
        close_printer();
    });
    EXPECT_EQ(o.log, "fd4 form\r\f\nfd4 end\nqdx: the order form was not printed: closing the form "
                     "file: error 5; the form may not have reached the file|\n");
    EXPECT_TRUE(o.failed);
}

TEST(PrinterChannel, OnlyANormalEndBecomesTwo) {
    port::Setting failing;
    failing.fd4_fail_from = 0;
    const auto form = [] { put("form\r\f"); };
    EXPECT_EQ(run({}, form, 0).exit_code, 0);
    EXPECT_EQ(run({}, form, 1).exit_code, 1);
    EXPECT_EQ(run(failing, form, 0).exit_code, 2);
    // An input failure keeps its own code, and the fault is still told.
    Outcome o = run(failing, form, 1);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.log.find("qdx: the order form was not printed: error 28|\n"), std::string::npos);
}

}  // namespace
