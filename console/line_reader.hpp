// Buffered reading of CR LF lines.
#pragma once

#include <stdint.h>

#include "console/platform.hpp"

namespace qdx {

struct LineReader {
    static constexpr uint16_t buffer_size = 128;
    char buffer[buffer_size];
    uint16_t next;  // position of the next unread byte
    int16_t left;   // unread bytes; 0 makes the next byte wanted refill
    Channel channel;
};

enum class LineStatus : uint8_t { ok, read_error, end_of_input };

struct LineResult {
    LineStatus status;
    uint16_t count;  // bytes stored, for LineStatus::ok
};

// Forgets any buffered input, so the next byte wanted refills.
void reset(LineReader& reader, Channel channel);

// Reads one line ended by CR LF into `dest`, keeping at most `capacity`
// bytes of it; the rest of an overlong line is read and dropped. A lone CR
// or a lone LF is an ordinary byte. `dest` has room for `capacity` + 1
// bytes: the one after what is kept may be written too.
LineResult read_line(LineReader& reader, char* dest, uint16_t capacity);

}  // namespace qdx
