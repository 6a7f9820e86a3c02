// Loaded into the program under test with LD_PRELOAD: a write to one of the
// descriptors whose digits QDX_NO_PROGRESS lists ("14": fds 1 and 4), or to
// any pipe or socket when it holds a "p", takes no bytes and returns 0, as a
// write to some file systems can. With a "t" in it, ftruncate fails as it
// can on a file that another program holds; with an "l", a record lock
// cannot be had, as on a file system that keeps no locks; with an "s",
// fstat of fd 4 fails, as on a network file system whose server has gone;
// with a "c", the close of fd 4 closes it and fails, as a network file
// system reports a write that failed; with an "n", the record lock and
// flock's lock of fd 4 keep each other out even in one process, as on a
// network file system that makes flock's locks record locks of the open
// file; with an "h", the first write to fd 4 takes half of what it is
// given and every later one waits until a signal breaks in, as a printer
// that runs out of paper; with a "d", a write to fd 4 takes 500 bytes at
// most, and none until 600 ms after the last that took some, waiting until
// a signal breaks in, as a slow printer; with a "g", a hang-up comes the
// moment a handler of it is set (SIGHUP then raised), as the terminal of a
// run started with nohup may go at any time; with a "w", a look at a
// child's end (waitpid with WNOHANG) never sees it ended, as when lp ends
// just after each look.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

bool takes_nothing(int fd) {
    const char* fds = getenv("QDX_NO_PROGRESS");
    if (fds == nullptr || fd < 0) return false;
    if (fd <= 9 && strchr(fds, '0' + fd) != nullptr) return true;
    struct stat s;
    return strchr(fds, 'p') != nullptr && syscall(SYS_fstat, fd, &s) == 0 &&
           (S_ISFIFO(s.st_mode) || S_ISSOCK(s.st_mode));
}

bool faked(char what) {
    const char* fault = getenv("QDX_NO_PROGRESS");
    return fault != nullptr && strchr(fault, what) != nullptr;
}

// With "n": which of the two kinds this process holds on fd 4.
bool record_held = false;
bool flock_held = false;

int fcntl_or_no_lock(int fd, int command, unsigned long argument) {
    const bool locking = command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK ||
                         command == F_OFD_SETLKW;
    if (locking && faked('l')) {
        errno = ENOLCK;
        return -1;
    }
    const bool taking = locking && fd == 4 &&
                        reinterpret_cast<const struct flock*>(argument)->l_type != F_UNLCK;
    if (taking && faked('n') && flock_held) {
        errno = EAGAIN;
        return -1;
    }
    const int result = static_cast<int>(syscall(SYS_fcntl, fd, command, argument));
    if (locking && fd == 4 && result == 0) record_held = taking;
    return result;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t count) {
    if (takes_nothing(fd)) return 0;
    if (fd == 4 && faked('d')) {
        static timespec last{};
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - last.tv_sec) * 1000 + (now.tv_nsec - last.tv_nsec) / 1000000 < 600) {
            pause();  // until a signal breaks in
            errno = EINTR;
            return -1;
        }
        last = now;
        return syscall(SYS_write, fd, data, count < 500 ? count : 500);
    }
    static bool half_taken = false;
    if (fd == 4 && faked('h')) {
        if (!half_taken) {
            half_taken = true;
            return syscall(SYS_write, fd, data, count / 2);
        }
        pause();
        errno = EINTR;
        return -1;
    }
    return syscall(SYS_write, fd, data, count);
}

extern "C" int ftruncate(int fd, off_t length) {
    if (faked('t')) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}

// Every command passes at most one argument, an int or a pointer.
extern "C" int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    const unsigned long argument = va_arg(arguments, unsigned long);
    va_end(arguments);
    return fcntl_or_no_lock(fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    const unsigned long argument = va_arg(arguments, unsigned long);
    va_end(arguments);
    return fcntl_or_no_lock(fd, command, argument);
}

extern "C" int flock(int fd, int operation) {
    if (fd == 4 && faked('n') && record_held && (operation & LOCK_EX) != 0) {
        if ((operation & LOCK_NB) == 0) pause();  // until a signal breaks in
        errno = (operation & LOCK_NB) != 0 ? EWOULDBLOCK : EINTR;
        return -1;
    }
    const int result = static_cast<int>(syscall(SYS_flock, fd, operation));
    if (fd == 4 && result == 0) flock_held = (operation & LOCK_EX) != 0;
    return result;
}

extern "C" int fstat(int fd, struct stat* s) {
    if (fd == 4 && faked('s')) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fstat, fd, s));
}

extern "C" int fstat64(int fd, struct stat64* s) {
    if (fd == 4 && faked('s')) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fstat, fd, s));
}

extern "C" int close(int fd) {
    const int closed = static_cast<int>(syscall(SYS_close, fd));
    if (fd == 4 && closed == 0 && faked('c')) {
        errno = EIO;
        return -1;
    }
    return closed;
}

extern "C" int sigaction(int sig, const struct sigaction* act, struct sigaction* before) {
    using Real = int (*)(int, const struct sigaction*, struct sigaction*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sigaction"));
    const int result = real(sig, act, before);
    if (result == 0 && sig == SIGHUP && act != nullptr && act->sa_handler != SIG_IGN &&
        act->sa_handler != SIG_DFL && faked('g'))
        raise(SIGHUP);
    return result;
}

extern "C" pid_t waitpid(pid_t pid, int* status, int options) {
    if ((options & WNOHANG) != 0 && faked('w')) return 0;
    return static_cast<pid_t>(syscall(SYS_wait4, pid, status, options, nullptr));
}
