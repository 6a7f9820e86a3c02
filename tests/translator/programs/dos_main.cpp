// The DOS side of a test program: its output to handle 1 in blocks, then
// an exit with code 0, by way of the start-up's dos_call.
#include "program.hpp"

namespace {

struct DosRegisters {
    uint16_t ax, bx, cx, dx;
};

char buffer[64];
uint16_t used;

}  // namespace

extern "C" bool dos_call(DosRegisters* registers);

namespace {

void flush() {
    DosRegisters r{0x4000, 1, used, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer))};
    dos_call(&r);
    used = 0;
}

}  // namespace

void put(char c) {
    buffer[used++] = c;
    if (used == sizeof buffer) flush();
}

extern "C" void run_order_dialog() {
    program();
    flush();
    DosRegisters r{0x4C00, 0, 0, 0};
    dos_call(&r);
}
