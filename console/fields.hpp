// Cutting a line into space-separated words.
#pragma once

#include <stdint.h>

namespace qdx {

// A stretch of the answer buffer; length 0 means absent.
struct Field {
    uint16_t start;
    uint16_t length;
};

// Splits `text` into at most `n` fields. Only the space separates; the last
// field takes the rest of the line without its outer spaces. A field the
// text has no word for is absent.
void split_fields(const char* text, uint16_t length, Field* fields, uint16_t n);

}  // namespace qdx
