#include "order/form.hpp"

#include "console/channel.hpp"
#include "console/questions.hpp"
#include "console/script.hpp"
#include "order/order.hpp"
#include "order/summary.hpp"

namespace qdx {

namespace {

using namespace text;

// Lines 1 to 38: the title, centred, and the fields to fill in by hand
// (with an odd margin, the extra space goes after the title). Fields under
// one another start in the same column: 11 and 34 on lines 15 and 16; 11,
// 34 and 59 on lines 18 and 19; 17 and 34 on lines 22 and 23.
constexpr auto form_head = script<pieces(
    blanks(title_margin), form_title, crlf,                                         // 1
    crlf, crlf, crlf,                                                               // 2-4
    name_label, blanks(5), underscores(68), crlf,                                   // 5
    crlf,                                                                           // 6
    company_label, blanks(2), underscores(68), crlf,                                // 7
    crlf,                                                                           // 8
    address_label, blanks(2), underscores(68), crlf,                                // 9
    blanks(10), street_label, crlf,                                                 // 10
    crlf,                                                                           // 11
    blanks(11), underscores(68), crlf,                                              // 12
    blanks(11), town_label, crlf,                                                   // 13
    crlf,                                                                           // 14
    blanks(11), underscores(18), blanks(5), underscores(45), crlf,                  // 15
    blanks(11), postal_label, blanks(8), department_label, crlf,                    // 16
    crlf,                                                                           // 17
    blanks(11), short_telephone_field, blanks(5), telephone_field, blanks(5),
    telephone_field, crlf,                                                          // 18
    blanks(11), telephone, home, blanks(7), telephone, business, blanks(5), fax_label,
    crlf,                                                                           // 19
    crlf, crlf,                                                                     // 20-21
    media_label, blanks(1), underscores(10), blanks(7), underscores(9), crlf,       // 22
    blanks(17), disk_525, blanks(7), disk_35, crlf,                                 // 23
    crlf,                                                                           // 24
    special_label, blanks(2), underscores(55), crlf,                                // 25
    crlf, underline, crlf, crlf, underline, crlf,                                   // 26-29
    crlf, crlf,                                                                     // 30-31
    comments_label, blanks(2), underscores(48), crlf,                               // 32
    crlf, underline, crlf, crlf, underline, crlf,                                   // 33-36
    crlf, crlf)>;                                                                   // 37-38

// After the summary: payment and the seller's address, the buyer's
// contact line when the seller gives one; the page ends with CR FF in
// place of the last line end. A payee's name longer than the payment line
// leaves it room for stands on the next line, with the words after it.
#define QDX_PAYMENT_LINE payment, payee_name, mail_to, crlf
#define QDX_PAYMENT_LINES head(payment, payment.length - 1), crlf, blanks(1), payee_name, mail_to, crlf
#define QDX_ADDRESS                                                                          \
    crlf, blanks(layout::address_indent), payee_name, crlf, blanks(layout::address_indent),  \
        payee_street, crlf, blanks(layout::address_indent), payee_town, crlf,                 \
        blanks(layout::address_indent), payee_postal, crlf, crlf
// The contact's slice, empty when the seller gives none, is cut into a
// script only for a seller who gives one: the template's own argument
// holds it back until then.
template <bool contact>
consteval Text contact_given() {
    return buyer_contact;
}
#define QDX_CONTACT_LINE blanks(1), contact_given<contact>(), crlf

template <bool payee_alone, bool contact>
consteval auto tail_script() {
    if constexpr (!payee_alone && !contact)
        return script<pieces(crlf, crlf, QDX_PAYMENT_LINE, QDX_ADDRESS, thank_you, page_end)>;
    else if constexpr (!payee_alone)
        return script<pieces(crlf, crlf, QDX_PAYMENT_LINE, QDX_ADDRESS, QDX_CONTACT_LINE, thank_you,
                             page_end)>;
    else if constexpr (!contact)
        return script<pieces(crlf, crlf, QDX_PAYMENT_LINES, QDX_ADDRESS, thank_you, page_end)>;
    else
        return script<pieces(crlf, crlf, QDX_PAYMENT_LINES, QDX_ADDRESS, QDX_CONTACT_LINE, thank_you,
                             page_end)>;
}
#undef QDX_PAYMENT_LINE
#undef QDX_PAYMENT_LINES
#undef QDX_ADDRESS
#undef QDX_CONTACT_LINE

constexpr auto form_tail = tail_script<payee_on_own_line(seller), buyer_contact_shown(seller)>();

// The largest order's form fits its one sheet (settings/layout.hpp counts
// the lines each part takes, and the settings' check refuses a price list
// longer than that); the page's end ends the last line.
static_assert(line_ends(form_head) == layout::above_summary);
static_assert(line_ends(form_tail) + 1 == lines_below_summary(seller));

constexpr auto print_attempt = script<pieces(crlf, print_prompt)>;

}  // namespace

void print_order_form(const Order& order, const PriceLines& lines) {
    write_script(channel_printer, form_head);
    write_summary(channel_printer, order, lines);
    write_script(channel_printer, form_tail);
    platform::close_printer();
}

void ask_to_print(const Order& order, const PriceLines& lines) {
    if (ask_letter(print_attempt) == 'Y') print_order_form(order, lines);
    platform::terminate(0);
}

}  // namespace qdx
