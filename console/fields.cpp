#include "console/fields.hpp"

namespace qdx {

void split_fields(const char* text, uint16_t length, Field* fields, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) fields[i] = Field{0, 0};
    const char* const end = text + length;
    const char* at = text;
    for (uint16_t field = 1; field <= n; ++field) {
        while (at != end && *at == ' ') ++at;
        if (at == end) return;
        const char* const start = at;
        while (at != end && *at != ' ') ++at;
        const char* stop = at;
        if (field == n) {
            // The last field runs on to the last non-space of the text.
            stop = end;
            while (stop[-1] == ' ') --stop;
        }
        fields[field - 1] = Field{static_cast<uint16_t>(start - text),
                                  static_cast<uint16_t>(stop - start)};
        if (at == end) return;
        ++at;  // the separating space
    }
}

}  // namespace qdx
