// qdx.html: its WebAssembly module under node against the Linux program,
// and the page itself in real browsers.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <regex>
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
    EXPECT_LE(html.size(), 16u * 1024u);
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

// The first paint shows the start-up and the copies question before the
// program has run, as the program writes them for these settings: a page
// built without them would show them only once its script had run.
TEST(WebPage, FirstScreenIsInThePageAsTheProgramWritesIt) {
    const std::string html = files::read_file(page);
    const std::string open = "aria-label=\"The order dialog\">";
    const size_t from = html.find(open);
    ASSERT_NE(from, std::string::npos);
    const size_t to = html.find("</div>", from);
    ASSERT_NE(to, std::string::npos);
    std::string shown = html.substr(from + open.size(), to - from - open.size());
    for (const auto& [entity, text] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                       {"&amp;", "&"}})
        for (size_t at; (at = shown.find(entity)) != std::string::npos;)
            shown.replace(at, entity.size(), text);
    EXPECT_EQ(shown, expected::banner + "\n\n" + expected::notice + "\n\n" +
                         expected::copies_prompt);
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

std::string run_browser(const Engine& engine, const std::string& steps, const std::string& out,
                        const std::vector<std::string>& env = {}) {
    char name[] = "/tmp/qdx-web-steps-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    files::write_file(name, steps);
    process::Options o;
    o.args = {QDX_SOURCE_DIR "/tests/web/browser.cjs", engine.name, page, name, out};
    o.timeout_seconds = 240;
    o.env = {"NODE_PATH=" QDX_NODE_MODULES};
    o.env.insert(o.env.end(), env.begin(), env.end());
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
// The engine's tools, or the test fails where every test must run, else
// is skipped.
#ifdef QDX_REQUIRE_ALL
#define QDX_NEED_ENGINE(engine)                                                \
    for (const std::string& tool : (engine).tools)                             \
        if (!process::on_path(tool)) FAIL() << (engine).name << " needs " << tool
#else
#define QDX_NEED_ENGINE(engine)                                                \
    for (const std::string& tool : (engine).tools)                             \
        if (!process::on_path(tool)) GTEST_SKIP() << (engine).name << " needs " << tool
#endif

TEST_P(Browser, DialogsTypedAsABuyerTypesThem) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    const std::string form = expected::form(summary(6, 2, 'Y'));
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
    EXPECT_EQ(file("status-1.txt"), "No order form was printed. Start again for a new order.");
    EXPECT_EQ(file("exit-1.txt"), "0");
    EXPECT_EQ(file("prints-1.txt"), "0");

    EXPECT_EQ(file("transcript-2.txt"),
              as_shown(start + copies_question + "6\n" + diskettes_question(6) + failure));
    EXPECT_EQ(file("status-2.txt"), "The order was not finished. Start again for a new order.");
    EXPECT_EQ(file("exit-2.txt"), "1");
    EXPECT_EQ(file("prints-2.txt"), "0");

    // Pasted lines are echoed at once, as typed-ahead lines are.
    const std::string third =
        engine.pastes ? start + copies_question + "6\n2\ny\n" + diskettes_question(6) +
                            delivery_question + crlf + summary(6, 2, 'Y') + print_question + "Y\n"
                      : start + copies_question + "6\n" + diskettes_question(6) + "2\n" +
                            delivery_question + "y\n" + crlf + summary(6, 2, 'Y') +
                            print_question + "Y\n";
    EXPECT_EQ(file("transcript-3.txt"), as_shown(third));
    EXPECT_EQ(file("status-3.txt"),
              "Your order form is ready to print, or to save as a PDF. Mail it with your "
              "payment as the form says.");
    EXPECT_EQ(file("exit-3.txt"), "0");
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

// A temporary folder for a browser run's files.
struct OutDir {
    std::string path;
    OutDir() {
        char name[] = "/tmp/qdx-web-out-XXXXXX";
        path = mkdtemp(name);
    }
    ~OutDir() { std::system(("rm -rf " + path).c_str()); }
    std::string file(const std::string& f) const { return files::read_file(path + "/" + f); }
};

// A number from the page's JSON of what it looked like.
double look_value(const std::string& json, const std::string& key) {
    std::smatch m;
    const std::regex re("\"" + key + "\":(-?[0-9.]+|true|false)");
    if (!std::regex_search(json, m, re)) return -1;
    const std::string v = m[1].str();
    return v == "true" ? 1 : v == "false" ? 0 : std::stod(v);
}
std::string look_text(const std::string& json, const std::string& key) {
    std::smatch m;
    const std::regex re("\"" + key + "\":\"([^\"]*)\"");
    return std::regex_search(json, m, re) ? m[1].str() : "";
}

// Text outside Latin-1, typed and pasted, reaches the program as the UTF-8
// a terminal sends: each of these is refused, as the Linux program refuses
// it, and none is taken for another answer. Ctrl-D with text in the box
// sends that text without a line end, a second one ends the input.
TEST_P(Browser, AnswersAreTheBytesATerminalSends) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    const std::vector<std::string> odd = {"да", "ı", "5Ċ1", "《", "\xE2\x80\x8A", "😀",
                                          "e\xCC\x81", "αβ", "中文"};
    const std::vector<std::string> rest = {"6", "2", "ř", "y", "n"};
    std::string steps, typed = start, lines;
    for (const std::string& o : odd) {
        lines += o + "\n";
        // WebKit's driver types nothing for a character beyond the first
        // 65,536 (an emoji); it is pasted there instead.
        if (std::string(engine.name) == "webkit" && o == "😀") continue;
        steps += "type " + o + "\n";
        typed += copies_question + o + "\n";
    }
    for (const std::string& a : rest) {
        steps += "type " + a + "\n";
        lines += a + "\n";
    }
    const std::string program_out = start + dialogs::times(copies_question, 10) +
                                    diskettes_question(6) + dialogs::times(delivery_question, 2) +
                                    crlf + summary(6, 2, 'Y') + print_question;
    steps += "end\nagain\n";
    if (engine.pastes) {
        std::string pasted = lines;
        for (size_t at; (at = pasted.find('\n')) != std::string::npos;) pasted.replace(at, 1, "\\n");
        steps += "paste " + pasted + "\nend\nagain\n";
    }
    steps += "keys 6\nctrl-d\nctrl-d\nend\n";

    // The Linux program, given the same UTF-8.
    process::Options o;
    o.input = lines;
    const process::Result linux_run = process::run(o, QDX_PROGRAM);
    EXPECT_EQ(linux_run.out, program_out);
    EXPECT_EQ(linux_run.exit_code, 0);

    OutDir out;
    ASSERT_EQ(run_browser(engine, steps, out.path), "");
    typed += copies_question + "6\n" + diskettes_question(6) + "2\n" + delivery_question +
             "ř\n" + delivery_question + "y\n" + crlf + summary(6, 2, 'Y') + print_question + "n\n";
    EXPECT_EQ(out.file("transcript-1.txt"), as_shown(typed));
    EXPECT_EQ(out.file("exit-1.txt"), "0");
    int dialog = 2;
    if (engine.pastes) {
        EXPECT_EQ(out.file("transcript-2.txt"),
                  as_shown(start + copies_question + lines + dialogs::times(copies_question, 9) +
                           diskettes_question(6) + dialogs::times(delivery_question, 2) + crlf +
                           summary(6, 2, 'Y') + print_question));
        EXPECT_EQ(out.file("exit-2.txt"), "0");
        dialog = 3;
    }
    // "6" went without a line end; the end of the input ended its line.
    const std::string n = std::to_string(dialog);
    EXPECT_EQ(out.file("transcript-" + n + ".txt"),
              as_shown(start + copies_question + "6" + diskettes_question(6) + failure));
    EXPECT_EQ(out.file("exit-" + n + ".txt"), "1");
    EXPECT_EQ(out.file("errors.txt"), "");
}

// A buyer on a phone, upright, on its side and zoomed to 200 %: text at 16
// px or more, the
// summary unwrapped within the screen at 9 px or more, the box and the
// buttons 44 px tall and the box in view after every answer; the number
// keypad at a number question, Yes and No at a letter question; a hint
// after a refused answer; at the end the focus on the status line, and two
// more Enters change nothing. axe-core finds nothing, light or dark.
TEST_P(Browser, ABuyerOnAPhone) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    const std::string steps =
        "viewport 390 844\nwait\nlook 0\naxe start\n"
        "type 0\nlook 1\ntype 5x\nlook 2\ntype 6\nlook 3\ntype 9\nlook 4\ntype 2\nlook 5\n"
        "type x\nlook 6\nclick #yes\nlook 7\naxe summary\ntype maybe\nlook 8\ntype yes\nlook 9\n"
        "click #yes\nlook 10\nend\nlook end\naxe end\nenter\nenter\nend\n"
        "dark\naxe end-dark\nagain\nviewport 844 390\nwait\naxe start-dark\nlook 11\ntype 6\n"
        "look 12\ntype 2\nlook 13\nclick #no\nlook 14\nclick #no\nend\nlook 15\n"
        // At 200 % zoom the same phone is 195 CSS px wide.
        "again\nviewport 195 422\nwait\nlook 16\ntype 6\nlook 17\ntype 2\nlook 18\ntype y\n"
        "look 19\n";
    OutDir out;
    ASSERT_EQ(run_browser(engine, steps, out.path), "");

    const std::string transcript =
        start + copies_question + "0\n" + copies_question + "5x\n" + copies_question + "6\n" +
        diskettes_question(6) + "9\n" + diskettes_question(6) + "2\n" + delivery_question + "x\n" +
        delivery_question + "Y\n" + crlf + summary(6, 2, 'Y') + print_question + "maybe\n" +
        print_question + "yes\n" + print_question + "Y\n";
    EXPECT_EQ(out.file("transcript-1.txt"), as_shown(transcript));
    EXPECT_EQ(out.file("prints-1.txt"), "1");
    EXPECT_EQ(out.file("exit-1.txt"), "0");
    // Two more Enters: nothing cleared, no second print dialog.
    EXPECT_EQ(out.file("transcript-2.txt"), as_shown(transcript));
    EXPECT_EQ(out.file("prints-2.txt"), "0");
    EXPECT_EQ(out.file("status-2.txt"), out.file("status-1.txt"));
    EXPECT_EQ(out.file("transcript-3.txt"),
              as_shown(start + copies_question + "6\n" + diskettes_question(6) + "2\n" +
                       delivery_question + "N\n" + crlf + summary(6, 2, 'N') + print_question +
                       "N\n"));
    EXPECT_EQ(out.file("exit-3.txt"), "0");

    // What each look saw: the keypad and the buttons for the question that
    // waited, and the hint after a refused answer.
    const char* const keypads[] = {"numeric", "numeric", "numeric", "numeric", "numeric",
                                   "text",    "text",    "text",    "text",    "text",
                                   "text",    "numeric", "numeric", "text",    "text"};
    const bool hinted[] = {false, true, true, false, true, false, true, false, true, true,
                           false, false, false, false, false};
    for (int i = 16; i <= 19; ++i) {
        const std::string look = out.file("look-" + std::to_string(i) + ".txt");
        EXPECT_EQ(look_value(look, "inView"), 1) << "zoomed, look " << i << ": " << look;
        EXPECT_EQ(look_value(look, "overflow"), 0) << "zoomed, look " << i << ": " << look;
        EXPECT_GE(look_value(look, "box"), 44) << "zoomed, look " << i << ": " << look;
    }
    for (int i = 0; i <= 15; ++i) {
        const std::string look = out.file("look-" + std::to_string(i) + ".txt");
        const std::string what = "look " + std::to_string(i) + ": " + look;
        EXPECT_GE(look_value(look, "prompt"), 16) << what;
        EXPECT_GE(look_value(look, "boxFont"), 16) << what;
        EXPECT_GE(look_value(look, "box"), 44) << what;
        EXPECT_EQ(look_value(look, "overflow"), 0) << what;
        EXPECT_EQ(look_value(look, "inView"), 1) << what;
        if (look_value(look, "buttons") > 0) EXPECT_GE(look_value(look, "buttons"), 44) << what;
        if (look_value(look, "table") > 0) {
            EXPECT_GE(look_value(look, "table"), 9) << what;
            EXPECT_LE(look_value(look, "tableRight"), look_value(look, "width")) << what;
        }
        if (i == 10 || i == 15) {  // the dialog has ended
            EXPECT_EQ(look_text(look, "focus"), "status") << what;
            continue;
        }
        EXPECT_EQ(look_text(look, "keypad"), keypads[i]) << what;
        EXPECT_EQ(look_value(look, "choices"), std::string(keypads[i]) == "text" ? 1 : 0) << what;
        EXPECT_EQ(!look_text(look, "hint").empty(), hinted[i]) << what;
    }
    EXPECT_EQ(look_text(out.file("look-end.txt"), "focus"), "status");
    // Where the engine's driver can run axe-core.
    for (const char* stage : {"start", "summary", "end", "end-dark", "start-dark"}) {
        const std::string file = out.path + "/axe-" + stage + ".txt";
        if (std::ifstream(file).good()) EXPECT_EQ(files::read_file(file), "") << stage;
        else
            EXPECT_TRUE(std::string(engine.name) == "webkit" ||
                        (std::string(engine.name) == "firefox" && std::strstr(stage, "dark")))
                << "no axe-core run at " << stage;
    }
    EXPECT_EQ(out.file("errors.txt"), "");
}

// A browser whose default font is 32 px: the dialog grows with it.
TEST_P(Browser, ALargerDefaultFontGrowsTheDialog) {
    const Engine& engine = GetParam();
    if (std::string(engine.name) != "chromium") GTEST_SKIP() << "set for Chromium's profile only";
    QDX_NEED_ENGINE(engine);
    OutDir out;
    ASSERT_EQ(run_browser(engine, "wait\nlook big\n", out.path, {"QDX_DEFAULT_FONT_SIZE=32"}), "");
    EXPECT_GE(look_value(out.file("look-big.txt"), "prompt"), 32) << out.file("look-big.txt");
    EXPECT_GE(look_value(out.file("look-big.txt"), "boxFont"), 32);
}

// A paste of 1,000 and of 10,000 answers: every one is taken, in a time
// that grows with the lines, not their square. The times are printed, not
// held to a figure.
TEST_P(Browser, ALargePasteIsTakenWhole) {
    const Engine& engine = GetParam();
    if (!engine.pastes) GTEST_SKIP() << engine.name << " fills a synthetic paste with nothing";
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    OutDir out;
    const std::string steps = "paste-lines 1000 0\ntype 1\ntype n\ntype n\nend\nagain\n"
                              "paste-lines 10000 0\ntype 1\ntype n\ntype n\nend\n";
    ASSERT_EQ(run_browser(engine, steps, out.path), "");
    for (int n : {1000, 10000}) {
        const std::string t = out.file("transcript-" + std::to_string(n == 1000 ? 1 : 2) + ".txt");
        size_t asked = 0;
        const std::string q = as_shown(copies_question);
        for (size_t at = t.find(q); at != std::string::npos; at = t.find(q, at + 1)) ++asked;
        EXPECT_EQ(asked, static_cast<size_t>(n) + 1) << n;
        std::cout << engine.name << ": " << n << " pasted lines taken in "
                  << out.file("paste-" + std::to_string(n) + ".txt") << " ms\n";
    }
    EXPECT_EQ(out.file("exit-2.txt"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Engines, Browser,
    ::testing::Values(Engine{"chromium", {"chromium"}, true},
                      // Firefox fills a synthetic paste event with nothing.
                      Engine{"firefox", {"firefox-esr"}, false},
                      Engine{"webkit", {"WebKitWebDriver", "Xvfb", "/usr/bin/python3"}, true}),
    [](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.name); });

}  // namespace
