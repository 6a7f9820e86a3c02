// Runs qdx.com on an emulated x86 in real mode, with the few DOS services
// it may use served by the test: INT 21h functions 3Fh (handle 0), 40h
// (handles 1, 2, 4), 4Ah and 4Ch. Anything else fails the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct Run {
    std::string out, err, prn;
    int exit_code = -1;
    std::string fault;  // empty unless the program did something it must not
    bool resized = false;
    uint16_t resize_segment = 0;
    uint16_t resize_paragraphs = 0;  // BX of function 4Ah
    uint32_t stack_top = 0;          // SP once the program has set its stack
    uint32_t lowest_sp = 0;
    uint64_t instructions = 0;
    std::vector<uint16_t> read_requests;  // CX of every read
    unsigned writes[5] = {};              // write calls by handle
};

// `read_size` 0 serves each read as many bytes as it asks for; otherwise at
// most that many.
Run run(const std::string& com_image, const std::string& input, unsigned read_size = 0);

}  // namespace dos
