// The whole of a file locked for writing by the test process, as another
// program on the machine may hold it while qdx runs; `ofd` takes a lock of
// the open file instead of the process's. Released by release() or at the end.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

class HeldLock {
public:
    explicit HeldLock(const std::string& path, bool ofd = false)
        : fd_(open(path.c_str(), O_RDWR)) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && fcntl(fd_, ofd ? F_OFD_SETLK : F_SETLK, &whole) == 0;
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
