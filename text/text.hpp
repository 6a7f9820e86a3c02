// A counted text: a pointer and a length. No terminator is ever written.
#pragma once

#include <stdint.h>

namespace qdx {

struct Text {
    const char* data;
    uint16_t length;
};

}  // namespace qdx
