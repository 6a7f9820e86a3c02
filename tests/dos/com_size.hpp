// qdx.com's size in bytes, built from the shipped seller.hpp, by the major
// version of the clang that compiled it. A change to the program's code
// or texts moves it: write the new figure here, on purpose, in the same
// change. A figure that grew without one (a shorter form the translator
// lost, say) fails DosProgram.IsItsRecordedSize.
#pragma once

namespace recorded {

struct ComSize {
    int clang;
    long bytes;
};

inline constexpr ComSize com_sizes[] = {
    {14, 3532},
    {19, 3550},
};

}  // namespace recorded
