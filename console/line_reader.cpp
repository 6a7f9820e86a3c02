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
    uint16_t count = 0;
    bool cr_pending = false;
    for (;;) {
        if (reader.left == 0) {
            int16_t got = platform::read(reader.channel, reader.buffer,
                                         LineReader::buffer_size);
            if (got < 0) return {LineStatus::read_error, 0};
            if (got == 0) return {LineStatus::end_of_input, 0};
            reader.next = 0;
            reader.left = got;
        }
        char byte = reader.buffer[reader.next++];
        --reader.left;

        if (byte == cr) {
            // A CR already pending was data after all.
            if (cr_pending && count < capacity) dest[count++] = cr;
            cr_pending = true;
        } else if (byte == lf && cr_pending) {
            return {LineStatus::ok, count};
        } else {
            if (count < capacity) {
                if (cr_pending) dest[count++] = cr;
                if (count < capacity) dest[count++] = byte;
            }
            cr_pending = false;
        }
    }
}

}  // namespace qdx
