// Runs qdx.com in the emulator on one input file and prints what it cost:
// used by bench/run.
#include <cstdio>

#include "dos_machine.hpp"
#include "files.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dos_stats QDX.COM INPUT\n");
        return 2;
    }
    const std::string image = files::read_file(argv[1]);
    const dos::Run r = dos::run(image, files::read_file(argv[2]));
    size_t writes = 0;
    for (const auto& w : r.writes) writes += w;
    std::printf("size %zu\ninstructions %llu\nstack %u\nwrites %zu\nscreen_writes %u\nexit %d\n"
                "fault %s\n",
                image.size(), static_cast<unsigned long long>(r.instructions),
                r.stack_top - r.lowest_sp, writes, r.writes[1], r.exit_code,
                r.fault.empty() ? "none" : r.fault.c_str());
    return r.fault.empty() ? 0 : 1;
}
