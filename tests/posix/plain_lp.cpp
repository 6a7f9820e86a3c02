// A stand-in lp that needs nothing beside standard input, output and error:
// it copies the form it reads to the file QDX_LP_RECEIVED names and ends
// with 0. Unlike a shell script (whose shell wants descriptors of its own)
// and the system's lp (which a spooler must answer), it runs with only
// seven descriptors allowed. With QDX_LP_BLOCKED, it first writes to that
// file which of the signals that end a run it was started with blocked.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main() {
    if (const char* blocked_path = getenv("QDX_LP_BLOCKED")) {
        sigset_t blocked;
        sigprocmask(SIG_BLOCK, nullptr, &blocked);
        const int file = open(blocked_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const struct {
            int sig;
            const char* name;
        } names[] = {{SIGTERM, "TERM "}, {SIGHUP, "HUP "}, {SIGINT, "INT "}, {SIGQUIT, "QUIT "}};
        for (const auto& n : names)
            if (sigismember(&blocked, n.sig) == 1 && write(file, n.name, strlen(n.name)) < 0)
                return 7;
        if (write(file, "\n", 1) != 1 || close(file) != 0) return 7;
    }
    const char* path = getenv("QDX_LP_RECEIVED");
    if (path == nullptr) return 3;
    const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return 4;
    char buffer[4096];
    for (ssize_t n; (n = read(0, buffer, sizeof buffer)) > 0;)
        if (write(out, buffer, static_cast<size_t>(n)) != n) return 5;
    return close(out) == 0 ? 0 : 6;
}
