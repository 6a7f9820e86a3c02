// spooler_holder end|abort|wait: a test process that starts the tests' own
// print spooler, writes the spooler's folder on a line of standard output,
// and then ends normally, aborts, or waits to be killed. Exit code 2: no
// spooler.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "raw_queue.hpp"

int main(int argc, char** argv) {
    const std::string how = argc > 1 ? argv[1] : "wait";
    const std::string folder = raw_queue::spooler_folder();
    if (folder.empty()) return 2;
    std::printf("%s\n", folder.c_str());
    std::fflush(stdout);
    if (how == "end") return 0;
    if (how == "abort") std::abort();
    for (;;) pause();
}
