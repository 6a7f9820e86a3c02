// A CUPS raw print queue whose device is a socket on this machine: whatever
// a job sends arrives here, byte for byte. Needs a running CUPS scheduler
// and lpadmin rights.
#pragma once

#include <string>

namespace raw_queue {

// Whether a CUPS scheduler answers.
bool spooler_running();

// In a test: without a scheduler, fails where every test must run, else
// skips.
#ifdef QDX_REQUIRE_ALL
#define QDX_NEED_SPOOLER() \
    if (!raw_queue::spooler_running()) FAIL() << "no CUPS scheduler is running"
#else
#define QDX_NEED_SPOOLER() \
    if (!raw_queue::spooler_running()) GTEST_SKIP() << "no CUPS scheduler is running"
#endif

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
