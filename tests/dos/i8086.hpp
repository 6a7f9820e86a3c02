// What an 8086 can run: used by the emulator harness on every instruction
// it executes in its 8086 mode, and on the whole code of qdx.com at rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace i8086 {

// Empty when the instruction at `code` (`size` bytes, as decoded) is one
// the 8086 documents and runs as later processors do; otherwise what it
// is. Prefixes 66h, 67h, 64h and 65h, 0Fh opcodes, 60h to 6Fh, C0h, C1h,
// C8h, C9h, the coprocessor escapes and the undocumented forms are not.
std::string not_8086(const uint8_t* code, size_t size);

// For an instruction about to run: empty unless its result on an 8086
// would differ from a 386's, given CL (`push sp`, a shift or rotate by CL
// of 32 or more, which a 386 masks to 5 bits).
std::string differs_on_8086(const uint8_t* code, size_t size, uint8_t cl);

}  // namespace i8086
