// Fuzzes the whole dialog on the core, through the in-memory platform.
//
// The first byte chooses how the input is cut into reads; the rest is the
// input. Checked on every input: the run ends with 0 or 1; standard output
// is the same however the reads are cut; standard error is empty or the
// one message; the printer gets nothing or a form ending in the product's
// name, "." and CR FF; and
// no answer field reaches past the 125 characters kept of a line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/fake_platform.hpp"
#include "console/answer.hpp"
#include "seller.hpp"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

const std::string failure = "Cannot read from standard input. Program aborted.\r\n";
const std::string page_end = std::string(qdx::seller.product) + ".\r\f";

void read_every_answer() {
    for (;;) {
        const qdx::Answer a = qdx::read_answer();
        check(a.word.start + a.word.length <= qdx::answer_capacity, "first word within 125");
        check(a.rest.start + a.rest.length <= qdx::answer_capacity, "rest within 125");
        if (a.word.length != 0) {
            check(qdx::answer_buffer[a.word.start + a.word.length] == '\0',
                  "zero byte after the first word");
            if (a.rest.length != 0) check(a.rest.start > a.word.start + a.word.length, "order");
        } else {
            check(a.rest.length == 0, "no rest without a first word");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t cut = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    fake::Input whole{input, {128}};
    fake::Input pieces{input, {size_t{1} + cut % 128, size_t{1} + cut / 2 % 7}};

    const fake::Run a = fake::run_dialog(whole);
    const fake::Run b = fake::run_dialog(pieces);
    for (const fake::Run* r : {&a, &b}) {
        check(r->exit_code == 0 || r->exit_code == 1, "exit code 0 or 1");
        check(r->err.empty() || r->err == failure, "standard error");
        check((r->exit_code == 1) == !r->err.empty(), "message exactly on failure");
        const std::string& p = r->prn;
        check(p.empty() || (p.size() > page_end.size() &&
                            p.compare(p.size() - page_end.size(), page_end.size(), page_end) == 0),
              "printer output ends the page");
    }
    check(a.out == b.out, "standard output whatever the reads");
    check(a.prn == b.prn && a.exit_code == b.exit_code, "same run whatever the reads");

    fake::feed(pieces);
    const fake::Run answers = fake::run_ending(read_every_answer);
    check(answers.exit_code == 1 && answers.err == failure, "reading ends at end of input");
    return 0;
}
