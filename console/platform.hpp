// The only ways the program reaches the world. Each platform layer
// (platform/posix, platform/dos) and the in-memory test platform provide
// these four operations; nothing else in the core is platform-specific.
#pragma once

#include <stdint.h>

namespace qdx {

// A DOS file handle number: 0 standard input, 1 standard output,
// 2 standard error, 4 the standard printer.
using Channel = uint16_t;

inline constexpr Channel channel_input = 0;
inline constexpr Channel channel_output = 1;
inline constexpr Channel channel_error = 2;
inline constexpr Channel channel_printer = 4;

namespace platform {

// Reads up to `count` bytes. Returns the number delivered, 0 at the end of
// input, or a negative value on a read error.
int16_t read(Channel channel, char* buffer, uint16_t count);

// Writes `count` bytes. Whether and how much was written is not reported.
void write(Channel channel, const char* data, uint16_t count);

// Ends the program with the given exit code.
[[noreturn]] void terminate(uint8_t exit_code);

// Shrinks the program's memory block to what it uses. Meaningful on DOS
// only; elsewhere it does nothing.
void shrink_memory();

}  // namespace platform
}  // namespace qdx
