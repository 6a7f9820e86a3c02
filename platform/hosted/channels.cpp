// The four platform operations, the same for every hosted layer.
#include "platform/hosted/hosted.hpp"
#include "platform/hosted/line_ends.hpp"

namespace qdx {

namespace {

hosted::LoneLfTranslation input;

}  // namespace

int16_t platform::read(Channel channel, char* buffer, uint16_t count) {
    if (channel != channel_input) return -1;
    return hosted::read_translated(input, buffer, count);
}

void platform::write(Channel channel, const char* data, uint16_t count) {
    if (channel == channel_printer)
        hosted::printer_write(data, count);
    else
        hosted::write_channel(channel, data, count);  // like a full disk: the dialog goes on
}

void platform::terminate(uint8_t exit_code) {
    hosted::exit_program(hosted::printer_finish(exit_code));
}

void platform::shrink_memory() {}

}  // namespace qdx
