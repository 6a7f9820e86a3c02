// Counted writes to the channels.
#pragma once

#include "console/platform.hpp"
#include "text/pool.hpp"

namespace qdx {

// One write of the whole text; the outcome is not examined. Always inlined:
// a call of its own would take the text through memory where the 16-bit
// calling convention passes a structure, the write's own arguments go in
// registers.
[[gnu::always_inline]] inline void write_text(Channel channel, Text text) {
    platform::write(channel, text.data, text.length);
}

inline void write_crlf(Channel channel) { write_text(channel, text::crlf); }

}  // namespace qdx
