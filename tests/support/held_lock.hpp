// The whole of a file locked for writing by the test process, as another
// program on the machine may hold it while qdx runs: by default with a
// record lock, the process's; `open_file` takes a lock of the open file
// (F_OFD_SETLK) instead, and `flock` flock(2)'s lock only, as scripts and
// mail tools take it. Released by release() or at the end.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

class HeldLock {
public:
    enum class Kind { record, open_file, flock };

    explicit HeldLock(const std::string& path, Kind kind = Kind::record)
        : fd_(open(path.c_str(), O_RDWR)) {
        if (fd_ < 0) return;
        if (kind == Kind::flock) {
            held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
            return;
        }
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        held_ = fcntl(fd_, kind == Kind::open_file ? F_OFD_SETLK : F_SETLK, &whole) == 0;
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { release(); }
    bool held() const { return held_; }
    void release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool held_ = false;
};
