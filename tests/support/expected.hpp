// What the program must write, put together from its documented texts,
// column rules and the seller's settings, independently of the program's
// own text pool and pricing.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "seller.hpp"

namespace expected {

// The tests' own reading of the seller's settings (seller.hpp), the values
// only: nothing of the program's code that prices an order or lays out its
// texts is used here.
inline const qdx::Settings& seller = qdx::seller;

// Whether the settings are the ones the program ships with; the worked
// examples' literal bytes hold only for them.
inline bool default_seller() {
    const qdx::Settings& s = seller;
    const unsigned rows[][2] = {{2, 22}, {6, 18}, {11, 15}, {21, 12}, {51, 10}, {101, 8}};
    for (size_t i = 0; i < qdx::schedule_capacity; ++i) {
        const unsigned from = i < 6 ? rows[i][0] : 0, price = i < 6 ? rows[i][1] : 0;
        if (s.schedule[i].from != from || s.schedule[i].price != price) return false;
    }
    return std::string(s.product) == "QDX" && std::string(s.version) == "1.1" &&
           std::string(s.contact) == "QDX order program authors <qdx@example.org>" &&
           std::string(s.payee_name) == "Maplewick Softworks" &&
           std::string(s.payee_street) == "Box 1100, 404 Imaginary Lane" &&
           std::string(s.payee_town) == "Nowhereville, Ontario" &&
           std::string(s.payee_postal) == "Z9Z 9Z9  CANADA" && std::string(s.buyer_contact).empty() &&
           std::string(s.home_region) == "Canada or U.S.A" && s.first_copy_price == 28 &&
           s.negotiable_over == 200 && s.max_copies == 999 && s.outside_delivery_charge == 8 &&
           s.additional_diskette_price == 1;
}

// The largest order's count, and the first count refused, as answers.
inline const unsigned most = seller.max_copies;
inline const std::string most_text = std::to_string(most);
inline const std::string too_many_text = std::to_string(most + 1);
// `n` copies, or the most an order takes where that is fewer.
inline unsigned at_most(unsigned n) { return most < n ? most : n; }

inline const std::string product = seller.product.text;
inline const std::string crlf = "\r\n";
inline const std::string banner = product + " " + seller.version.text + " Order processing program";
inline const std::string notice =
    "Over " + std::to_string(seller.negotiable_over) + " copies price is negotiable";
inline const std::string start = banner + "\r\n\r\n" + notice + "\r\n";
inline const std::string copies_prompt =
    "Enter number of copies you want to order (1-" + most_text + ") : ";
inline const std::string copies_question = crlf + copies_prompt;
inline std::string diskettes_question(unsigned copies) {
    return "\r\nEnter number of diskettes (1-" + std::to_string(copies) + ") : ";
}
inline const std::string home_region = seller.home_region.text;
inline const std::string delivery_prompt = "Deliver to " + home_region + "? (Y/N) : ";
inline const std::string delivery_question = "\r\n" + delivery_prompt;
inline const std::string print_question = "\r\nPrint Order Form? (Y/N) : ";
inline const std::string failure = "Cannot read from standard input. Program aborted.\r\n";
// What a run says, on standard error, as it begins to wait for a form file
// another program has locked (each layer ends the line its own way).
inline const std::string lock_wait_notice =
    "qdx: waiting for the form file, which another program has locked; Ctrl-C stops the wait";
// The form's last bytes.
inline const std::string page_end = product + ".\r\f";

inline std::string spaces(size_t n) { return std::string(n, ' '); }

template <typename... Args>
std::string line(const char* format, Args... args) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer) + crlf;
}

// The rows of the seller's price list: from which copy, at what price.
struct Row {
    unsigned from;
    unsigned price;
};
inline std::vector<Row> price_list() {
    std::vector<Row> rows;
    for (const qdx::PriceRow& row : seller.schedule)
        if (row.from != 0) rows.push_back(Row{row.from, row.price});
    return rows;
}

// What copy `k` (2 or later) costs: the price of the last row from it or
// an earlier copy.
inline unsigned price_of_copy(unsigned k) {
    unsigned price = 0;
    for (const Row& row : price_list())
        if (row.from <= k) price = row.price;
    return price;
}

// The largest order's total: every copy, a diskette each, delivered
// outside Canada and the U.S.A.
inline unsigned largest_total() {
    unsigned total = seller.first_copy_price;
    for (unsigned k = 2; k <= most; ++k) total += price_of_copy(k);
    return total + seller.outside_delivery_charge + (most - 1) * seller.additional_diskette_price;
}

// The amounts' width: the digits of the largest total, four at least.
inline int amount_width() {
    const int digits = static_cast<int>(std::to_string(largest_total()).size());
    return digits > 4 ? digits : 4;
}

// The summary by its column rules: "$" of every amount in column 46, then
// the amount right-aligned in amount_width() columns (four for the
// shipped settings), unit prices in width 2, counts in width 3; each row of
// the price list the order's copies reach on a line of its own.
inline std::string summary(unsigned copies, unsigned diskettes, char delivery) {
    const int w = amount_width();
    const unsigned first = seller.first_copy_price;
    std::string s = line("%13s1 copy   @ $%2u ...............   $%*u.00", "", first, w, first);
    unsigned total = first;
    const std::vector<Row> rows = price_list();
    for (size_t i = 0; i < rows.size() && rows[i].from <= copies; ++i) {
        const unsigned last = i + 1 < rows.size() && rows[i + 1].from - 1 < copies
                                  ? rows[i + 1].from - 1
                                  : copies;
        const unsigned count = last - rows[i].from + 1;
        s += line("%11s%3u copies @ $%2u each ..........   $%*u.00", "", count, rows[i].price, w,
                  count * rows[i].price);
        total += count * rows[i].price;
    }
    const std::string rule = line("%11s%s", "", std::string(39 + static_cast<size_t>(w), '-').c_str());
    s += rule;
    s += line("%34sSubtotal:   $%*u.00", "", w, total);
    if (delivery == 'Y') {
        s += line("%28sFirst diskette:   $%*s", "", w, "FREE");
    } else {
        s += line("%28sFirst diskette:   $%*u.00", "", w, unsigned{seller.outside_delivery_charge});
        total += seller.outside_delivery_charge;
    }
    if (diskettes > 1) {
        const unsigned extra = diskettes - 1;
        s += line("%16s%3u additional diskette(s):   $%*u.00", "", extra, w,
                  extra * seller.additional_diskette_price);
        total += extra * seller.additional_diskette_price;
    }
    s += rule;
    s += line("%37sTotal:   $%*u.00 (taxes included)", "", w, total);
    return s;
}

// The lines of a text, without their CR LF.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// The screen up to and including the print question, for a dialog with
// no rejected answers.
inline std::string screen(unsigned copies, unsigned diskettes, char delivery) {
    std::string s = start + copies_question;
    if (copies > 1) s += diskettes_question(copies);
    return s + delivery_question + crlf + summary(copies, diskettes, delivery) + print_question;
}

// The worked example's order: 6 copies on 2 diskettes, delivered to the
// home region; where the seller's largest order is smaller, as many copies
// as it takes, on 2 diskettes (1 for a single copy, which is not asked the
// diskettes question). The dialogs that type an order type this one.
inline const unsigned example_copies = at_most(6);
inline const unsigned example_diskettes = example_copies < 2 ? example_copies : 2;
inline const std::string example_copies_text = std::to_string(example_copies);
inline const std::string example_diskettes_text = std::to_string(example_diskettes);
// Whether an order of the example's copies is asked for its diskettes.
inline const bool example_asks_diskettes = example_copies > 1;
// The question after the copies, for an order of `copies`: the diskettes
// question, or for one copy the delivery question.
inline std::string question_after_copies(unsigned copies) {
    return copies > 1 ? diskettes_question(copies) : delivery_question;
}
// The diskettes prompt of the example's order (the delivery prompt where
// one copy is not asked for its diskettes).
inline const std::string example_diskettes_prompt =
    example_asks_diskettes
        ? "Enter number of diskettes (1-" + example_copies_text + ") : "
        : delivery_prompt;
// The example's answers up to the delivery question, each followed by `end`:
// the copies, and the diskettes where they are asked.
inline std::string example_order(const std::string& end) {
    return example_copies_text + end + (example_asks_diskettes ? example_diskettes_text + end : "");
}
// The screen up to the delivery question, once the example's copies (and
// its diskettes, where asked) are answered.
inline std::string example_up_to_delivery() {
    return start + copies_question + question_after_copies(example_copies) +
           (example_asks_diskettes ? delivery_question : "");
}
// The example's screen up to the print question, and its form.
inline std::string example_screen(char delivery = 'Y') {
    return screen(example_copies, example_diskettes, delivery);
}
inline std::string example_summary(char delivery = 'Y') {
    return summary(example_copies, example_diskettes, delivery);
}

// The worked example typed at a terminal, a refused "0" first and "n" to
// the print question: each prompt with the answer typed after it, and the
// lines the terminal then shows, each echoed answer after its prompt.
struct Typed {
    std::string prompt, answer;
};
inline std::vector<Typed> typed_example() {
    std::vector<Typed> typed = {{copies_prompt, "0"}, {copies_prompt, example_copies_text}};
    if (example_asks_diskettes) typed.push_back({example_diskettes_prompt, example_diskettes_text});
    typed.push_back({delivery_prompt, "y"});
    typed.push_back({"Print Order Form? (Y/N) : ", "n"});
    return typed;
}
inline const std::vector<Typed> typed_worked_example = typed_example();
inline std::vector<std::string> typed_screen() {
    std::vector<std::string> screen = {banner, "", notice, ""};
    for (const Typed& t : typed_worked_example) {
        screen.push_back(t.prompt + t.answer);
        if (&t == &typed_worked_example.back()) break;
        screen.push_back("");
        if (t.prompt == delivery_prompt) {
            for (const std::string& l : lines_of(example_summary('Y'))) screen.push_back(l);
            screen.push_back("");
        }
    }
    return screen;
}
inline const std::vector<std::string> typed_worked_example_screen = typed_screen();

// Whether the payee's name stands on the payment line: its 79 columns
// hold the words before it, the name and " and mail to:".
inline bool payee_on_payment_line() {
    return std::string(" Please attach Check or Money order payable to ").size() +
               std::string(seller.payee_name.text).size() + std::string(" and mail to:").size() <=
           79;
}
inline bool buyer_contact_shown() { return *seller.buyer_contact.text != '\0'; }
// The form's lines after the summary: 10, a line more for the payee's name
// on a line of its own and one for the buyer's contact line.
inline size_t lines_below_summary() {
    return 10u + (payee_on_payment_line() ? 0u : 1u) + (buyer_contact_shown() ? 1u : 0u);
}

// The printed order form around the given summary, line by line.
inline std::string form(const std::string& summary) {
    auto u = [](size_t n) { return std::string(n, '_'); };
    auto sp = spaces;
    const std::string full = " " + u(78) + crlf;
    const std::string phone = "(___)" + u(15);
    std::string f;
    // The title centred over the form's 79 columns.
    const std::string title = product + " REGISTRATION/ORDER FORM";
    f += sp((79 - title.size()) / 2) + title + crlf;  // 1
    f += crlf + crlf + crlf;                             // 2-4
    f += " Name:" + sp(5) + u(68) + crlf + crlf;         // 5-6
    f += " Company:" + sp(2) + u(68) + crlf + crlf;      // 7-8
    f += " Address:" + sp(2) + u(68) + crlf;             // 9
    f += sp(11) + "Street" + sp(1) + crlf + crlf;        // 10-11
    f += sp(11) + u(68) + crlf;                          // 12
    f += sp(11) + "City/Town , Province/State/Country" + crlf + crlf;           // 13-14
    f += sp(11) + u(18) + sp(5) + u(45) + crlf;                                  // 15
    f += sp(11) + "Postal/ZIP Code" + sp(8) + "Department" + crlf + crlf;       // 16-17
    f += sp(11) + "(___)_____________" + sp(5) + phone + sp(5) + phone + crlf;  // 18
    f += sp(11) + "Telephone (home)" + sp(7) + "Telephone (business)" + sp(5) + "Fax number" +
         crlf + crlf + crlf;                                                     // 19-21
    f += " Media Required:" + sp(1) + u(10) + sp(7) + u(9) + crlf;              // 22
    f += sp(17) + "5.25\" disk" + sp(7) + "3.5\" disk" + crlf + crlf;           // 23-24
    f += " Special Requirements:" + sp(2) + u(55) + crlf + crlf;                // 25-26
    f += full + crlf + full + crlf + crlf;                                       // 27-31
    f += " Comments and/or Suggestions:" + sp(2) + u(48) + crlf + crlf;         // 32-33
    f += full + crlf + full + crlf + crlf;                                       // 34-38
    f += summary + crlf + crlf;
    // The payee on the payment line where its 79 columns hold it, else on
    // the next line with the words after it.
    const std::string payment = " Please attach Check or Money order payable to";
    const std::string payee = seller.payee_name.text;
    if (payee_on_payment_line())
        f += payment + " " + payee + " and mail to:" + crlf + crlf;
    else
        f += payment + crlf + " " + payee + " and mail to:" + crlf + crlf;
    for (const char* line :
         {seller.payee_name, seller.payee_street, seller.payee_town, seller.payee_postal})
        f += sp(15) + line + crlf;
    f += crlf;
    // The buyer's contact line, when the seller gives one.
    if (buyer_contact_shown()) f += std::string(" ") + seller.buyer_contact.text + crlf;
    f += " Thank you for ordering " + page_end;
    return f;
}

// Part of the worked example: 6 copies, 2 diskettes, delivery to Canada or
// the U.S.A., exactly as documented for the default settings.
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
