/*
 * Reads one line into a shared buffer and cuts it into first word and rest, ending the program if
 * input fails.
 */
#include "console/answer.hpp"

#include "console/channel.hpp"
#include "console/line_reader.hpp"

namespace qdx {

char answer_buffer[answer_capacity + 1];

namespace {
LineReader reader;
}  // namespace

void reset_answer_input() { reset(reader, channel_input); }

Answer read_answer() {
    LineResult line = read_line(reader, answer_buffer, answer_capacity);
    if (line.status != LineStatus::ok) {
        write_text(channel_error, text::input_failure);
        write_crlf(channel_error);
        platform::terminate(1);
    }
    Field fields[2];
    split_fields(answer_buffer, line.count, fields, 2);
    // The zero replaces the space after the word, or for a 125-byte word fills the spare last
    // byte.
    if (fields[0].length != 0)
        answer_buffer[fields[0].start + fields[0].length] = '\0';
    return Answer{fields[0], fields[1]};
}

}  // namespace qdx
