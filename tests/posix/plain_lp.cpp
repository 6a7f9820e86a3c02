// A stand-in lp that needs nothing beside standard input, output and error:
// it copies the form it reads to the file QDX_LP_RECEIVED names and ends
// with 0. Unlike a shell script (whose shell wants descriptors of its own)
// and the system's lp (which a spooler must answer), it runs with only
// seven descriptors allowed.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main() {
    const char* path = getenv("QDX_LP_RECEIVED");
    if (path == nullptr) return 3;
    const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return 4;
    char buffer[4096];
    for (ssize_t n; (n = read(0, buffer, sizeof buffer)) > 0;)
        if (write(out, buffer, static_cast<size_t>(n)) != n) return 5;
    return close(out) == 0 ? 0 : 6;
}
