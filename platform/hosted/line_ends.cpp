/*
 * Refills the state's line buffer from read_input only when it is used up, then copies out what
 * fits, so one refill may serve several calls.
 */
#include "platform/hosted/line_ends.hpp"

#include "platform/hosted/hosted.hpp"

namespace qdx::hosted {

int16_t read_translated(LoneLfTranslation& state, char* buffer, uint16_t count) {
    if (state.next == state.end) {
        int16_t got = read_input(state.raw, sizeof state.raw);
        if (got < 0) return got;
        if (got == 0) {
            if (!state.line_open) return 0;
            // The added LF takes the loop's usual path: input ending in "ab" gains CR LF, "ab" CR
            // only LF.
            state.raw[0] = '\n';
            got = 1;
        }
        char* to = state.lines;
        bool after_cr = state.after_cr;
        for (const char* from = state.raw; from != state.raw + got; ++from) {
            const char byte = *from;
            if (byte == '\n' && !after_cr) *to++ = '\r';
            *to++ = byte;
            after_cr = byte == '\r';
        }
        // Kept for the next refill, where an LF first in line must not gain a second CR.
        state.after_cr = after_cr;
        state.line_open = state.raw[got - 1] != '\n';
        state.next = 0;
        state.end = static_cast<uint16_t>(to - state.lines);
    }
    uint16_t n = static_cast<uint16_t>(state.end - state.next);
    if (n > count) n = count;
    const char* from = state.lines + state.next;
    for (uint16_t i = 0; i < n; ++i) buffer[i] = from[i];
    state.next = static_cast<uint16_t>(state.next + n);
    return static_cast<int16_t>(n);
}

}  // namespace qdx::hosted
