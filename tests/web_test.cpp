// qdx.html: its WebAssembly module under node against the Linux program,
// and the page itself in real browsers.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "pdf_pages.hpp"
#include "process.hpp"
#include "same_run.hpp"

namespace {

const std::string page = QDX_WEB_BUILD_DIR "/qdx.html";
const std::string node = QDX_NODE;
const std::string runner = QDX_SOURCE_DIR "/platform/web/runner.js";
const std::string node_run = QDX_SOURCE_DIR "/tests/web/node_run.cjs";

process::Result run_linux(const std::string& input) {
    process::Options o;
    o.input = input;
    return process::run(o, QDX_PROGRAM);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s.empty() ? "-" : s;
}

std::string unhex(const std::string& s) {
    std::string bytes;
    if (s == "-") return bytes;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        bytes += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
    return bytes;
}

// Many dialogs in one node process, each in a fresh instance of the module.
std::vector<process::Result> run_batch(const std::vector<std::string>& inputs, bool waiting) {
    char name[] = "/tmp/qdx-web-cases-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    std::string cases;
    for (const std::string& input : inputs) cases += hex(input) + "\n";
    files::write_file(name, cases);
    process::Options o;
    o.args = {node_run, runner, page, "--batch", name};
    if (waiting) o.args.push_back("--async");
    const process::Result r = process::run(o, node);
    unlink(name);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<process::Result> results;
    std::istringstream lines(r.out);
    for (std::string out, err, prn, code; lines >> out >> err >> prn >> code;) {
        process::Result one;
        one.out = unhex(out);
        one.err = unhex(err);
        one.prn = unhex(prn);
        one.exit_code = std::stoi(code);
        results.push_back(one);
    }
    EXPECT_EQ(results.size(), inputs.size());
    results.resize(inputs.size());
    return results;
}


// The module as the page runs it, here with reads that answer at once:
// every dialog of the table, byte for byte.
TEST(WebProgram, EveryDialog) {
    dialogs::expect_every_dialog([](const dialogs::Dialog& d) {
        process::Options o;
        o.input = d.input;
        o.args = {node_run, runner, page};
        const process::Result r = process::run(o, node);
        return dialogs::Outcome{r.out, r.err, r.prn, r.exit_code};
    });
}

TEST(WebProgram, RandomDialogsAsOnLinux) {
    const std::vector<std::string> inputs = dialogs::random(1000, true);
    const std::vector<process::Result> web = run_batch(inputs, false);
    for (size_t i = 0; i < inputs.size(); ++i) {
        expect_same(web[i], run_linux(inputs[i]), "case " + std::to_string(i));
        if (HasFailure()) break;
    }
}

// Reads that wait, as in the page: the module's frames are saved at every
// read and restored when the answer comes, and the dialog is the same.
TEST(WebProgram, ReadsThatWaitGiveTheSameDialogs) {
    std::vector<std::string> inputs = dialogs::random(300, true);
    for (const dialogs::Dialog& d : dialogs::all()) inputs.push_back(d.input);
    const std::vector<process::Result> waiting = run_batch(inputs, true);
    const std::vector<process::Result> at_once = run_batch(inputs, false);
    for (size_t i = 0; i < inputs.size(); ++i) {
        expect_same(waiting[i], at_once[i], "case " + std::to_string(i));
        if (HasFailure()) break;
    }
}

// One file, that asks for nothing else: no source, link or address of any
// other file or host; one inline script, one inline style, and a policy that
// lets only them run.
TEST(WebPage, OneSmallSelfContainedFile) {
    const std::string html = files::read_file(page);
    ASSERT_FALSE(html.empty());
    EXPECT_LE(html.size(), 24u * 1024u);
    auto count = [&html](const std::string& what) {
        size_t n = 0;
        for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<script"), 1u);
    EXPECT_EQ(count("<style"), 1u);
    EXPECT_EQ(count("src="), 0u);
    EXPECT_EQ(count("href="), count("href=\"data:"));
    EXPECT_EQ(count("http:"), 0u);
    EXPECT_EQ(count("https:"), 0u);
    EXPECT_NE(html.find("Content-Security-Policy\" content=\"default-src 'none'; script-src "
                        "'sha256-"),
              std::string::npos);
    EXPECT_NE(html.find("'wasm-unsafe-eval'"), std::string::npos);
}

// ---- The page in real browsers ---------------------------------------------

// What a terminal shows: the program's standard output and error with CR LF
// as line ends, and each answer echoed where it was typed.
std::string as_shown(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    return text;
}

struct Engine {
    const char* name;
    std::vector<std::string> tools;  // what it needs
    bool pastes;                     // its synthetic paste carries the text
};

void PrintTo(const Engine& engine, std::ostream* os) { *os << engine.name; }

std::string run_browser(const Engine& engine, const std::string& steps, const std::string& out) {
    char name[] = "/tmp/qdx-web-steps-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    files::write_file(name, steps);
    process::Options o;
    o.args = {QDX_SOURCE_DIR "/tests/web/browser.cjs", engine.name, page, name, out};
    o.timeout_seconds = 240;
    o.env = {"NODE_PATH=" QDX_NODE_MODULES};
    for (const char* v : {"HOME", "PATH", "TMPDIR", "USER", "LANG"})
        if (const char* value = std::getenv(v)) o.env.push_back(std::string(v) + "=" + value);
    const process::Result r = process::run(o, node);
    unlink(name);
    return r.exit_code == 0 ? "" : "exit " + std::to_string(r.exit_code) + ": " + r.err;
}

class Browser : public ::testing::TestWithParam<Engine> {};

// Three dialogs typed key by key in one page load, "Start again" between
// them; the print layout of the last on Letter and on A4; the page from a
// static host and from disk.
TEST_P(Browser, DialogsTypedAsABuyerTypesThem) {
    const Engine& engine = GetParam();
    for (const std::string& tool : engine.tools) {
        if (process::on_path(tool)) continue;
#ifdef QDX_REQUIRE_ALL
        FAIL() << engine.name << " needs " << tool;
#else
        GTEST_SKIP() << engine.name << " needs " << tool;
#endif
    }
    using namespace expected;
    const std::string form = expected::form(worked_example_summary);
    // Refused answers, then a whole order not printed; the input ended with
    // Ctrl-D; a printed order, its first answers pasted as three lines.
    std::string steps = "type 0\ntype 6\ntype 2\ntype y\ntype N\nend\nagain\n"
                        "type 6\nctrl-d\nend\nagain\n";
    steps += engine.pastes ? "paste 6\\n2\\ny\\n\n" : "type 6\ntype 2\ntype y\n";
    steps += "type Y\nend\npdf 6 2 y Y\nnarrow\ndisk\n";

    char name[] = "/tmp/qdx-web-out-XXXXXX";
    const std::string out = mkdtemp(name);
    ASSERT_EQ(run_browser(engine, steps, out), "");
    auto file = [&out](const std::string& f) { return files::read_file(out + "/" + f); };

    EXPECT_EQ(file("transcript-1.txt"),
              as_shown(start + copies_question + "0\n" + copies_question + "6\n" +
                       diskettes_question(6) + "2\n" + delivery_question + "y\n" + crlf +
                       summary(6, 2, 'Y') + print_question + "N\n"));
    EXPECT_EQ(file("status-1.txt"), "The program ended with exit code 0.");
    EXPECT_EQ(file("prints-1.txt"), "0");

    EXPECT_EQ(file("transcript-2.txt"),
              as_shown(start + copies_question + "6\n" + diskettes_question(6) + failure));
    EXPECT_EQ(file("status-2.txt"), "The program ended with exit code 1.");
    EXPECT_EQ(file("prints-2.txt"), "0");

    // Pasted lines are echoed at once, as typed-ahead lines are.
    const std::string third =
        engine.pastes ? start + copies_question + "6\n2\ny\n" + diskettes_question(6) +
                            delivery_question + crlf + summary(6, 2, 'Y') + print_question + "Y\n"
                      : start + copies_question + "6\n" + diskettes_question(6) + "2\n" +
                            delivery_question + "y\n" + crlf + summary(6, 2, 'Y') +
                            print_question + "Y\n";
    EXPECT_EQ(file("transcript-3.txt"), as_shown(third));
    EXPECT_EQ(file("status-3.txt"), "The program ended with exit code 0.");
    // The page opened the print dialog itself, once.
    EXPECT_EQ(file("prints-3.txt"), "1");

    // One sheet, every line of the form in its columns.
    const std::vector<std::string> wanted = pdf_pages::trimmed(pdf_pages::form_lines(form));
    for (const char* paper : {"letter.pdf", "a4.pdf"}) {
        const std::vector<pdf_pages::Page> pages = pdf_pages::read_pdf(out + "/" + paper);
        ASSERT_EQ(pages.size(), 1u) << paper;
        const std::vector<std::string> printed = pdf_pages::trimmed(pages[0].lines);
        ASSERT_EQ(printed.size(), wanted.size()) << paper;
        for (size_t i = 0; i < wanted.size(); ++i)
            EXPECT_EQ(printed[i], wanted[i]) << paper << " line " << i + 1;
        // 66 lines of the sheet take most of a page's height.
        const double page_height = std::string(paper) == "a4.pdf" ? 842 : 792;
        EXPECT_GT(66 * pages[0].line_step, 0.8 * page_height) << paper;
    }

    EXPECT_EQ(file("errors.txt"), "");
    std::istringstream requests(file("requests.txt"));
    size_t asked = 0;
    for (std::string path; std::getline(requests, path); ++asked) EXPECT_EQ(path, "/qdx.html");
    EXPECT_GE(asked, 1u);
    EXPECT_EQ(file("overflow.txt"), "0");
    EXPECT_EQ(file("file.txt"), as_shown(start + copies_question));
    std::system(("rm -rf " + out).c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Engines, Browser,
    ::testing::Values(Engine{"chromium", {"chromium"}, true},
                      // Firefox fills a synthetic paste event with nothing.
                      Engine{"firefox", {"firefox-esr"}, false},
                      Engine{"webkit", {"WebKitWebDriver", "Xvfb", "/usr/bin/python3"}, true}),
    [](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.name); });

}  // namespace
