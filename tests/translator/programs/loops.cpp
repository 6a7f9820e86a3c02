// Loops over arrays and structs: sorting, searching, sums, a sieve.
#include "program.hpp"

// Fills an array with generated numbers, sorts it, derives the `Item` records from the sorted
// values and sums over them, then counts primes with a sieve. The later steps read `numbers`, so
// the sort must come first.
struct Item {
    uint8_t kind;
    int16_t count;
    uint32_t price;
};

volatile int16_t seed = 1234;
Item items[8];
int16_t numbers[24];
bool composite[100];

void program() {
    uint16_t x = static_cast<uint16_t>(seed);
    for (uint8_t i = 0; i < 24; ++i) {
        // Keeps the low 16 bits at each step; the seed 1234 gives 13267 first.
        x = static_cast<uint16_t>(x * 25173u + 13849u);
        numbers[i] = static_cast<int16_t>(x);
    }
    // Insertion sort.
    for (uint8_t i = 1; i < 24; ++i) {
        const int16_t v = numbers[i];
        uint8_t j = i;
        // `j > 0` is tested first, so `numbers[-1]` is not read.
        while (j > 0 && numbers[j - 1] > v) {
            numbers[j] = numbers[j - 1];
            --j;
        }
        numbers[j] = v;
    }
    for (int16_t n : numbers) print_number(n);
    put('\n');
    for (uint8_t i = 0; i < 8; ++i) {
        items[i].kind = static_cast<uint8_t>(i * 37);
        items[i].count = static_cast<int16_t>(numbers[i * 3] / 100);
        items[i].price = static_cast<uint32_t>(numbers[i]) * 1000u + i;
    }
    int32_t total = 0;
    for (const Item& it : items) total += static_cast<int32_t>(it.count) * static_cast<int32_t>(it.price % 1000u);
    print_number(total);
    // `j` can't wrap: the inner loop runs only for `i` below 50, so it reaches 148 at most.
    for (uint8_t i = 2; i < 100; ++i)
        if (!composite[i])
            for (uint8_t j = static_cast<uint8_t>(i * 2); j < 100; j = static_cast<uint8_t>(j + i)) composite[j] = true;
    uint8_t primes = 0;
    for (uint8_t i = 2; i < 100; ++i) primes += !composite[i];
    print_number(primes);
    put('\n');
}
