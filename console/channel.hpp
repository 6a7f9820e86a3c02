// Counted writes to the channels.
#pragma once

#include "console/platform.hpp"
#include "text/pool.hpp"

namespace qdx {

// One write of the whole text; the outcome is not examined.
inline void write_text(Channel channel, Text text) {
    platform::write(channel, text.data, text.length);
}

inline void write_crlf(Channel channel) { write_text(channel, text::crlf); }

}  // namespace qdx
