#include "console/fields.hpp"

namespace qdx {

void split_fields(const char* text, uint16_t length, Field* fields, uint16_t n) {
    uint16_t at = 0;
    for (uint16_t i = 0; i < n; ++i) {
        while (at != length && text[at] == ' ') ++at;
        uint16_t stop = at;
        if (i + 1 == n) {
            // The last field runs on to the last non-space of the text.
            stop = length;
            while (stop != at && text[stop - 1] == ' ') --stop;
        } else {
            while (stop != length && text[stop] != ' ') ++stop;
        }
        // Past the end of the text, a field is absent: its length is 0.
        fields[i] = Field{at, static_cast<uint16_t>(stop - at)};
        at = stop;
    }
}

}  // namespace qdx
