// The only ways the program reaches the world: five operations, which each
// platform layer provides (platform/posix, platform/windows, platform/dos,
// platform/web) and the in-memory test platform too. Nothing else in the
// core is platform-specific, and the core includes no layer's header.
//
// A new layer:
// - implements the five operations below in platform/<name>/, with what
//   they must give: a read's count, 0 at the end of input or a negative
//   value on an error; a write's result is the layer's own business; the
//   printer's close, after which nothing more is written to it; the end
//   with the exit code; the memory shrink, or nothing;
// - calls run_order_dialog() (order/entry.hpp) from its entry point, which
//   never returns;
// - on a hosted system, takes the five operations from platform/hosted,
//   which the hosted layers share, and provides only the few of its own
//   that platform/hosted/hosted.hpp lists (the raw read of standard input,
//   the write of a channel, the exit, its printer);
// - gets a branch in CMakeLists.txt (or a toolchain file under cmake/) that
//   builds it from the same core sources, with the project's warnings and
//   QDX_CORE_FLAGS;
// - joins the comparison tests: every case of tests/support/dialogs.hpp, and the
//   random dialogs, give the same standard output, standard error, form and
//   exit code as the Linux program.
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

// Closes the printer channel after the form's last write: what was written
// to it goes out whole, and a file on it is closed. A fault is the layer's
// to tell, at the end. Nothing is written to the channel after it.
void close_printer();

// Ends the program with the given exit code.
[[noreturn]] void terminate(uint8_t exit_code);

// Shrinks the program's memory block to what it uses. Meaningful on DOS
// only; elsewhere it does nothing.
void shrink_memory();

}  // namespace platform
}  // namespace qdx
