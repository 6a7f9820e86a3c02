#include "console/line_reader.hpp"

namespace qdx {

namespace {
constexpr char cr = '\r';
constexpr char lf = '\n';
}  // namespace

void reset(LineReader& reader, Channel channel) {
    reader.next = 0;
    reader.left = 0;
    reader.channel = channel;
}

LineResult read_line(LineReader& reader, char* dest, uint16_t capacity) {
    // The unread bytes are walked with local pointers: every store into
    // `dest` could otherwise alias the reader and force a reload.
    const char* at = reader.buffer + reader.next;
    const char* end = at + reader.left;
    uint16_t count = 0;
    // Every byte is stored while there is room for it and one more, a CR
    // too: when the LF comes, the last byte stored is either the line's CR
    // or the byte past the room, and is taken back either way.
    bool after_cr = false;  // the byte before this one was a CR
    for (;;) {
        if (at == end) {
            const int16_t got = platform::read(reader.channel, reader.buffer,
                                               LineReader::buffer_size);
            if (got <= 0) {
                reader.next = 0;
                reader.left = 0;
                return {got < 0 ? LineStatus::read_error : LineStatus::end_of_input, 0};
            }
            at = reader.buffer;
            end = at + got;
        }
        const char byte = *at++;
        if (byte == lf && after_cr) {
            reader.next = static_cast<uint16_t>(at - reader.buffer);
            reader.left = static_cast<int16_t>(end - at);
            return {LineStatus::ok, static_cast<uint16_t>(count - 1)};
        }
        after_cr = byte == cr;
        if (count <= capacity) dest[count++] = byte;
    }
}

}  // namespace qdx
