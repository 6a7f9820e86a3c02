// The native side of a test program: its output to stdout.
#include <cstdio>

#include "program.hpp"

void put(char c) { std::putchar(c); }

int main() {
    program();
    return 0;
}
