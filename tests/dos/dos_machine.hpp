// Runs qdx.com on an emulated x86 in real mode, with the few DOS services
// it may use served by the test: INT 21h functions 3Fh (handle 0), 40h
// (handles 1, 2, 4), 4Ah and 4Ch. Anything else fails the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

// The processor the program runs on. The emulator is a 386; as an 8086
// (or a 286) every instruction executed must be one the 8086 has, with
// the result it gives there, or the run fails, and PUSHF shows FLAGS bits
// 12 to 15 as an 8086 (always set) or a 286 in real mode (always clear)
// shows them.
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

// DOS calls made to fail as DOS fails them: carry set and an error code in
// AX. Writes to handle 4 are counted from 0.
struct Faults {
    int printer_from = -1;      // this write to handle 4 and every later one fail
    int printer_only = -1;      // only this write to handle 4 fails
    uint16_t printer_error = 6; // invalid handle, as with handle 4 closed
    int read_fails = -1;        // this read of handle 0 fails, counted from 0
    // Handle 4 redirected to a file on a disk with room for this many bytes:
    // a write takes what still fits, with carry clear and AX the count
    // taken, as DOS answers on a full disk. Negative: room for all.
    long printer_room = -1;
};

// `read_size` 0 serves each read as many bytes as it asks for; otherwise at
// most that many.
Run run(const std::string& com_image, const std::string& input, unsigned read_size = 0,
        Cpu cpu = Cpu::i8086, const Faults& faults = {});

}  // namespace dos
