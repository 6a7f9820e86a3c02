// What the POSIX layer's files share.
#pragma once

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>
#include <unistd.h>

#include "platform/hosted/hosted.hpp"
#include "platform/hosted/wait.hpp"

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

// While they run, from their start to their stop, a timer breaks into a
// blocking call that waits on another program (a lock, lp's end) every
// tenth of a second, which then fails with EINTR: the caller sees how long
// it has waited and says so or gives up (platform/hosted/wait.hpp).
// (Started and stopped by hand: a destructor would bring the C++
// runtime's unwinder in.)
struct Ticks {
    struct sigaction before;
    sigset_t mask_before;
};

void start_ticks(Ticks& ticks);
void stop_ticks(const Ticks& ticks);

// A clock for the waits, in milliseconds from any start.
uint32_t milliseconds();

// Moves a close-on-exec descriptor to 5 or above, where it is close-on-exec
// too, so that it can never be mistaken for a standard channel or for
// fd 4; one there already stays.
int move_high(int fd);

}  // namespace qdx::posix
