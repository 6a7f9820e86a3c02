// What the program must write, put together from its documented texts and
// column rules, independently of the program's own text pool.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "text/payee.inc"

namespace expected {

// Builds the exact bytes a run should put on the screen and the printer, so that tests can compare
// whole outputs. line() formats one row, summary() works out the prices and stacks such rows,
// screen() sets the summary between the questions, and form() wraps a finished summary in the
// printed page. Nothing here changes after initialization, so the functions may be called in any
// order. The worked example is also kept as literal text, which does not depend on the arithmetic
// in summary().
inline const std::string crlf = "\r\n";
inline const std::string start =
    "QDX 1.1 Order processing program\r\n\r\nOver 200 copies price is negotiable\r\n";
// The leading CR LF, which the other questions have too, ends the previous prompt's line in
// captured output, where no typed answer is echoed.
inline const std::string copies_question =
    "\r\nEnter number of copies you want to order (1-999) : ";
inline std::string diskettes_question(unsigned copies) {
    return "\r\nEnter number of diskettes (1-" + std::to_string(copies) + ") : ";
}
inline const std::string delivery_question = "\r\nDeliver to Canada or U.S.A? (Y/N) : ";
inline const std::string print_question = "\r\nPrint Order Form? (Y/N) : ";
inline const std::string failure = "Cannot read from standard input. Program aborted.\r\n";

inline std::string spaces(size_t n) { return std::string(n, ' '); }

template <typename... Args>
std::string line(const char* format, Args... args) {
    // snprintf cuts a row at 199 characters; CR LF is added afterwards, so even a cut row keeps
    // its line end. Callers indent by passing "" to a field such as %13s, which pads it to 13
    // spaces.
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer) + crlf;
}

// The summary by its column rules: "$" of every amount in column 46, a
// four-wide amount, unit prices in width 2, counts in width 3.
inline std::string summary(unsigned copies, unsigned diskettes, char delivery) {
    struct Row { unsigned count, price; };
    // Each count is how many copies that price covers, not a running limit: with the first copy,
    // the rows before the last cover 100 copies, and copy 101 onward costs $8. The last count
    // exceeds what 999 copies can leave.
    const Row schedule[] = {{4, 22}, {5, 18}, {10, 15}, {30, 12}, {50, 10}, {65535, 8}};
    std::string s = line("%13s1 copy   @ $28 ...............   $  28.00", "");
    unsigned total = 28;
    // The first copy is already charged, so copies must be at least 1, or the unsigned subtraction
    // wraps. For 6 copies 5 remain: 4 at $22 make 88, 1 at $18 makes 18, and the subtotal is 28 +
    // 88 + 18 = 134.
    unsigned remaining = copies - 1;
    for (const Row& row : schedule) {
        if (remaining == 0) break;
        unsigned count = remaining < row.count ? remaining : row.count;
        s += line("%11s%3u copies @ $%2u each ..........   $%4u.00", "", count, row.price,
                  count * row.price);
        total += count * row.price;
        remaining -= count;
    }
    // 11 spaces and 43 dashes end level with the amounts: 46 columns, "$", four digits and ".00"
    // make 54.
    const std::string rule = line("%11s%s", "", std::string(43, '-').c_str());
    s += rule;
    s += line("%34sSubtotal:   $%4u.00", "", total);
    // Compares with capital 'Y' alone: any other character, 'y' included, adds the $8. The
    // subtotal row is already written, so total may grow from here.
    if (delivery == 'Y') {
        s += line("%28sFirst diskette:   $FREE", "");
    } else {
        s += line("%28sFirst diskette:   $   8.00", "");
        total += 8;
    }
    // Additional diskettes cost $1 each, so one number serves as both count and amount.
    if (diskettes > 1) {
        s += line("%16s%3u additional diskette(s):   $%4u.00", "", diskettes - 1, diskettes - 1);
        total += diskettes - 1;
    }
    s += rule;
    // The largest order, 999 copies and 999 diskettes without free delivery, comes to 8408 + 8 +
    // 998 = 9414, which still fits the four-wide amount.
    s += line("%37sTotal:   $%4u.00 (taxes included)", "", total);
    return s;
}

// The screen up to and including the print question, for a dialog with
// no rejected answers.
inline std::string screen(unsigned copies, unsigned diskettes, char delivery) {
    std::string s = start + copies_question;
    // With one copy there is no choice of diskettes, so the question is left out.
    if (copies > 1) s += diskettes_question(copies);
    // At a terminal the echoed Enter ends the prompt's line and this CR LF shows as a blank one;
    // in captured output it ends the prompt's line itself.
    return s + delivery_question + crlf + summary(copies, diskettes, delivery) + print_question;
}

// The worked example typed at a terminal, a refused "0" first and "n" to
// the print question: each prompt with the answer typed after it, and the
// lines the terminal then shows, each echoed answer after its prompt.
struct Typed {
    std::string prompt, answer;
};
// Defined ahead of the two lists below because their initializers read it.
inline const std::string copies_prompt = "Enter number of copies you want to order (1-999) : ";
inline const std::vector<Typed> typed_worked_example = {
    {copies_prompt, "0"},
    {copies_prompt, "6"},
    {"Enter number of diskettes (1-6) : ", "2"},
    {"Deliver to Canada or U.S.A? (Y/N) : ", "y"},
    {"Print Order Form? (Y/N) : ", "n"},
};
inline const std::vector<std::string> typed_worked_example_screen = {
    "QDX 1.1 Order processing program",
    "",
    "Over 200 copies price is negotiable",
    "",
    copies_prompt + "0",
    "",
    copies_prompt + "6",
    "",
    "Enter number of diskettes (1-6) : 2",
    "",
    "Deliver to Canada or U.S.A? (Y/N) : y",
    "",
    "             1 copy   @ $28 ...............   $  28.00",
    "             4 copies @ $22 each ..........   $  88.00",
    "             1 copies @ $18 each ..........   $  18.00",
    "           -------------------------------------------",
    "                                  Subtotal:   $ 134.00",
    "                            First diskette:   $FREE",
    "                  1 additional diskette(s):   $   1.00",
    "           -------------------------------------------",
    "                                     Total:   $ 135.00 (taxes included)",
    "",
    "Print Order Form? (Y/N) : n",
};

// The printed order form around the given summary, line by line.
inline std::string form(const std::string& summary) {
    auto u = [](size_t n) { return std::string(n, '_'); };
    auto sp = spaces;
    // Carries its own CR LF, so a crlf added after it makes a blank line.
    const std::string full = " " + u(78) + crlf;
    const std::string phone = "(___)" + u(15);
    std::string f;
    f += sp(26) + "QDX REGISTRATION/ORDER FORM" + crlf;  // 1
    f += crlf + crlf + crlf;                             // 2-4
    f += " Name:" + sp(5) + u(68) + crlf + crlf;         // 5-6
    f += " Company:" + sp(2) + u(68) + crlf + crlf;      // 7-8
    f += " Address:" + sp(2) + u(68) + crlf;             // 9
    f += sp(11) + "Street" + sp(1) + crlf + crlf;        // 10-11
    f += sp(11) + u(68) + crlf;                          // 12
    f += sp(11) + "City/Town , Province/State/Country" + crlf + crlf;           // 13-14
    f += sp(11) + u(18) + sp(5) + u(45) + crlf;                                  // 15
    f += sp(11) + "Postal/ZIP Code" + sp(8) + "Department" + crlf + crlf;       // 16-17
    // The home number is 18 wide and phone is 20, which puts the three fields at columns 11, 34
    // and 59 and ends the line at 79.
    f += sp(11) + "(___)_____________" + sp(5) + phone + sp(5) + phone + crlf;  // 18
    f += sp(11) + "Telephone (home)" + sp(7) + "Telephone (business)" + sp(5) + "Fax number" +
         crlf + crlf + crlf;                                                     // 19-21
    f += " Media Required:" + sp(1) + u(10) + sp(7) + u(9) + crlf;              // 22
    f += sp(17) + "5.25\" disk" + sp(7) + "3.5\" disk" + crlf + crlf;           // 23-24
    f += " Special Requirements:" + sp(2) + u(55) + crlf + crlf;                // 25-26
    f += full + crlf + full + crlf + crlf;                                       // 27-31
    f += " Comments and/or Suggestions:" + sp(2) + u(48) + crlf + crlf;         // 32-33
    f += full + crlf + full + crlf + crlf;                                       // 34-38
    // The summary must end in CR LF; these two then make two blank lines. Its row count varies
    // with the order, so fixed line numbers stop at 38.
    f += summary + crlf + crlf;
    f += std::string(" Please attach Check or Money order payable to ") + QDX_PAYEE_NAME +
         " and mail to:" + crlf + crlf;
    for (const char* payee : {QDX_PAYEE_NAME, QDX_PAYEE_STREET, QDX_PAYEE_TOWN, QDX_PAYEE_POSTAL})
        f += sp(15) + payee + crlf;
    // Ends in CR FF with no LF, so splitting at CR LF leaves this as the last line.
    f += crlf + " Thank you for ordering QDX.\r\f";
    return f;
}

// Part of the worked example: 6 copies, 2 diskettes, delivery to Canada or
// the U.S.A., exactly as documented.
inline const std::string worked_example_summary =
    "             1 copy   @ $28 ...............   $  28.00\r\n"
    "             4 copies @ $22 each ..........   $  88.00\r\n"
    "             1 copies @ $18 each ..........   $  18.00\r\n"
    "           -------------------------------------------\r\n"
    "                                  Subtotal:   $ 134.00\r\n"
    "                            First diskette:   $FREE\r\n"
    "                  1 additional diskette(s):   $   1.00\r\n"
    "           -------------------------------------------\r\n"
    "                                     Total:   $ 135.00 (taxes included)\r\n";

}  // namespace expected
