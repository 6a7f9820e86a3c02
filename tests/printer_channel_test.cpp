// The printer channel that the hosted layers share: what reaches fd 4 or
// the platform's printing, in how many pieces, and the fault line at exit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/printer.hpp"
#include "platform/printer_fault.hpp"

namespace port {

// How the fake way out behaves, and what it was asked to do.
struct Setting {
    bool fd4_open = true;
    int fd4_fail_from = -1;  // the first failing fd-4 write, counted from 0
    qdx::platform::PrinterFault start = qdx::platform::no_printer_fault;
    qdx::platform::PrinterFault finish = qdx::platform::no_printer_fault;
};

Setting setting;
std::string log;  // one line an event
int fd4_writes = 0;

}  // namespace port

namespace qdx::platform::printer_port {

uint32_t fd4_write(const char* data, uint32_t count) {
    if (!port::setting.fd4_open) {
        port::log += "no fd4\n";
        return fd4_closed;
    }
    port::log += "fd4 " + std::string(data, count) + "\n";
    const int n = port::fd4_writes++;
    return port::setting.fd4_fail_from >= 0 && n >= port::setting.fd4_fail_from
               ? static_cast<uint32_t>(28 + n)
               : 0;
}
PrinterFault device_start() {
    port::log += "start\n";
    return port::setting.start;
}
void device_write(const char* data, uint32_t count) {
    port::log += "device " + std::string(data, count) + "\n";
}
PrinterFault device_finish() {
    port::log += "finish\n";
    return port::setting.finish;
}
const char* error_text(uint32_t error, char (&buffer)[256]) {
    snprintf(buffer, sizeof buffer, "error %u", error);
    return buffer;
}
void write_error(const char* text, uint32_t length) {
    port::log.append(text, length);
}
const char error_line_end[] = "|\n";

}  // namespace qdx::platform::printer_port

namespace {

using qdx::platform::printer_finish;
using qdx::platform::printer_write;

struct Outcome {
    std::string log;
    bool failed;
};

// The channel's state exists once in a program, as in the layers: each case
// runs in a child process of its own.
Outcome run(const port::Setting& setting, const std::function<void()>& writes) {
    int ends[2];
    if (pipe(ends) != 0) return {"pipe failed", false};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        port::setting = setting;
        writes();
        const bool failed = printer_finish();
        const std::string report = std::string(failed ? "1" : "0") + port::log;
        if (write(ends[1], report.data(), report.size()) < 0) _exit(1);
        _exit(0);
    }
    close(ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(ends[0]);
    waitpid(child, nullptr, 0);
    if (report.empty()) return {"no report", false};
    return {report.substr(1), report[0] == '1'};
}

void put(const std::string& s) { printer_write(s.data(), static_cast<uint16_t>(s.size())); }

TEST(PrinterChannel, HandsTheFormOverWholeAtItsClosingFormFeed) {
    Outcome o = run({}, [] {
        put("QDX");
        put("\r\n");
        put("form\r\f");
    });
    EXPECT_EQ(o.log, "fd4 QDX\r\nform\r\f\n");
    EXPECT_FALSE(o.failed);

    // The same through the platform's own printing when fd 4 is closed.
    port::Setting closed;
    closed.fd4_open = false;
    o = run(closed, [] {
        put("QDX\r\n");
        put("form\r\f");
    });
    EXPECT_EQ(o.log, "no fd4\nstart\ndevice QDX\r\nform\r\f\nfinish\n");
    EXPECT_FALSE(o.failed);
}

TEST(PrinterChannel, HandsOverWhenFullAndAtExit) {
    const std::string big(qdx::platform::printer_buffer_size - 1, 'x');
    Outcome o = run({}, [&big] {
        put(big);
        put("ab");
        put("c");
    });
    EXPECT_EQ(o.log, "fd4 " + big + "a\nfd4 bc\n");

    // Nothing written: no fd 4 asked for, no job, no fault.
    port::Setting closed;
    closed.fd4_open = false;
    o = run(closed, [] {});
    EXPECT_EQ(o.log, "");
    EXPECT_FALSE(o.failed);
}

TEST(PrinterChannel, OneFaultLineAtExit) {
    using qdx::platform::printer_error;
    using qdx::platform::printer_fault;
    using qdx::platform::printer_number;
    const std::string line = "qdx: the order form was not printed: ";
    struct Case {
        const char* what;
        port::Setting setting;
        std::string tail;  // the log after the writes
    } cases[] = {
        // Every fd-4 write is still tried; the first fault is the one told.
        {"fd 4 fails from the first", {true, 0}, line + "error 28|\n"},
        {"fd 4 fails from the second", {true, 1}, line + "error 29|\n"},
        {"cannot start", {false, -1, printer_fault("lp: command not found")},
         line + "lp: command not found|\n"},
        {"start error", {false, -1, printer_error("cannot start lp: ", 12)},
         line + "cannot start lp: error 12|\n"},
        {"ends badly", {false, -1, {}, printer_number("lp exited with status ", 1801)},
         "finish\n" + line + "lp exited with status 1801|\n"},
        {"ends with the largest number", {false, -1, {}, printer_number("status ", 4294967295u)},
         "finish\n" + line + "status 4294967295|\n"},
        {"device error", {false, -1, {}, printer_error("EndDoc failed: ", 5)},
         "finish\n" + line + "EndDoc failed: error 5|\n"},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.setting, [] {
            put("one\r\f");
            put("two\r\f");
        });
        const std::string writes = c.setting.fd4_open
                                       ? "fd4 one\r\f\nfd4 two\r\f\n"
                                       : c.setting.start.reason != nullptr
                                             ? "no fd4\nstart\n"
                                             : "no fd4\nstart\ndevice one\r\f\ndevice two\r\f\n";
        EXPECT_EQ(o.log, writes + c.tail) << c.what;
        EXPECT_TRUE(o.failed) << c.what;
    }
}

TEST(PrinterChannel, OnlyANormalEndBecomesTwo) {
    using qdx::platform::exit_code_after_printing;
    EXPECT_EQ(exit_code_after_printing(0, false), 0);
    EXPECT_EQ(exit_code_after_printing(0, true), 2);
    EXPECT_EQ(exit_code_after_printing(1, true), 1);
    EXPECT_EQ(exit_code_after_printing(1, false), 1);
}

}  // namespace
