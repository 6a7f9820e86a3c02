#include "order/form.hpp"

#include "console/channel.hpp"
#include "order/order.hpp"
#include "order/summary.hpp"

namespace qdx {

namespace {

constexpr Channel printer = channel_printer;

void put(Text t) { write_text(printer, t); }
void spaces(uint16_t n) { put(Text{text::spaces.data, n}); }
void underscores(uint16_t n) { put(Text{text::underscores.data, n}); }
void end_line() { write_crlf(printer); }
void empty_lines(uint16_t n) {
    while (n-- != 0) end_line();
}

// " " and 78 underscores: a whole-width write-in line.
void full_underline() {
    put(text::underline);
    end_line();
}

// A label, a gap and an underline up to column 79.
void labelled_underline(Text label, uint16_t gap, uint16_t length) {
    put(label);
    spaces(gap);
    underscores(length);
    end_line();
}

void indented(Text t) {
    spaces(11);
    put(t);
    end_line();
}

void payee_line(Text t) {
    spaces(15);
    put(t);
    end_line();
}

}  // namespace

void print_order_form() {
    spaces(26);
    put(text::form_title);
    end_line();
    empty_lines(3);

    labelled_underline(text::name_label, 5, 68);
    end_line();
    labelled_underline(text::company_label, 2, 68);
    end_line();
    labelled_underline(text::address_label, 2, 68);
    spaces(10);
    put(text::street_label);
    end_line();
    end_line();
    spaces(11);
    underscores(68);
    end_line();
    indented(text::town_label);
    end_line();

    spaces(11);
    underscores(18);
    spaces(5);
    underscores(45);
    end_line();
    spaces(11);
    put(text::postal_label);
    spaces(8);
    put(text::department_label);
    end_line();
    end_line();

    spaces(11);
    put(Text{text::telephone_field.data, 18});
    spaces(5);
    put(text::telephone_field);
    spaces(5);
    put(text::telephone_field);
    end_line();
    spaces(11);
    put(text::telephone);
    put(text::home);
    spaces(7);
    put(text::telephone);
    put(text::business);
    spaces(5);
    put(text::fax_label);
    end_line();
    empty_lines(2);

    put(text::media_label);
    spaces(1);
    underscores(10);
    spaces(7);
    underscores(9);
    end_line();
    spaces(17);
    put(text::disk_525);
    spaces(7);
    put(text::disk_35);
    end_line();
    end_line();

    labelled_underline(text::special_label, 2, 55);
    end_line();
    full_underline();
    end_line();
    full_underline();
    empty_lines(2);

    labelled_underline(text::comments_label, 2, 48);
    end_line();
    full_underline();
    end_line();
    full_underline();
    empty_lines(2);

    write_summary(printer);
    empty_lines(2);

    put(text::payment);
    put(text::payee_name);
    put(text::mail_to);
    end_line();
    end_line();
    payee_line(text::payee_name);
    payee_line(text::payee_street);
    payee_line(text::payee_town);
    payee_line(text::payee_postal);
    end_line();
    put(text::thank_you);
    put(text::page_end);
}

void ask_to_print() {
    if (ask_letter(text::print_prompt) == 'Y') print_order_form();
    platform::terminate(0);
}

}  // namespace qdx
