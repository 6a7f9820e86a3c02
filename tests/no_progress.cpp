// Loaded into the program under test with LD_PRELOAD: a write to one of the
// descriptors whose digits QDX_NO_PROGRESS lists ("14": fds 1 and 4), or to
// any pipe when it holds a "p", takes no bytes and returns 0, as a write to
// some file systems can. With a "t" in it, ftruncate fails as it can on a
// file that another program holds.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool takes_nothing(int fd) {
    const char* fds = getenv("QDX_NO_PROGRESS");
    if (fds == nullptr || fd < 0) return false;
    if (fd <= 9 && strchr(fds, '0' + fd) != nullptr) return true;
    struct stat s;
    return strchr(fds, 'p') != nullptr && fstat(fd, &s) == 0 && S_ISFIFO(s.st_mode);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t count) {
    if (takes_nothing(fd)) return 0;
    return syscall(SYS_write, fd, data, count);
}

extern "C" int ftruncate(int fd, off_t length) {
    const char* what = getenv("QDX_NO_PROGRESS");
    if (what != nullptr && strchr(what, 't') != nullptr) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}
