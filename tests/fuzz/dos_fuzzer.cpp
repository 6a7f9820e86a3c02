// Fuzzes qdx.com against the core built for this machine: each input runs
// through the DOS program on the emulated 8086 (every instruction one the
// 8086 has) and through the core on the in-memory platform, and both must
// write the same bytes to every channel and end with the same exit code,
// the DOS program within its 256 bytes of stack and touching nothing it
// must not. Neither side translates lone LFs: both get the bytes as DOS
// would deliver them.
//
// The first byte chooses how reads are served: its low bit, in the sizes
// asked for or in pieces; the rest, the size of the pieces.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../dos/dos_machine.hpp"
#include "../support/fake_platform.hpp"
#include "../support/files.hpp"

namespace {

std::string image;

void check(bool ok, const char* what, const std::string& detail = "") {
    if (!ok) {
        std::fprintf(stderr, "qdx.com and the core differ: %s %s\n", what, detail.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = files::read_file(QDX_COM_IMAGE);
    if (image.empty()) {
        std::fprintf(stderr, "no qdx.com at %s: build it first\n", QDX_COM_IMAGE);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t cut = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const unsigned piece = (cut & 1) == 0 ? 0u : 1u + (cut >> 1) % 64;

    const dos::Run d = dos::run(image, input, piece);
    const fake::Run c = fake::run_dialog(fake::Input{input, {piece == 0 ? 128u : piece}});
    check(d.fault.empty(), "fault:", d.fault);
    check(d.out == c.out, "standard output");
    check(d.err == c.err, "standard error");
    check(d.prn == c.prn, "printer");
    check(d.exit_code == c.exit_code, "exit code");
    check(d.stack_top - d.lowest_sp <= 256, "stack over 256 bytes");
    return 0;
}
