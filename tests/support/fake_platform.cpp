/*
 * Serves the program's platform calls from memory: reads hand out the scripted input, the other
 * calls are recorded, and the program's end becomes a jump back to the test. They all share one
 * script and one record, which feed resets, so a test feeds its input before it runs a body.
 */
#include "fake_platform.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>

#include "console/answer.hpp"
#include "console/platform.hpp"
#include "order/entry.hpp"

namespace fake {

namespace {

Input input_script;
size_t input_at = 0;
size_t chunk_index = 0;
Run run;
std::jmp_buf* ending = nullptr;

}  // namespace

void feed(const Input& input) {
    input_script = input;
    input_at = 0;
    chunk_index = 0;
    run = Run{};
    qdx::reset_answer_input();
}

const Run& current() { return run; }

// When terminate jumps back, setjmp returns 1, so `body` is not started again. The record is not
// cleared here: it goes on from the last feed.
Run run_ending(void (*body)()) {
    std::jmp_buf here;
    ending = &here;
    if (setjmp(here) == 0) body();
    ending = nullptr;
    return run;
}

Run run_dialog(const Input& input) {
    feed(input);
    return run_ending([] { qdx::run_order_dialog(); });
}

Run run_dialog(std::string_view input) { return run_dialog(Input{std::string(input)}); }

}  // namespace fake

namespace qdx::platform {

using namespace fake;

int16_t read(Channel channel, char* buffer, uint16_t count) {
    if (channel != channel_input) {
        std::fprintf(stderr, "read from channel %d\n", channel);
        std::abort();
    }
    // Noted before the end is checked, so reads that deliver nothing count too.
    run.read_requests.push_back(count);
    if (input_at == input_script.bytes.size()) return input_script.fail_at_end ? -1 : 0;
    const auto& chunks = input_script.chunks;
    // With 10 bytes, chunks {3, 128} and requests of 80, the reads give 3, then 7, then 0.
    size_t size = chunks[chunk_index++ % chunks.size()];
    size = std::min({size, size_t{count}, input_script.bytes.size() - input_at});
    std::copy_n(input_script.bytes.data() + input_at, size, buffer);
    input_at += size;
    return static_cast<int16_t>(size);
}

void write(Channel channel, const char* data, uint16_t count) {
    std::string bytes(data, count);
    run.writes.push_back({channel, bytes, data});
    switch (channel) {
    case channel_output: run.out += bytes; break;
    case channel_error: run.err += bytes; break;
    case channel_printer:
        if (run.printer_closed_after >= 0) {
            std::fprintf(stderr, "a write to the printer after its close\n");
            std::abort();
        }
        run.prn += bytes;
        break;
    default:
        std::fprintf(stderr, "write to channel %d\n", channel);
        std::abort();
    }
}

void close_printer() {
    if (run.printer_closed_after >= 0) {
        std::fprintf(stderr, "the printer was closed twice\n");
        std::abort();
    }
    // Counts writes to every channel; 0 means closed before any write, hence -1 for open.
    run.printer_closed_after = static_cast<long>(run.writes.size());
}

void terminate(uint8_t exit_code) {
    run.exit_code = exit_code;
    if (ending == nullptr) {
        std::fprintf(stderr, "the program ended outside run_ending\n");
        std::abort();
    }
    std::longjmp(*ending, 1);
}

void shrink_memory() {
    if (run.shrinks++ == 0) {
        run.writes_before_shrink = run.writes.size();
        run.reads_before_shrink = run.read_requests.size();
    }
}

}  // namespace qdx::platform
