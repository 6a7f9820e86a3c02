// Pointers: walking arrays, structs copied and cleared whole, functions
// called through pointers, and strings built in place.
#include "program.hpp"

// Builds five points, copies one over the first through a local, and prints them all, then a
// cleared copy's tag, three calls through a table and a joined string, with pick volatile so that
// index, argument and branch stay run-time values.
struct Point {
    int16_t x, y;
    uint8_t tag[6];
};

volatile uint8_t pick = 3;
Point points[5];

int16_t twice(int16_t v) { return static_cast<int16_t>(v * 2); }
int16_t negate(int16_t v) { return static_cast<int16_t>(-v); }
int16_t square(int16_t v) { return static_cast<int16_t>(v * v); }
int16_t (*const operations[])(int16_t) = {twice, negate, square};

// The caller's buffer must hold both strings, the dash and the terminator: "qdx-order" takes 10 of
// the 20 bytes.
void name(char* out, const char* a, const char* b) {
    while (*a) *out++ = *a++;
    *out++ = '-';
    while (*b) *out++ = *b++;
    *out = 0;
}

void program() {
    for (uint8_t i = 0; i < 5; ++i) {
        Point p = {static_cast<int16_t>(i * 10 - 20), static_cast<int16_t>(100 - i), {}};
        for (uint8_t k = 0; k < sizeof p.tag; ++k) p.tag[k] = static_cast<uint8_t>('a' + i + k);
        points[i] = p;
    }
    Point copy = points[pick];
    points[0] = copy;
    Point cleared = copy;
    for (uint8_t k = 0; k < sizeof cleared.tag; ++k) cleared.tag[k] = 0;
    for (const Point* p = points; p != points + 5; ++p) {
        print_number(p->x);
        print_number(p->y);
        for (uint8_t k = 0; k < sizeof p->tag; ++k) put(static_cast<char>(p->tag[k]));
        put(' ');
    }
    print_number(cleared.tag[2]);
    // With pick at 3 the index runs 0, 1, 2, so the argument 10 gives 20, -10 and 100.
    for (uint8_t i = 0; i < 3; ++i) print_number(operations[(pick + i) % 3](static_cast<int16_t>(pick + 7)));
    char buffer[20];
    name(buffer, "qdx", pick > 2 ? "order" : "none");
    print(buffer);
    put('\n');
}
