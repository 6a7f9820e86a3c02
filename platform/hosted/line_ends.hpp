// Input from a pipe or a file made on a system whose lines end in LF alone.
// Each LF that has no CR before it is handed on as CR LF, so the line
// reader sees what it would see on DOS or at a Windows console; a CR LF
// pair split across two reads stays one pair. A last line that the input
// ends without a line end (as an editor may save it) is ended once, as if
// an LF followed, so that its answer counts. Used by every hosted layer.
#pragma once

#include <stdint.h>

namespace qdx::hosted {

struct LoneLfTranslation {
    char raw[128];
    char lines[256];  // the raw bytes translated: at most twice as many
    uint16_t next;
    uint16_t end;
    bool after_cr;    // the last raw byte was a CR, perhaps in an earlier read
    bool line_open;   // raw bytes came after the last LF
};

// Hands out up to `count` translated bytes, reading 128 raw bytes with the
// layer's read_input whenever the translated ones are used up. Returns what
// read_input returned when that was an error, or 0 at the end once an
// unfinished line has been ended.
int16_t read_translated(LoneLfTranslation& state, char* buffer, uint16_t count);

}  // namespace qdx::hosted
