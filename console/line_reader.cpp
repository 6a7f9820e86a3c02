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
    bool cr_pending = false;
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
        if (byte == cr) {
            // A CR already pending was data after all.
            if (cr_pending && count < capacity) dest[count++] = cr;
            cr_pending = true;
            continue;
        }
        if (cr_pending) {
            if (byte == lf) {
                reader.next = static_cast<uint16_t>(at - reader.buffer);
                reader.left = static_cast<int16_t>(end - at);
                return {LineStatus::ok, count};
            }
            // The CR was data: it is stored first, the byte after it if
            // there is still room.
            if (count < capacity) dest[count++] = cr;
            cr_pending = false;
        }
        if (count < capacity) dest[count++] = byte;
    }
}

}  // namespace qdx
