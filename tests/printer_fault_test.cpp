// The printer-fault line and exit code of the hosted layers.
#include <gtest/gtest.h>

#include <string>

#include "platform/printer_fault.hpp"

namespace {

// Kept outside the tests because collect is passed as a bare function, with no argument that could
// carry a string to fill.
std::string written;

// Appends by length, so the text needs no terminator and a line may arrive in several pieces.
void collect(const char* text, uint32_t length) { written.append(text, length); }

TEST(PrinterFault, OneLineWithTheReason) {
    struct { const char* reason; const char* detail; const char* end; std::string line; } cases[] = {
        {"lp: command not found", nullptr, "\n",
         "qdx: the order form was not printed: lp: command not found\n"},
        {"lp exited with status ", "1", "\n",
         "qdx: the order form was not printed: lp exited with status 1\n"},
        {"no default printer", nullptr, "\r\n",
         "qdx: the order form was not printed: no default printer\r\n"},
    };
    for (const auto& c : cases) {
        // Without this, the second case would be compared with two lines.
        written.clear();
        qdx::platform::report_printer_fault(collect, c.end, c.reason, c.detail);
        EXPECT_EQ(written, c.line);
    }
}

TEST(PrinterFault, OnlyANormalEndBecomesTwo) {
    using qdx::platform::exit_code_after_printing;
    EXPECT_EQ(exit_code_after_printing(0, false), 0);
    EXPECT_EQ(exit_code_after_printing(0, true), 2);
    // A run that had already failed with 1 keeps that code; a printer fault replaces only 0.
    EXPECT_EQ(exit_code_after_printing(1, true), 1);
    EXPECT_EQ(exit_code_after_printing(1, false), 1);
}

TEST(PrinterFault, NumbersInDecimal) {
    // Ten digits for 4294967295, the largest 32-bit value, and the terminator.
    char buffer[11];
    EXPECT_STREQ(qdx::platform::decimal_text(0, buffer), "0");
    EXPECT_STREQ(qdx::platform::decimal_text(9, buffer), "9");
    EXPECT_STREQ(qdx::platform::decimal_text(1801, buffer), "1801");
    EXPECT_STREQ(qdx::platform::decimal_text(4294967295u, buffer), "4294967295");
}

}  // namespace
