#include "order/form.hpp"

#include "console/channel.hpp"
#include "console/script.hpp"
#include "order/order.hpp"
#include "order/summary.hpp"

namespace qdx {

namespace {

using namespace text;
constexpr Text nl = crlf;
constexpr Text full_underline = underline;  // a space and 78 underscores

consteval Text sp(uint16_t n) { return blanks(n); }
consteval Text u(uint16_t n) { return underscores_n(n); }

// Lines 1 to 38: the title and the fields to fill in by hand. Fields under
// one another start in the same column: 11 and 34 on lines 15 and 16; 11,
// 34 and 59 on lines 18 and 19; 17 and 34 on lines 22 and 23.
constexpr auto form_head = script({
    sp(26), form_title, nl,                                                 // 1
    nl, nl, nl,                                                             // 2-4
    name_label, sp(5), u(68), nl,                                           // 5
    nl,                                                                     // 6
    company_label, sp(2), u(68), nl,                                        // 7
    nl,                                                                     // 8
    address_label, sp(2), u(68), nl,                                        // 9
    sp(10), street_label, nl,                                               // 10
    nl,                                                                     // 11
    sp(11), u(68), nl,                                                      // 12
    sp(11), town_label, nl,                                                 // 13
    nl,                                                                     // 14
    sp(11), u(18), sp(5), u(45), nl,                                        // 15
    sp(11), postal_label, sp(8), department_label, nl,                      // 16
    nl,                                                                     // 17
    sp(11), head(telephone_field, 18), sp(5), telephone_field, sp(5),
    telephone_field, nl,                                                    // 18
    sp(11), telephone, home, sp(7), telephone, business, sp(5), fax_label,
    nl,                                                                     // 19
    nl, nl,                                                                 // 20-21
    media_label, sp(1), u(10), sp(7), u(9), nl,                             // 22
    sp(17), disk_525, sp(7), disk_35, nl,                                   // 23
    nl,                                                                     // 24
    special_label, sp(2), u(55), nl,                                        // 25
    nl, full_underline, nl, nl, full_underline, nl,                         // 26-29
    nl, nl,                                                                 // 30-31
    comments_label, sp(2), u(48), nl,                                       // 32
    nl, full_underline, nl, nl, full_underline, nl,                         // 33-36
    nl, nl,                                                                 // 37-38
});

// After the summary: payment and the seller's address; the page ends with
// CR FF in place of the last line end.
constexpr auto form_tail = script({
    nl, nl,
    payment, payee_name, mail_to, nl,
    nl,
    sp(15), payee_name, nl,
    sp(15), payee_street, nl,
    sp(15), payee_town, nl,
    sp(15), payee_postal, nl,
    nl,
    thank_you, page_end,
});

constexpr auto print_attempt = script({nl, print_prompt});

}  // namespace

void print_order_form() {
    write_script(channel_printer, form_head);
    write_summary(channel_printer);
    write_script(channel_printer, form_tail);
}

void ask_to_print() {
    if (ask_letter(print_attempt.bytes) == 'Y') print_order_form();
    platform::terminate(0);
}

}  // namespace qdx
