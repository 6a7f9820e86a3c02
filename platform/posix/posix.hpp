// What the POSIX layer's files share.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

namespace qdx::posix {

// What a write that takes no bytes at all gives: no errno stands for it.
inline constexpr uint32_t no_progress = 0x10000;

// What write_all does once the first write has not taken everything.
[[gnu::noinline]] uint32_t write_rest(int fd, const char* data, size_t count, ssize_t done,
                                     size_t* written);

// Writes everything, over partial writes, interruptions and a descriptor
// that is not ready (O_NONBLOCK, which is left as it is: other programs
// share it). Returns 0, the errno of the write that failed, or
// `no_progress` for a write that took nothing, which would otherwise be
// tried for ever. `written` counts the bytes that went out. One write is
// all it takes, nearly always: that is all there is of it here.
inline uint32_t write_all(int fd, const char* data, size_t count, size_t* written = nullptr) {
    const ssize_t done = ::write(fd, data, count);
    if (done != static_cast<ssize_t>(count)) return write_rest(fd, data, count, done, written);
    if (written != nullptr) *written = count;
    return 0;
}

// Moves a descriptor to 5 or above, close-on-exec, so that it can never
// be mistaken for a standard channel or for fd 4.
int move_high(int fd);

}  // namespace qdx::posix
