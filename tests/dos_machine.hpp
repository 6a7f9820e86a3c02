// Runs qdx.com on an emulated x86 in real mode, with the few DOS services
// it may use served by the test: INT 21h functions 3Fh (handle 0), 40h
// (handles 1, 2, 4), 4Ah and 4Ch. Anything else fails the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

// The processor the program finds: a 386 (what the emulator is), or one
// that answers the FLAGS test as an 8086/8088/80186 does (FLAGS bits 12 to
// 15 always set) or as a 286 in real mode does (always clear).
enum class Cpu { i386, i8086, i286 };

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
    std::vector<uint8_t> functions;       // AH of every INT 21h call, in order
};

// `read_size` 0 serves each read as many bytes as it asks for; otherwise at
// most that many.
Run run(const std::string& com_image, const std::string& input, unsigned read_size = 0,
        Cpu cpu = Cpu::i386);

}  // namespace dos
