#include "console/fields.hpp"

namespace qdx {

void split_fields(const char* text, uint16_t length, Field* fields, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) fields[i] = Field{0, 0};
    uint16_t at = 0;
    for (uint16_t field = 0; field < n; ++field) {
        while (at < length && text[at] == ' ') ++at;
        if (at == length) return;
        uint16_t start = at;
        while (at < length && text[at] != ' ') ++at;
        uint16_t end = at;
        if (field + 1 == n) {
            // The last field runs on to the last non-space of the text.
            for (uint16_t i = at; i < length; ++i)
                if (text[i] != ' ') end = i + 1;
        }
        fields[field] = Field{start, static_cast<uint16_t>(end - start)};
        if (at == length) return;
        ++at;  // the separating space
    }
}

}  // namespace qdx
