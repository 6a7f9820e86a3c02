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

}  // namespace

bool keep_waiting(Wait& wait, uint32_t elapsed_ms) {
    if (elapsed_ms >= wait_limit_ms()) return false;
    if (!wait.said && elapsed_ms >= notice_after_ms) {
        say(wait.what == Awaited::form_file
                ? "qdx: waiting for the form file, which another program has locked;"
                  " Ctrl-C stops the wait"
            : wait.what == Awaited::fd4_taking
                ? "qdx: waiting for fd 4 to take the form; Ctrl-C stops the wait"
                : "qdx: waiting for the print spooler to answer; Ctrl-C stops the wait");
        say(error_line_end);
        wait.said = true;
    }
    return true;
}

uint32_t limit_from(const char* seconds) {
    if (seconds == nullptr || *seconds == '\0') return default_limit_ms;
    uint32_t value = 0;
    for (const char* c = seconds; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return default_limit_ms;
        value = value * 10 + static_cast<uint32_t>(*c - '0');
        if (value > longest_limit_seconds) return default_limit_ms;
    }
    return value == 0 ? default_limit_ms : value * 1000;
}

}  // namespace qdx::hosted
