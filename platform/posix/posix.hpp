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

// A wait in a blocking call on another program (a lock, lp's end): from
// its start to its stop, a timer breaks into the call every tenth of a
// second, which then fails with EINTR, and go_on says whether to call it
// again: it tells the buyer of the wait after a second, and is false at
// the limit. (Started and stopped by hand: a destructor would bring the
// C++ runtime's unwinder in.)
struct Waiting {
    hosted::Wait wait;
    struct sigaction before;
    sigset_t mask_before;
    timespec start;
};

void start_waiting(Waiting& waiting, hosted::Awaited what);
bool go_on(Waiting& waiting);
void stop_waiting(const Waiting& waiting);

// Moves a close-on-exec descriptor to 5 or above, where it is close-on-exec
// too, so that it can never be mistaken for a standard channel or for
// fd 4; one there already stays.
int move_high(int fd);

}  // namespace qdx::posix
