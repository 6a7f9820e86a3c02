#include "platform/hosted/wait.hpp"

#include "platform/hosted/hosted.hpp"

namespace qdx::hosted {

namespace {

constexpr uint32_t notice_after_ms = 1000;
constexpr uint32_t default_limit_ms = 60 * 1000;
constexpr uint32_t longest_limit_seconds = 3600;

void say(const char* text) {
    uint32_t n = 0;
    while (text[n] != '\0') ++n;
    write_channel(channel_error, text, n);
}

// A QDX_WAIT_SECONDS that is not a number of seconds from 1 to 3600, as
// limit_from saw it: said once, when the run's first wait begins, so that
// a mistyped limit is not silently a minute.
struct BadSetting {
    bool seen;
    bool told;
    char value[36];  // as much of it as is shown, zero-terminated
};

BadSetting bad_setting;

constexpr uint8_t value_shown = 32;

void keep_bad_setting(const char* seconds) {
    uint8_t n = 0;
    for (; seconds[n] != '\0' && n < value_shown; ++n)
        // Only what a line can show: a control byte or a byte of another
        // alphabet is a question mark.
        bad_setting.value[n] = seconds[n] >= ' ' && seconds[n] <= '~' ? seconds[n] : '?';
    if (seconds[n] != '\0')
        for (uint8_t dot = 0; dot < 3; ++dot) bad_setting.value[n++] = '.';
    bad_setting.value[n] = '\0';
    bad_setting.seen = true;
}

void tell_bad_setting() {
    bad_setting.told = true;
    say("qdx: QDX_WAIT_SECONDS=\"");
    say(bad_setting.value);
    say("\" is not a whole number of seconds from 1 to 3600; waiting 60 seconds at most");
    say(error_line_end);
}

}  // namespace

// The first line a wait says starts a line of its own; the limit's
// setting, when it is wrong, is said when a wait begins. A limit within a
// second still gives the notice, at the limit.
bool keep_waiting(Wait& wait, uint32_t elapsed_ms) {
    const uint32_t limit_ms = wait_limit_ms();
    if (!bad_setting.told && bad_setting.seen) {
        start_error_line();
        tell_bad_setting();
    }
    if (!wait.said && (elapsed_ms >= notice_after_ms || elapsed_ms >= limit_ms)) {
        start_error_line();
        say(wait.what == Awaited::form_file
                ? "qdx: waiting for the form file, which another program has locked;"
                  " Ctrl-C stops the wait"
            : wait.what == Awaited::fd4_taking
                ? "qdx: waiting for fd 4 to take the form; Ctrl-C stops the wait"
                : "qdx: waiting for the print spooler to answer; Ctrl-C stops the wait");
        say(error_line_end);
        wait.said = true;
    }
    return elapsed_ms < limit_ms;
}

uint32_t limit_from(const char* seconds) {
    if (seconds == nullptr) return default_limit_ms;
    uint32_t value = 0;
    for (const char* c = seconds; *c != '\0' && value <= longest_limit_seconds; ++c) {
        if (*c < '0' || *c > '9') {
            value = 0;
            break;
        }
        value = value * 10 + static_cast<uint32_t>(*c - '0');
    }
    if (value >= 1 && value <= longest_limit_seconds) return value * 1000;
    keep_bad_setting(seconds);
    return default_limit_ms;
}

}  // namespace qdx::hosted
