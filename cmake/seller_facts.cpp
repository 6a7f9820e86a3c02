// The seller's facts, from the compiler's own reading of seller.hpp, for
// the build: run when the build is configured, it prints them as CMake
// settings, or every setting that cannot work, each once at its line, and
// fails.
// Among them the program's first screen (the banner, the notice and the
// copies question) from its own text pool, which the web page shows before
// the program has run.
//   seller_facts NAME   NAME is how the message names the settings' file
#include <cstdio>

// The pool is read whatever the settings; what is wrong is said here.
#define QDX_SELLER_FACTS
#include "seller.hpp"
#include "text/pool.hpp"

namespace {

// A text as a CMake quoted argument.
void put_quoted(const char* name, qdx::Text text) {
    std::printf("set(%s \"", name);
    for (const char* c = text.data; c < text.data + text.length; ++c) {
        if (*c == '"' || *c == '\\' || *c == '$' || *c == ';') std::putchar('\\');
        std::putchar(*c);
    }
    std::printf("\")\n");
}

void put_quoted(const char* name, const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0') ++n;
    put_quoted(name, qdx::Text{text, n});
}

}  // namespace

int main(int argc, char** argv) {
    constexpr qdx::Findings problems = qdx::every_problem(qdx::seller);
    for (uint16_t i = 0; i < problems.count; ++i)
        std::fprintf(stderr, "%s:%u: %s\n", argc > 1 ? argv[1] : "seller.hpp",
                     unsigned{problems.at[i].line}, problems.at[i].says.c);
    if (problems.count > 0) return 1;
    const qdx::Settings& s = qdx::seller;
    put_quoted("QDX_PRODUCT", s.product);
    put_quoted("QDX_VERSION", s.version);
    put_quoted("QDX_CONTACT", s.contact);
    put_quoted("QDX_PAYEE_NAME", s.payee_name);
    put_quoted("QDX_PAYEE_STREET", s.payee_street);
    put_quoted("QDX_PAYEE_TOWN", s.payee_town);
    put_quoted("QDX_PAYEE_POSTAL", s.payee_postal);
    put_quoted("QDX_BUYER_CONTACT", s.buyer_contact);
    put_quoted("QDX_HOME_REGION", s.home_region);
    std::printf("set(QDX_FIRST_COPY_PRICE %u)\n", unsigned{s.first_copy_price});
    std::printf("set(QDX_NEGOTIABLE_OVER %u)\n", unsigned{s.negotiable_over});
    std::printf("set(QDX_MAX_COPIES %u)\n", unsigned{s.max_copies});
    std::printf("set(QDX_OUTSIDE_DELIVERY_CHARGE %u)\n", unsigned{s.outside_delivery_charge});
    std::printf("set(QDX_ADDITIONAL_DISKETTE_PRICE %u)\n", unsigned{s.additional_diskette_price});
    put_quoted("QDX_BANNER", qdx::text::banner);
    put_quoted("QDX_PRICE_NOTICE", qdx::text::price_notice);
    put_quoted("QDX_COPIES_PROMPT", qdx::text::copies_prompt);
    std::printf("set(QDX_SCHEDULE");
    for (size_t i = 0; i < qdx::rows_given(s); ++i)
        std::printf(" %u:%u", unsigned{s.schedule[i].from}, unsigned{s.schedule[i].price});
    std::printf(")\n");
    return 0;
}
