// A scripted in-memory platform for running the core in a test: input comes
// from a string in reads of chosen sizes, each channel's output is kept,
// and ending the program returns to the test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

struct Write {
    int channel;
    std::string bytes;
    const char* data;  // where the program wrote them from
};

struct Run {
    std::string out;  // channel 1
    std::string err;  // channel 2
    std::string prn;  // channel 4
    int exit_code = -1;
    std::vector<Write> writes;  // every write, in order
    std::vector<uint16_t> read_requests;
    // The writes made before the printer was closed, or -1 while it is open.
    long printer_closed_after = -1;
    int shrinks = 0;
    // What had been written and read when the memory was first shrunk.
    size_t writes_before_shrink = 0, reads_before_shrink = 0;
};

// What the reads deliver: `input` in pieces whose sizes cycle through
// `chunks` (each at most what was asked), then the end of input, or a read
// error when `fail_at_end` is set.
struct Input {
    std::string bytes;
    std::vector<size_t> chunks{128};
    bool fail_at_end = false;
};

// Runs the whole dialog against the input.
Run run_dialog(const Input& input);
Run run_dialog(std::string_view input);

// Sets up the input for tests that call core routines directly, and gives
// what they wrote so far. A call that ends the program must not be made
// outside run_dialog or run_ending.
void feed(const Input& input);
const Run& current();

// Calls `body`, which may end the program, and gives what happened.
Run run_ending(void (*body)());

}  // namespace fake
