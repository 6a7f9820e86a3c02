// A CUPS raw print queue whose device is a socket on this machine: whatever
// a job sends arrives here, byte for byte. The queue is added to a CUPS
// scheduler of the tests' own, never to the system's: a cupsd started from a
// configuration in a temporary folder, /tmp/qdx-cups-* (its own socket,
// spool, logs and PPDs), as this user (as root, cupsd's own unprivileged
// user). The scheduler is stopped and its folder removed however the test
// process ends, killed too; a folder that a run killed outright still left
// behind is removed by the next start, once no scheduler runs from it.
// CUPS_SERVER points at it for every program the test starts.
#pragma once

#include <string>

#include "cannot_run.hpp"

namespace raw_queue {

// Starts the tests' own scheduler if it is not running yet; whether it
// runs. CUPS_SERVER names it from then on.
bool spooler_running();

// The folder of the tests' own scheduler, started if it is not running
// yet; empty without one.
std::string spooler_folder();

// What the system's own scheduler shows (its queues, default printer and
// jobs), for a test to see that nothing of it changes.
std::string system_printing();

// In a test: without a scheduler, fails where every test must run, else
// skips.
#define QDX_NEED_SPOOLER()              \
    if (!raw_queue::spooler_running()) \
    QDX_CANNOT_RUN() << "the tests' own CUPS scheduler (cupsd) did not start"

class RawQueue {
public:
    explicit RawQueue(const std::string& stem);  // the queue is stem-PID
    ~RawQueue();
    RawQueue(const RawQueue&) = delete;
    RawQueue& operator=(const RawQueue&) = delete;

    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }

    // The first job's bytes; empty if none comes within a minute.
    std::string receive();

private:
    int listener_ = -1;
    bool ready_ = false;
    std::string name_;
};

}  // namespace raw_queue
