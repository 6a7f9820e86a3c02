// What the POSIX layer's files share.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include "platform/hosted/hosted.hpp"

namespace qdx::posix {

// What write_all does once the first write has not taken everything.
[[gnu::noinline]] hosted::WriteResult write_rest(int fd, const char* data, size_t count,
                                                 ssize_t done, size_t* written);

// Writes everything, over partial writes, interruptions and a descriptor
// that is not ready (O_NONBLOCK, which is left as it is: other programs
// share it). Gives `all_written`, or `failed` with the errno of the write
// that failed, or 0 for a write that took nothing, which would otherwise
// be tried for ever. `written` counts the bytes that went out. One write
// is all it takes, nearly always: that is all there is of it here.
inline hosted::WriteResult write_all(int fd, const char* data, size_t count,
                                     size_t* written = nullptr) {
    const ssize_t done = ::write(fd, data, count);
    if (done != static_cast<ssize_t>(count)) return write_rest(fd, data, count, done, written);
    if (written != nullptr) *written = count;
    return hosted::all_written;
}

// Moves a descriptor to 5 or above, close-on-exec, so that it can never
// be mistaken for a standard channel or for fd 4.
int move_high(int fd);

}  // namespace qdx::posix
