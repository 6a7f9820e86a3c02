// qdx.html: its WebAssembly module under node against the Linux program,
// and the page itself in real browsers.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "cannot_run.hpp"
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

// What another seller's texts add to the page, at most: each character
// beyond the default texts' in the module (gzipped, as base64, a byte and
// a half at most), the product's name four times more and the contact's
// paragraph with its style in the page itself.
size_t seller_bytes_beyond_default() {
    const qdx::Settings& s = expected::seller;
    auto beyond = [](const char* text, size_t shipped) {
        const size_t n = std::string(text).size();
        return n > shipped ? n - shipped : 0;
    };
    const size_t product = beyond(s.product, 3), contact = beyond(s.buyer_contact, 0);
    const size_t texts = 3 * product + beyond(s.version, 3) + beyond(s.payee_name, 19) +
                         beyond(s.payee_street, 28) + beyond(s.payee_town, 21) +
                         beyond(s.payee_postal, 15) + beyond(s.home_region, 15) + contact;
    return texts * 3 / 2 + 4 * product + (contact > 0 ? contact + 64 : 0);
}

// One file, that asks for nothing else: no source, link or address of any
// other file or host; one inline script, one inline style, and a policy that
// lets only them run; 20 KiB from the default settings.
TEST(WebPage, OneSmallSelfContainedFile) {
    const std::string html = files::read_file(page);
    ASSERT_FALSE(html.empty());
    EXPECT_LE(html.size(), 20u * 1024u + seller_bytes_beyond_default());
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

// How buyers reach the seller, under the dialog, when the seller gives it;
// nothing in its place when not.
TEST(WebPage, SaysHowToReachTheSellerWhenTheSellerGivesIt) {
    const std::string html = files::read_file(page);
    std::string contact;
    for (const char c : std::string(expected::seller.buyer_contact.text)) {
        if (c == '&') contact += "&amp;";
        else if (c == '<') contact += "&lt;";
        else if (c == '>') contact += "&gt;";
        else contact += c;
    }
    if (contact.empty())
        EXPECT_EQ(html.find("id=\"contact\""), std::string::npos);
    else
        EXPECT_NE(html.find("<p id=\"contact\">" + contact + "</p>\n</main>"), std::string::npos);
}

// ---- The page in real browsers ---------------------------------------------

// What a terminal shows: the program's standard output and error with CR LF
// as line ends, and each answer echoed where it was typed.
std::string as_shown(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    return text;
}

// The dialog up to the print question, each answer typed after its prompt
// (one copy is not asked for its diskettes).
std::string answered(unsigned copies, unsigned diskettes, const std::string& delivery) {
    using namespace expected;
    return start + copies_question + std::to_string(copies) + "\n" +
           (copies > 1 ? diskettes_question(copies) + std::to_string(diskettes) + "\n" : "") +
           delivery_question + delivery + "\n" + crlf +
           summary(copies, diskettes, static_cast<char>(std::toupper(delivery[0]))) +
           print_question;
}

// The worked example's answers as typed: its copies and diskettes (6 and
// 2 where the seller's largest order takes them).
const std::string example_c = expected::example_copies_text;
const std::string example_d = expected::example_diskettes_text;
// The steps that type each answer.
std::string typing(const std::vector<std::string>& answers) {
    std::string steps;
    for (const std::string& a : answers) steps += "type " + a + "\n";
    return steps;
}
// The example's answers up to the delivery question, typed.
std::string typing_example() {
    return typing(expected::example_asks_diskettes ? std::vector<std::string>{example_c, example_d}
                                                   : std::vector<std::string>{example_c});
}

// Where a test's steps answer the diskettes question, which the seller's
// settings may not ask.
#define QDX_NEED_DISKETTES_QUESTION()                                                       \
    if (!expected::example_asks_diskettes)                                                   \
    GTEST_SKIP() << "these steps answer the diskettes question, which an order of one copy, " \
                    "the seller's largest, is not asked"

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
    process::Result r = process::run(o, node);
    // WebKit's driver ends the session when the browser's web process dies,
    // which it did once in many runs, steps that passed alone. The steps
    // are run once more, said here; a page that hangs or crashes it again
    // fails.
    if (r.exit_code != 0 && r.err.find("session deleted because of page crash or hang") !=
                                std::string::npos) {
        std::cout << engine.name << " lost its page; the steps again, once. It said: " << r.err;
        r = process::run(o, node);
    }
    unlink(name);
    return r.exit_code == 0 ? "" : "exit " + std::to_string(r.exit_code) + ": " + r.err;
}

class Browser : public ::testing::TestWithParam<Engine> {};

// How far from the top of its first page, in points, a PDF's first word is.
double first_word_top(const std::string& pdf) {
    process::Options o;
    o.args = {"-bbox", "-f", "1", "-l", "1", pdf, "-"};
    const process::Result r = process::run(o, "/usr/bin/pdftotext");
    std::smatch m;
    if (!std::regex_search(r.out, m, std::regex("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"")))
        return -1;
    return std::stod(m[1].str());
}

// Three dialogs typed key by key in one page load, "Start again" between
// them, Ctrl-D pressed in the second left to the browser; the print layout
// of the last on Letter and on A4; the page from a static host and from
// disk.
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

// The engine's tools, or the test fails where every test must run, else
// is skipped.
#define QDX_NEED_ENGINE(engine)                    \
    for (const std::string& tool : (engine).tools) \
        if (!process::on_path(tool)) QDX_CANNOT_RUN() << (engine).name << " needs " << tool

TEST_P(Browser, DialogsTypedAsABuyerTypesThem) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    const std::string form = expected::form(example_summary('Y'));
    // The worked example's answers up to the print question (6, 2 and y
    // where the seller's largest order takes them).
    const std::vector<std::string> a = dialogs::order(example_copies, example_diskettes, "y");
    std::string pasted, listed;
    for (const std::string& answer : a) {
        pasted += answer + "\\n";
        listed += answer + " ";
    }
    // Refused answers, then a whole order not printed; Ctrl-D in the empty
    // box, and the order goes on; a printed order, its first answers pasted:
    // a line refused and what follows its line end kept in the box, then
    // that ended and two lines more.
    std::vector<std::string> after_ctrl_d = dialogs::order(example_copies, example_diskettes, "n");
    after_ctrl_d.erase(after_ctrl_d.begin());
    std::string steps = "type 0\n" + typing(a) + "type N\nend\nagain\n" + "type " + example_c +
                        "\nctrl-d\n" + typing(after_ctrl_d) + "type n\nend\nagain\n";
    // (`pasted` without its first answer: what ends the kept line, and the
    // lines after it.)
    steps += engine.pastes ? "paste 0\\n" + example_c + "\nwait\nlook kept\npaste " +
                                 pasted.substr(example_c.size()) + "\n"
                           : typing(a);
    steps += "type Y\nend\npdf " + listed + "Y\nnarrow\ndisk\n";

    char name[] = "/tmp/qdx-web-out-XXXXXX";
    const std::string out = mkdtemp(name);
    ASSERT_EQ(run_browser(engine, steps, out), "");
    auto file = [&out](const std::string& f) { return files::read_file(out + "/" + f); };

    EXPECT_EQ(file("transcript-1.txt"),
              as_shown(start + copies_question + "0\n" +
                       answered(example_copies, example_diskettes, "y").substr(start.size()) + "N\n"));
    EXPECT_EQ(file("status-1.txt"), "No order form was printed. Start again for a new order.");
    EXPECT_EQ(file("exit-1.txt"), "0");
    EXPECT_EQ(file("prints-1.txt"), "0");

    // Ctrl-D is the browser's (a bookmark): the page does not take it, and
    // the program goes on waiting for the answer.
    EXPECT_EQ(file("keys.txt"), "Control left\nd left");
    EXPECT_EQ(file("transcript-2.txt"), as_shown(answered(example_copies, example_diskettes, "n") + "n\n"));
    EXPECT_EQ(file("status-2.txt"), "No order form was printed. Start again for a new order.");
    EXPECT_EQ(file("exit-2.txt"), "0");
    EXPECT_EQ(file("prints-2.txt"), "0");

    // Pasted lines are shown as the program reads them, each after the
    // prompt it answers, as typed ones are; what was pasted after the
    // refused line is still in the box, with the hint.
    if (engine.pastes) {
        EXPECT_EQ(look_text(file("look-kept.txt"), "value"), example_c);
        EXPECT_FALSE(look_text(file("look-kept.txt"), "hint").empty());
    }
    EXPECT_EQ(file("transcript-3.txt"),
              as_shown(start + (engine.pastes ? copies_question + "0\n" : "") +
                       answered(example_copies, example_diskettes, "y").substr(start.size()) + "Y\n"));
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
        // The page leaves no margin of its own, where a browser prints its
        // header (the date and the title) and its footer (the page's
        // address): the form's first line is as high on the paper as the
        // sheet's own margin puts it, inside the printable area. Chromium's
        // driver prints the page's margins as the page sets them.
        if (std::string(engine.name) == "chromium") {
            const double top = first_word_top(out + "/" + paper);
            EXPECT_GE(top, 0.25 * 72) << paper;
            EXPECT_LT(top, 0.5 * 72) << paper;
        }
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

// Text outside Latin-1, typed and pasted, reaches the program as the UTF-8
// a terminal sends: each of these is refused, as the Linux program refuses
// it, and none is taken for another answer. Ctrl-D sends nothing, with
// text in the box (the box keeps it) or in the empty box: the program
// waits on for the answer.
TEST_P(Browser, AnswersAreTheBytesATerminalSends) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    const std::vector<std::string> odd = {"да", "ı", "5Ċ1", "《", "\xE2\x80\x8A", "😀",
                                          "e\xCC\x81", "αβ", "中文"};
    // The worked example's answers, "ř" refused at the delivery question.
    std::vector<std::string> rest = dialogs::order(example_copies, example_diskettes, "ř");
    rest.insert(rest.end(), {"y", "n"});
    const std::string disks_asked =
        example_asks_diskettes ? diskettes_question(example_copies) : std::string();
    std::string steps, typed = start, lines, pasted = start;
    for (const std::string& o : odd) {
        lines += o + "\n";
        pasted += copies_question + o + "\n";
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
    const std::string program_out = start + dialogs::times(copies_question, 10) + disks_asked +
                                    dialogs::times(delivery_question, 2) +
                                    crlf + example_summary('Y') + print_question;
    steps += "end\nagain\n";
    // Pasted with one more line than the dialog reads.
    if (engine.pastes) {
        std::string paste = lines + "y\n";
        for (size_t at; (at = paste.find('\n')) != std::string::npos;) paste.replace(at, 1, "\\n");
        steps += "paste " + paste + "\nend\nagain\n";
    }
    std::vector<std::string> after_ctrl_d = dialogs::order(example_copies, 1, "y");
    after_ctrl_d.erase(after_ctrl_d.begin());
    steps += "keys " + example_c + "\nctrl-d\nlook ctrl-d\nenter\nctrl-d\n" + typing(after_ctrl_d) +
             "type n\nend\n";

    // The Linux program, given the same UTF-8.
    process::Options o;
    o.input = lines;
    const process::Result linux_run = process::run(o, QDX_PROGRAM);
    EXPECT_EQ(linux_run.out, program_out);
    EXPECT_EQ(linux_run.exit_code, 0);

    OutDir out;
    ASSERT_EQ(run_browser(engine, steps, out.path), "");
    const std::string rest_shown = copies_question + example_c + "\n" +
                                   (example_asks_diskettes ? disks_asked + example_d + "\n" : "") +
                                   delivery_question + "ř\n" + delivery_question + "y\n" + crlf +
                                   example_summary('Y') + print_question + "n\n";
    typed += rest_shown;
    EXPECT_EQ(out.file("transcript-1.txt"), as_shown(typed));
    EXPECT_EQ(out.file("exit-1.txt"), "0");
    int dialog = 2;
    if (engine.pastes) {
        // Each pasted line after the prompt it answers; the program ended
        // before it read the last, which is not in the dialog.
        EXPECT_EQ(out.file("transcript-2.txt"), as_shown(pasted + rest_shown));
        EXPECT_EQ(out.file("exit-2.txt"), "0");
        dialog = 3;
    }
    // Ctrl-D sent nothing and left "6" (the example's copies) in the box;
    // Enter sent it.
    EXPECT_EQ(look_text(out.file("look-ctrl-d.txt"), "value"), example_c);
    const std::string n = std::to_string(dialog);
    EXPECT_EQ(out.file("keys.txt"), "Control left\nd left");
    EXPECT_EQ(out.file("transcript-" + n + ".txt"), as_shown(answered(example_copies, 1, "y") + "n\n"));
    EXPECT_EQ(out.file("exit-" + n + ".txt"), "0");
    EXPECT_EQ(out.file("errors.txt"), "");
}

// A buyer on a phone, upright, on its side and zoomed to 200 %: text at 16
// px or more, the summary at the questions' size within the screen, the box
// and the buttons 44 px tall (Send 44 px wide too, and sending as Enter
// does) and the box in view after every answer; the number
// keypad at a number question, Yes and No at a letter question; a hint
// after a refused answer; at the end the focus on the status line, and two
// more Enters change nothing. axe-core finds nothing, light or dark.
TEST_P(Browser, ABuyerOnAPhone) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    QDX_NEED_DISKETTES_QUESTION();
    const std::string& c = example_c;
    const std::string& d = example_d;
    // Refused diskettes: 3 more than the copies (9 for 6).
    const std::string too_many = std::to_string(example_copies + 3);
    const std::string steps =
        "viewport 390 844\nwait\nlook 0\naxe start\n"
        "type 0\nlook 1\ntype 5x\nlook 2\ntype " + c + "\nlook 3\ntype " + too_many +
        "\nlook 4\nkeys " + d + "\nclick #send\n"
        "look 5\n"
        "type x\nlook 6\nclick #yes\nlook 7\naxe summary\ntype maybe\nlook 8\ntype yes\nlook 9\n"
        "click #yes\nlook 10\nend\nlook end\naxe end\nenter\nenter\nend\n"
        "dark\naxe end-dark\nagain\nviewport 844 390\nwait\naxe start-dark\nlook 11\ntype " + c +
        "\nlook 12\ntype " + d + "\nlook 13\nclick #no\nlook 14\nclick #no\nend\nlook 15\n"
        // At 200 % zoom the same phone is 195 CSS px wide.
        "again\nviewport 195 422\nwait\nlook 16\ntype " + c + "\nlook 17\ntype " + d +
        "\nlook 18\ntype y\nlook 19\n";
    OutDir out;
    ASSERT_EQ(run_browser(engine, steps, out.path), "");

    const std::string transcript =
        start + copies_question + "0\n" + copies_question + "5x\n" + copies_question + c + "\n" +
        diskettes_question(example_copies) + too_many + "\n" + diskettes_question(example_copies) +
        d + "\n" + delivery_question + "x\n" +
        delivery_question + "Y\n" + crlf + example_summary('Y') + print_question + "maybe\n" +
        print_question + "yes\n" + print_question + "Y\n";
    EXPECT_EQ(out.file("transcript-1.txt"), as_shown(transcript));
    EXPECT_EQ(out.file("prints-1.txt"), "1");
    EXPECT_EQ(out.file("exit-1.txt"), "0");
    // Two more Enters: nothing cleared, no second print dialog.
    EXPECT_EQ(out.file("transcript-2.txt"), as_shown(transcript));
    EXPECT_EQ(out.file("prints-2.txt"), "0");
    EXPECT_EQ(out.file("status-2.txt"), out.file("status-1.txt"));
    EXPECT_EQ(out.file("transcript-3.txt"),
              as_shown(start + copies_question + c + "\n" + diskettes_question(example_copies) + d +
                       "\n" + delivery_question + "N\n" + crlf + example_summary('N') + print_question +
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
        EXPECT_EQ(look_value(look, "questionInView"), 1) << "zoomed, look " << i << ": " << look;
        EXPECT_GE(look_value(look, "targetsApart"), 8) << "zoomed, look " << i << ": " << look;
        EXPECT_EQ(look_value(look, "overflow"), 0) << "zoomed, look " << i << ": " << look;
        EXPECT_GE(look_value(look, "box"), 44) << "zoomed, look " << i << ": " << look;
    }
    for (int i = 0; i <= 15; ++i) {
        const std::string look = out.file("look-" + std::to_string(i) + ".txt");
        const std::string what = "look " + std::to_string(i) + ": " + look;
        EXPECT_GE(look_value(look, "prompt"), 16) << what;
        EXPECT_GE(look_value(look, "boxFont"), 16) << what;
        EXPECT_EQ(look_value(look, "overflow"), 0) << what;
        EXPECT_EQ(look_value(look, "inView"), 1) << what;
        if (look_value(look, "buttons") > 0) EXPECT_GE(look_value(look, "buttons"), 44) << what;
        if (look_value(look, "rows") > 0) {
            EXPECT_EQ(look_value(look, "rowFont"), look_value(look, "prompt")) << what;
            EXPECT_LE(look_value(look, "amountsRight"), look_value(look, "width")) << what;
        }
        EXPECT_GE(look_value(look, "targetsApart"), 8) << what;
        if (i == 10 || i == 15) {  // the dialog has ended: the box gone
            EXPECT_EQ(look_text(look, "focus"), "status") << what;
            EXPECT_EQ(look_value(look, "send"), 0) << what;
            EXPECT_EQ(look_value(look, "box"), 0) << what;
            EXPECT_EQ(look_value(look, "endInView"), 1) << what;
            continue;
        }
        EXPECT_GE(look_value(look, "box"), 44) << what;
        EXPECT_EQ(look_value(look, "questionInView"), 1) << what;
        EXPECT_EQ(look_value(look, "hintInView"), 1) << what;
        EXPECT_GE(look_value(look, "send"), 44) << what;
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

// Every layout a buyer on a phone may have: 320 x 568, 390 x 844, and
// 390 x 450 as with the on-screen keyboard up; with and without the text
// spacing a reader may set; at the default font and (where the engine's
// profile can set it) a 32 px default font. At every question, when it is
// asked and after each answer not taken: the whole question, the hint and
// the box in the visual viewport together, every two targets 8 px apart
// or more, nothing wider than the screen. With the summary on screen, no
// "$" on another line than its amount. At the end, Print or Start again in
// view. The largest order reaches every row of the price list.
TEST_P(Browser, EveryLayoutShowsWhatTheBuyerNeeds) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    struct Layout {
        const char* name;
        const char* viewport;
        bool spacing;
    };
    const std::vector<Layout> layouts = {
        {"320x568", "320 568", false}, {"390x844", "390 844", false},
        {"390x450", "390 450", false}, {"320x568 spaced", "320 568", true},
        {"390x844 spaced", "390 844", true}, {"390x450 spaced", "390 450", true}};
    // The answers, and whether each is refused; a look when each question
    // waits, and one at the end.
    // (An order of one copy, where that is the most, is not asked for its
    // diskettes: two answers fewer, and a question.)
    const bool disks = most > 1;
    std::vector<std::pair<std::string, bool>> answers = {{"0", true}, {most_text, false}};
    std::vector<std::string> questions = {copies_prompt};
    if (disks) {
        answers.insert(answers.end(), {{too_many_text, true}, {"2", false}});
        questions.push_back(diskettes_question(most).substr(2));
    }
    answers.insert(answers.end(), {{"x", true}, {"y", false}, {"maybe", true}, {"n", false}});
    questions.insert(questions.end(), {delivery_question.substr(2), print_question.substr(2)});
    // The looks from the one after the delivery answer on see the summary.
    const size_t summary_from = disks ? 6 : 4;
    std::string steps;
    for (size_t l = 0; l < layouts.size(); ++l) {
        steps += std::string("viewport ") + layouts[l].viewport + "\nspacing" +
                 (layouts[l].spacing ? "" : " off") + "\nagain\nwait\nlook " +
                 std::to_string(l) + "-0\n";
        for (size_t a = 0; a < answers.size(); ++a)
            steps += "type " + answers[a].first + "\nlook " + std::to_string(l) + "-" +
                     std::to_string(a + 1) + "\n";
        steps += "end\n";
    }
    const std::string transcript =
        start + copies_question + "0\n" + copies_question + most_text + "\n" +
        (disks ? diskettes_question(most) + too_many_text + "\n" + diskettes_question(most) + "2\n"
               : "") +
        delivery_question + "x\n" + delivery_question + "y\n" + crlf +
        summary(most, disks ? 2 : 1, 'Y') + print_question + "maybe\n" + print_question + "n\n";
    std::vector<std::pair<std::string, std::vector<std::string>>> fonts = {{"", {}}};
    if (std::string(engine.name) != "webkit")
        fonts.push_back({", 32 px", {"QDX_DEFAULT_FONT_SIZE=32"}});
    for (const auto& [font, env] : fonts) {
        OutDir out;
        ASSERT_EQ(run_browser(engine, steps, out.path, env), "");
        for (size_t l = 0; l < layouts.size(); ++l) {
            const std::string name = layouts[l].name + font;
            EXPECT_EQ(out.file("transcript-" + std::to_string(l + 1) + ".txt"),
                      as_shown(transcript))
                << name;
            for (size_t a = 0; a <= answers.size(); ++a) {
                const std::string look =
                    out.file("look-" + std::to_string(l) + "-" + std::to_string(a) + ".txt");
                const std::string what = name + ", look " + std::to_string(a) + ": " + look;
                EXPECT_GE(look_value(look, "targetsApart"), 8) << what;
                EXPECT_EQ(look_value(look, "overflow"), 0) << what;
                if (a == answers.size()) {
                    EXPECT_EQ(look_value(look, "endInView"), 1) << what;
                    continue;
                }
                // The question that waits: asked again after a refused
                // answer, with the hint.
                const bool refused = a > 0 && answers[a - 1].second;
                EXPECT_EQ(look_text(look, "question"), questions[a / 2]) << what;
                EXPECT_EQ(!look_text(look, "hint").empty(), refused) << what;
                EXPECT_EQ(look_value(look, "questionInView"), 1) << what;
                EXPECT_EQ(look_value(look, "hintInView"), 1) << what;
                EXPECT_EQ(look_value(look, "boxInView"), 1) << what;
                if (a >= summary_from) EXPECT_EQ(look_value(look, "dollarsSplit"), 0) << what;
            }
        }
        EXPECT_EQ(out.file("errors.txt"), "");
        if (HasFailure()) break;
    }
}

// The on-screen keyboard coming up once the question is on screen (the
// visual viewport 844 px tall, then 450): the question, the hint and the
// box are brought back into view together, at the default font and at 32 px.
TEST_P(Browser, TheKeyboardComingUpKeepsTheQuestionInView) {
    const Engine& engine = GetParam();
    if (std::string(engine.name) == "webkit")
        GTEST_SKIP() << "WebKit's driver sizes the window only";
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{}, std::vector<std::string>{"QDX_DEFAULT_FONT_SIZE=32"}}) {
        OutDir out;
        ASSERT_EQ(run_browser(engine,
                              "viewport 390 844\nspacing\nagain\ntype 0\nlook low\n"
                              "viewport 390 450\nlook up\n",
                              out.path, env),
                  "");
        for (const char* stage : {"low", "up"}) {
            const std::string look = out.file(std::string("look-") + stage + ".txt");
            const std::string what =
                std::string(stage) + (env.empty() ? "" : ", 32 px") + ": " + look;
            EXPECT_EQ(look_value(look, "view"), std::string(stage) == "up" ? 450 : 844) << what;
            EXPECT_FALSE(look_text(look, "hint").empty()) << what;
            EXPECT_EQ(look_value(look, "questionInView"), 1) << what;
            EXPECT_EQ(look_value(look, "hintInView"), 1) << what;
            EXPECT_EQ(look_value(look, "boxInView"), 1) << what;
        }
        EXPECT_EQ(out.file("errors.txt"), "");
    }
}

// "Start again" during the order: at a later question, at a refused
// answer, while a long paste is still being read, and while the program
// is still being made ready (its module held). Each gives a fresh
// order at the copies question, the box focused and in view; nothing of the
// order left is shown or taken in the new one.
TEST_P(Browser, StartAgainDuringTheOrder) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    // The orders of 5, 4, 3 and 2 copies, or as many as an order takes
    // where that is fewer; the first left at a refused answer (3 diskettes
    // past the copies), the second at the delivery question.
    const unsigned five = at_most(5), four = at_most(4), three = at_most(3), two = at_most(2);
    std::string steps = "type " + example_c + "\ntype " + std::to_string(example_copies + 3) +
                        "\nlook left\nagain\nwait\nlook fresh\n" +
                        typing(dialogs::order(five, 1, "y")) + "type n\nend\nagain\n" +
                        typing(two > 1 ? std::vector<std::string>{"2", "2"} : std::vector<std::string>{"1"}) +
                        "again\n" + typing(dialogs::order(four, 1, "n")) + "type n\nend\n";
    // The button moves down as the pasted lines are shown: it is pressed from
    // the keyboard.
    const bool pasting = engine.pastes;
    if (pasting) {
        std::string many;
        for (int i = 0; i < 5000; ++i) many += "0\\n";
        steps += "again\nwait\npaste " + many + "\nactivate #again\nwait\nlook after-paste\n" +
                 typing(dialogs::order(three, at_most(2), "y")) + "type n\nend\n";
    }
    steps += "hold\nrelease\nagain\nrelease\nrelease\n" + typing(dialogs::order(two, 1, "y")) +
             "type n\nend\n";
    OutDir out;
    ASSERT_EQ(run_browser(engine, steps, out.path), "");
    EXPECT_FALSE(look_text(out.file("look-left.txt"), "hint").empty());
    for (const char* name : {"fresh", "after-paste"}) {
        if (!pasting && std::string(name) == "after-paste") continue;
        const std::string look = out.file(std::string("look-") + name + ".txt");
        EXPECT_EQ(look_text(look, "question"), copies_prompt) << name << ": " << look;
        EXPECT_EQ(look_text(look, "focus"), "answer") << name << ": " << look;
        EXPECT_EQ(look_text(look, "hint"), "") << name << ": " << look;
        EXPECT_EQ(look_value(look, "questionInView"), 1) << name << ": " << look;
        EXPECT_EQ(look_value(look, "boxInView"), 1) << name << ": " << look;
        EXPECT_EQ(look_value(look, "againShown"), 1) << name << ": " << look;
    }
    // The dialog after each start again is that order's alone.
    EXPECT_EQ(out.file("transcript-1.txt"), as_shown(answered(five, 1, "y") + "n\n"));
    EXPECT_EQ(out.file("transcript-2.txt"), as_shown(answered(four, 1, "n") + "n\n"));
    if (pasting)
        EXPECT_EQ(out.file("transcript-3.txt"), as_shown(answered(three, at_most(2), "y") + "n\n"));
    const std::string held = pasting ? "4" : "3";
    EXPECT_EQ(out.file("transcript-" + held + ".txt"), as_shown(answered(two, 1, "y") + "n\n"));
    for (const char* n : {"1", "2"}) EXPECT_EQ(out.file(std::string("exit-") + n + ".txt"), "0");
    EXPECT_EQ(out.file("errors.txt"), "");
}

// The text of a PDF, its lines' spaces run together.
std::string pdf_text(const std::string& pdf) {
    process::Options o;
    o.args = {pdf, "-"};
    const process::Result r = process::run(o, "/usr/bin/pdftotext");
    return std::regex_replace(r.out, std::regex("[ \t]+"), " ");
}

// The page's own print (the browser's Print, Ctrl-P) while no order form
// is printed, in the order and after it: what the screen shows of the
// order, the dialog and the priced summary, without the box, the buttons,
// the hint or the line at the end. Once the form is printed, the page
// prints the form alone (every line of it: DialogsTypedAsABuyerTypesThem).
TEST_P(Browser, ThePagePrintsTheOrderAsShown) {
    const Engine& engine = GetParam();
    if (std::string(engine.name) == "webkit") GTEST_SKIP() << "WebKit's driver cannot print";
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    OutDir out;
    ASSERT_EQ(run_browser(engine,
                          "type 0\n" + typing_example() + "type y\ntype maybe\nprint summary\ntype n\nend\n"
                          "print end\nagain\n" + typing_example() + "type y\ntype Y\nend\nprint form\n",
                          out.path),
              "");
    const std::string trimmed = " \r\n:";
    auto words = [&trimmed](std::string line) {
        line = std::regex_replace(line, std::regex(" +"), " ");
        const size_t from = line.find_first_not_of(trimmed);
        if (from == std::string::npos) return std::string();
        return line.substr(from, line.find_last_not_of(trimmed) - from + 1);
    };
    for (const char* stage : {"summary", "end"}) {
        const std::string printed = pdf_text(out.path + "/print-" + stage + ".pdf");
        const std::string what = std::string(stage) + ":\n" + printed;
        for (const std::string& said : {banner, notice, copies_prompt,
                                        question_after_copies(example_copies), delivery_question,
                                        print_question})
            EXPECT_NE(printed.find(words(said)), std::string::npos)
                << words(said) << " in " << what;
        // Every line of the summary, its label and its amount.
        for (const std::string& line : lines_of(example_summary('Y'))) {
            std::smatch m;
            if (!std::regex_search(line, m, std::regex("^ *(.*?)[ .]*\\$ *(\\S+)"))) continue;
            EXPECT_NE(printed.find(words(m[1].str())), std::string::npos) << m[1] << " in " << what;
            EXPECT_NE(printed.find(m[2].str()), std::string::npos) << m[2] << " in " << what;
        }
        for (const char* control : {"Your answer", "Send", "Yes", "Start again", "Print the order",
                                    "Not taken", "order form was printed"})
            EXPECT_EQ(printed.find(control), std::string::npos) << control << " in " << what;
    }
    const std::string form = pdf_text(out.path + "/print-form.pdf");
    EXPECT_NE(form.find(words(lines_of(expected::form(example_summary('Y')))[0])), std::string::npos)
        << form;
    EXPECT_EQ(form.find(words(copies_prompt)), std::string::npos) << form;
    EXPECT_EQ(out.file("errors.txt"), "");
}

// A browser whose default font is 32 px: the dialog grows with it.
TEST_P(Browser, ALargerDefaultFontGrowsTheDialog) {
    const Engine& engine = GetParam();
    if (std::string(engine.name) == "webkit")
        GTEST_SKIP() << "set in Chromium's and Firefox's profiles";
    QDX_NEED_ENGINE(engine);
    OutDir out;
    ASSERT_EQ(run_browser(engine, "wait\nlook big\n", out.path, {"QDX_DEFAULT_FONT_SIZE=32"}), "");
    EXPECT_GE(look_value(out.file("look-big.txt"), "prompt"), 32) << out.file("look-big.txt");
    EXPECT_GE(look_value(out.file("look-big.txt"), "boxFont"), 32);
}

// A paste of 1,000 and of 10,000 answers: every one is taken, in a time
// that grows with the lines, not their square, and the page never stops
// for 200 ms or more meanwhile. The times are printed, not held to a
// figure.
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
                  << out.file("paste-" + std::to_string(n) + ".txt") << " ms, the page at most "
                  << out.file("freeze-" + std::to_string(n) + ".txt") << " ms without a turn\n";
        // The page stays responsive meanwhile.
        EXPECT_LT(std::stoi(out.file("freeze-" + std::to_string(n) + ".txt")), 200) << n;
    }
    EXPECT_EQ(out.file("exit-2.txt"), "0");
}

// The summary as readable as the questions, 320 and 390 px wide, at the
// browser's text size, with the text spacing a reader may set and (in
// Chromium and Firefox, whose profiles set it) a 32 px default font: each
// line at the questions' size, every amount on screen with its right end
// under the others', no dot leader, nothing wider than the screen nor
// scrolling sideways, axe-core clean. What the dialog holds stays the
// terminal's bytes.
TEST_P(Browser, TheSummaryIsAsReadableAsTheQuestions) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    const std::vector<std::string> cases = {"320", "390", "320 spacing", "390 spacing"};
    std::string steps;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string width = cases[i].substr(0, 3);
        if (i != 0) steps += "again\n";
        steps += "viewport " + width + " 700\n";
        if (cases[i].size() > 3) steps += "spacing\n";
        steps += typing_example() + "type y\nlook " + std::to_string(i) + "\naxe " +
                 std::to_string(i) + "\ntype n\nend\n";
    }
    // The summary's lines with an amount (7 for the worked example).
    double summary_rows = 0;
    for (const std::string& line : lines_of(example_summary('Y')))
        if (line.find('$') != std::string::npos) ++summary_rows;
    std::vector<std::vector<std::string>> runs = {{}};
    if (std::string(engine.name) != "webkit") runs.push_back({"QDX_DEFAULT_FONT_SIZE=32"});
    for (const std::vector<std::string>& env : runs) {
        OutDir out;
        ASSERT_EQ(run_browser(engine, steps, out.path, env), "");
        const double font = env.empty() ? 16 : 32;
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string look = out.file("look-" + std::to_string(i) + ".txt");
            const std::string what = cases[i] + (env.empty() ? "" : ", 32 px") + ": " + look;
            EXPECT_EQ(out.file("transcript-" + std::to_string(i + 1) + ".txt"),
                      as_shown(answered(example_copies, example_diskettes, "y") + "n\n"))
                << what;
            EXPECT_EQ(look_value(look, "rows"), summary_rows) << what;
            EXPECT_GE(look_value(look, "prompt"), font) << what;
            EXPECT_EQ(look_value(look, "rowFont"), look_value(look, "prompt")) << what;
            EXPECT_LE(look_value(look, "amountsRight"), look_value(look, "width")) << what;
            EXPECT_LE(look_value(look, "amountsApart"), 1) << what;
            EXPECT_EQ(look_value(look, "leaders"), 0) << what;
            EXPECT_EQ(look_value(look, "overflow"), 0) << what;
            EXPECT_LE(look_value(look, "logOverflow"), 0) << what;
            const std::string axe = out.path + "/axe-" + std::to_string(i) + ".txt";
            if (std::ifstream(axe).good()) EXPECT_EQ(files::read_file(axe), "") << what;
        }
        EXPECT_EQ(out.file("errors.txt"), "");
    }
}

// A line of Chromium's accessibility tree: the one of the element with
// this id, or the first whose role and name are these.
std::string ax_line(const std::string& tree, const std::string& start) {
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}
// What a question is called where it is not a prompt: without its " : ".
std::string question_text(std::string prompt) {
    if (prompt.rfind(expected::crlf, 0) == 0) prompt.erase(0, 2);
    return prompt.substr(0, prompt.size() - 3);
}

// What a screen reader is given, from Chromium's accessibility tree: the
// answer box named by the question that waits, and described by the hint
// once an answer was not taken, marked invalid until one is; the log not
// read as it grows, what is told a live region of its own from the start;
// Send, Yes and No described by the question too; each summary line one
// text, as it is said, no rule or dot leader read; at the end the focus on
// what says the outcome. axe-core finds nothing at any step.
TEST_P(Browser, AScreenReaderIsToldWhatIsSeen) {
    const Engine& engine = GetParam();
    if (std::string(engine.name) != "chromium") GTEST_SKIP() << "Chromium's tree alone is read";
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    OutDir out;
    ASSERT_EQ(run_browser(engine,
                          "wait\nax start\naxe start\ntype 0\nax refused\naxe refused\n"
                          "type 0\nax again\ntype " + example_c + "\nax taken\n" +
                              (example_asks_diskettes ? "type " + example_d + "\n" : "") +
                              "type y\nax summary\naxe summary\ntype n\nend\nax end\naxe end\n",
                          out.path),
              "");
    const std::string hint = "Not taken: a whole number from 1 to " + most_text + ".";
    auto box = [](const std::string& name, const std::string& description, bool invalid) {
        return "#answer\ttextbox\t\"" + name + "\"\t\"" + description + "\"\tinvalid=" +
               (invalid ? "true" : "false");
    };
    const std::string copies = question_text(copies_question);
    for (const auto& [step, name, description, invalid] :
         {std::tuple<std::string, std::string, std::string, bool>{"start", copies, "", false},
          {"refused", copies, hint, true},
          {"again", copies, hint, true},
          {"taken", question_text(question_after_copies(example_copies)), "", false},
          {"summary", question_text(print_question), "", false}}) {
        const std::string tree = out.file("ax-" + step + ".txt");
        EXPECT_EQ(ax_line(tree, "#answer\t").rfind(box(name, description, invalid), 0), 0u)
            << step << ": " << ax_line(tree, "#answer\t");
        EXPECT_NE(ax_line(tree, "#said\t").find("live=polite"), std::string::npos)
            << step << ": " << tree;
        EXPECT_NE(ax_line(tree, "#transcript\tlog\t"), "") << step << ": " << tree;
        EXPECT_EQ(ax_line(tree, "#transcript\t").find("live=polite"), std::string::npos)
            << step << ": " << ax_line(tree, "#transcript\t");
        EXPECT_EQ(ax_line(tree, "#send\tbutton\t\"Send\"\t\"" + question_text(step == "summary"
                                                                           ? print_question
                                                                       : step == "taken"
                                                                           ? question_after_copies(example_copies)
                                                                           : copies_question) +
                                    "\""),
                  ax_line(tree, "#send\t"))
            << step;
        // The hint is read when the answer is refused, each time.
        EXPECT_EQ(!ax_line(tree, "\tStaticText\t\"" + hint + "\"").empty(), invalid) << step;
    }
    const std::string summary_tree = out.file("ax-summary.txt");
    EXPECT_NE(ax_line(summary_tree, "#yes\tbutton\t\"Yes\"\t\"Print Order Form? (Y/N)\""), "");
    EXPECT_NE(ax_line(summary_tree, "#no\tbutton\t\"No\"\t\"Print Order Form? (Y/N)\""), "");
    // The subtotal and the total as they are said, from the summary's own
    // lines: "Subtotal: $134.00", "Total: $135.00, taxes included" for the
    // default settings.
    size_t summary_amounts = 0;
    for (const std::string& line : lines_of(example_summary('Y'))) {
        if (line.find('$') == std::string::npos) continue;
        ++summary_amounts;
        const std::string label = line.substr(line.find_first_not_of(' '));
        const size_t figure = line.find_first_not_of(' ', line.find('$') + 1);
        const std::string amount = line.substr(figure, line.find(' ', figure) - figure);
        std::string said;
        if (label.rfind("Subtotal:", 0) == 0) said = "Subtotal: $" + amount;
        if (label.rfind("Total:", 0) == 0) said = "Total: $" + amount + ", taxes included";
        if (!said.empty())
            EXPECT_NE(ax_line(summary_tree, "\tStaticText\t\"" + said + "\""), "")
                << said << " in\n" << summary_tree;
    }
    // One text for each of the summary's lines with an amount, and none of
    // its rules or leaders (what is told, its lines together, aside).
    size_t amounts = 0;
    std::istringstream lines(summary_tree);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("\tStaticText\t", 0) != 0 || line.find("\\n") != std::string::npos) continue;
        if (line.find("$") != std::string::npos) ++amounts;
        EXPECT_EQ(line.find("--"), std::string::npos) << line;
        EXPECT_EQ(line.find(".."), std::string::npos) << line;
    }
    EXPECT_EQ(amounts, summary_amounts) << summary_tree;
    // The end: the box is gone; the focus on the outcome, which is its
    // name.
    const std::string end_tree = out.file("ax-end.txt");
    EXPECT_EQ(ax_line(end_tree, "#answer\t"), "");
    EXPECT_EQ(ax_line(end_tree, "#status\t")
                  .rfind("#status\theading\t\"No order form was printed.", 0),
              0u)
        << ax_line(end_tree, "#status\t");
    EXPECT_NE(ax_line(end_tree, "#status\t").find("focused=true"), std::string::npos)
        << ax_line(end_tree, "#status\t");
    for (const char* step : {"start", "refused", "summary", "end"})
        EXPECT_EQ(out.file(std::string("axe-") + step + ".txt"), "") << step;
    EXPECT_EQ(out.file("errors.txt"), "");
}

// What is sent is what the box shows: Ctrl-Z is the browser's own undo,
// and sends nothing, in a full box or an empty one; whatever the undo left
// is what Enter then sends.
TEST_P(Browser, CtrlZUndoesAndSendsNothing) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    OutDir out;
    ASSERT_EQ(run_browser(engine,
                          "keys 60\nctrl-z\nkeys 6\nlook undone\nenter\nwait\nctrl-z\ntype 1\n"
                          "type y\ntype n\nend\n",
                          out.path),
              "");
    const std::string shown = look_text(out.file("look-undone.txt"), "value");
    std::cout << engine.name << ": 60, Ctrl-Z, 6 leaves \"" << shown << "\" in the box\n";
    ASSERT_TRUE(std::regex_match(shown, std::regex("[1-9][0-9]{0,2}"))) << shown;
    const unsigned copies = std::stoul(shown);
    // Where the seller's largest order is smaller, those copies are
    // refused, and the "1" typed next is the order's copies.
    const std::string transcript =
        copies <= most ? answered(copies, 1, "y")
                       : start + copies_question + shown + "\n" +
                             answered(1, 1, "y").substr(start.size());
    EXPECT_EQ(out.file("transcript-1.txt"), as_shown(transcript + "n\n"));
    EXPECT_EQ(out.file("exit-1.txt"), "0");
    EXPECT_EQ(out.file("errors.txt"), "");
}

// Answers sent before the program is ready, before the page's script has
// run and while its module is still being made ready, are taken first, in
// turn; what is typed and not yet sent stays in the box.
TEST_P(Browser, AnswersSentBeforeTheProgramIsReadyAreKept) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    using namespace expected;
    // The worked example's answers and "n" to print: the first sent early,
    // the second and third typed and not yet sent, the rest typed.
    std::vector<std::string> a = dialogs::order(example_copies, example_diskettes, "y");
    a.push_back("n");
    std::string steps = "hold\nearly " + a[0] + "\ntype-only " + a[1] +
                        "\nrelease\nlook started\nenter\ntype-only " + a[2] +
                        "\nrelease\nwait\nlook ready\nenter\n";
    for (size_t i = 3; i < a.size(); ++i) steps += "type " + a[i] + "\n";
    OutDir out;
    ASSERT_EQ(run_browser(engine, steps + "end\n", out.path), "");
    EXPECT_EQ(look_text(out.file("look-started.txt"), "value"), a[1]);
    EXPECT_EQ(look_text(out.file("look-ready.txt"), "value"), a[2]);
    EXPECT_EQ(out.file("transcript-1.txt"),
              as_shown(answered(example_copies, example_diskettes, "y") + "n\n"));
    EXPECT_EQ(out.file("exit-1.txt"), "0");
    EXPECT_EQ(out.file("errors.txt"), "");
}

// A browser that cannot run the page, without DecompressionStream (an old
// one) or without WebAssembly (a locked-down one), is told so in plain
// words, with the other ways to order that the page names without
// JavaScript; no error's name, no answer box, nothing to start again.
TEST_P(Browser, ABrowserThatCannotRunThePageIsToldSo) {
    const Engine& engine = GetParam();
    QDX_NEED_ENGINE(engine);
    const std::string html = files::read_file(page);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, std::regex("<noscript><p>This page needs JavaScript\\. "
                                                      "(.*)</p></noscript>")));
    const std::string ways = std::regex_replace(m[1].str(), std::regex("</?code>"), "");
    OutDir out;
    ASSERT_EQ(run_browser(engine,
                          "without DecompressionStream\naxe DecompressionStream\n"
                          "without WebAssembly\naxe WebAssembly\n",
                          out.path),
              "");
    for (const char* missing : {"DecompressionStream", "WebAssembly"}) {
        EXPECT_EQ(out.file(std::string("without-") + missing + ".txt"),
                  "{\"status\":\"This browser cannot run this page. " + ways +
                      "\",\"box\":false,\"log\":false,\"again\":false}")
            << missing;
        const std::string axe = out.path + "/axe-" + missing + ".txt";
        if (std::ifstream(axe).good()) EXPECT_EQ(files::read_file(axe), "") << missing;
    }
    EXPECT_EQ(out.file("errors.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Engines, Browser,
    ::testing::Values(Engine{"chromium", {"chromium"}, true},
                      // Firefox fills a synthetic paste event with nothing.
                      Engine{"firefox", {"firefox-esr"}, false},
                      Engine{"webkit", {"WebKitWebDriver", "Xvfb", "/usr/bin/python3"}, true}),
    [](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.name); });

// ---- What a screen reader says ----------------------------------------------

// Orca, headless, hearing the page in a real browser as a buyer types:
// tests/web/speech.cjs runs it on a display and buses of its own and
// writes down each utterance. One Orca at a time on a machine (it will not
// start beside another): a lock around the run.
struct Reader {
    const char* name;
    std::vector<std::string> tools;
};

void PrintTo(const Reader& reader, std::ostream* os) { *os << reader.name; }

class Speech : public ::testing::TestWithParam<Reader> {};

// Each utterance of OUT/said-NAME.txt, in the lines it has (the page ends
// a line that has no stop of its own with one).
std::vector<std::vector<std::string>> utterances(const std::string& said) {
    std::vector<std::vector<std::string>> all;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> sentences(1);
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                if (line[++i] == 'n') sentences.emplace_back();
                else sentences.back() += line[i];
            } else {
                sentences.back() += line[i];
            }
        }
        all.push_back(sentences);
    }
    return all;
}

// How many utterances or sentences in them say `text` (all of it, or with
// the stop the page adds).
size_t times_said(const std::vector<std::vector<std::string>>& said, const std::string& text) {
    size_t n = 0;
    for (const auto& u : said)
        for (const std::string& s : u) n += s == text || s == text + ".";
    return n;
}

std::string joined(const std::vector<std::vector<std::string>>& said) {
    std::string s;
    for (const auto& u : said) {
        for (const std::string& sentence : u) s += sentence + " | ";
        s += "\n";
    }
    return s;
}

// The summary's lines as a reader is told them, from the summary the
// settings give: the label, its amount, and what follows the amount in
// brackets after a comma; no rule and no dot leader.
std::vector<std::string> summary_as_said(const std::string& summary) {
    std::vector<std::string> said;
    for (const std::string& line : expected::lines_of(summary)) {
        const size_t dollar = line.rfind("   $");
        if (dollar == std::string::npos) continue;
        std::string label = std::regex_replace(line.substr(0, dollar), std::regex("[ .]+$"), "");
        label = std::regex_replace(std::regex_replace(label, std::regex("^ +"), ""),
                                   std::regex(" +"), " ");
        std::smatch m;
        const std::string rest = line.substr(dollar + 3);
        std::regex_match(rest, m, std::regex("(\\$ *\\S*) *(?:\\((.*)\\))?"));
        const std::string amount = std::regex_replace(m[1].str(), std::regex(" "), "");
        said.push_back(label + (label.back() == ':' ? " " : ": ") + amount +
                       (m[2].matched ? ", " + m[2].str() : ""));
    }
    return said;
}

// A whole order typed key by key, a refused answer first and again (by
// Enter, then by Send), one at a letter question, then Start again: each
// answer, question and hint (new or the same again) is said once, the
// summary's lines
// once each and in their order, apart; the log is not read again, nor is
// it named at each update; at the end the outcome is the first thing
// said, and no old question after it; after Start again the first
// question is said once.
void order_heard(const Reader& reader) {
    using namespace expected;
    QDX_NEED_DISKETTES_QUESTION();
    OutDir out;
    char name[] = "/tmp/qdx-speech-steps-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    files::write_file(name, "type abc\nsaid refused\ntype 0\nsaid repeated\nkeys " + too_many_text +
                                "\nkey Tab\nsaid send\nkey Return\nsaid sent\ntype " + example_c +
                                "\nsaid copies\ntype " + example_d + "\nsaid diskettes\ntype xyz\nsaid letter\ntype y\n"
                                "said summary\ntype n\nend\nsaid end\nkey Tab\nsaid tab\n"
                                "key Return\nwait\nsaid again\n");
    process::Options o;
    o.args = {"/tmp/qdx-orca.lock", node, QDX_SOURCE_DIR "/tests/web/speech.cjs",
              reader.name, page, name, out.path};
    o.timeout_seconds = 300;
    o.env = {"NODE_PATH=" QDX_NODE_MODULES};
    for (const char* v : {"HOME", "PATH", "TMPDIR", "USER"})
        if (const char* value = std::getenv(v)) o.env.push_back(std::string(v) + "=" + value);
    const process::Result r = process::run(o, "/usr/bin/flock");
    unlink(name);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(out.file("errors.txt"), "");

    auto said = [&out](const std::string& step) {
        return utterances(out.file("said-" + step + ".txt"));
    };
    auto question = [](const std::string& prompt) {
        return std::regex_replace(prompt, std::regex("^\r\n| +$"), "");
    };
    const std::string copies = question(copies_question);
    const std::string diskettes = question(diskettes_question(example_copies));
    const std::string delivery = question(delivery_question);
    const std::string print = question(print_question);
    const std::string hint = "Not taken: a whole number from 1 to " + most_text + ".";
    // The letters of the delivery question's brackets: "Y for yes or N for
    // no." for "(Y/N)".
    std::smatch yes_no;
    ASSERT_TRUE(
        std::regex_search(delivery_prompt, yes_no, std::regex("\\(([^()/]+)/([^()/]+)\\)")));
    const std::string letter_hint =
        "Not taken: " + yes_no[1].str() + " for yes or " + yes_no[2].str() + " for no.";
    // Nothing is read again: no banner, no answer of an earlier question,
    // no update named after the log.
    for (const std::string step :
         {"refused", "repeated", "sent", "copies", "diskettes", "letter", "summary", "end"}) {
        const auto s = said(step);
        const std::string all = joined(s);
        std::cout << reader.name << ", " << step << ":\n" << all;
        EXPECT_EQ(all.find(banner), std::string::npos) << step << ":\n" << all;
        EXPECT_EQ(all.find("The order dialog"), std::string::npos) << step << ":\n" << all;
    }
    // Each refused answer, its hint and the question asked again, once:
    // a new hint, the same hint again, and another (the question and the
    // hint as the name and description of the box the focus comes to, or
    // as the dialog tells them).
    for (const auto& [step, answer, hint_said, asked, other_hint] :
         {std::tuple<std::string, std::string, std::string, std::string, std::string>{
              "refused", "abc", hint, copies, letter_hint},
          {"repeated", "0", hint, copies, letter_hint},
          {"letter", "xyz", letter_hint, delivery, hint}}) {
        const auto s = said(step);
        const std::string all = joined(s);
        const std::string named_as = std::regex_replace(asked, std::regex(" :$"), "");
        EXPECT_EQ(times_said(s, answer), 1u) << step << ":\n" << all;
        EXPECT_EQ(times_said(s, hint_said), 1u) << step << ":\n" << all;
        EXPECT_NE(all.find(named_as), std::string::npos) << step << ":\n" << all;
        EXPECT_EQ(all.find(named_as), all.rfind(named_as)) << step << ":\n" << all;
        EXPECT_EQ(all.find(other_hint), std::string::npos) << step << ":\n" << all;
    }
    // Sent by the Send button, the answer is refused as the focus goes
    // back to the box: the question and the hint are said as it comes (the
    // box's name and description), once.
    const std::string named = std::regex_replace(copies, std::regex(" :$"), "");
    const auto sent = said("sent");
    EXPECT_EQ(times_said(sent, too_many_text), 1u) << joined(sent);
    EXPECT_EQ(times_said(sent, hint), 1u) << joined(sent);
    EXPECT_NE(joined(sent).find(named), std::string::npos) << joined(sent);
    EXPECT_EQ(joined(sent).find(named), joined(sent).rfind(named)) << joined(sent);
    // Each answer taken and the next question, once, in that order.
    for (const auto& [step, answer, next] :
         {std::tuple<std::string, std::string, std::string>{"copies", example_c, diskettes},
          {"diskettes", example_d, delivery}}) {
        const auto s = said(step);
        EXPECT_EQ(times_said(s, answer), 1u) << step << ":\n" << joined(s);
        EXPECT_EQ(times_said(s, next), 1u) << step << ":\n" << joined(s);
        EXPECT_EQ(joined(s).find(hint), std::string::npos) << step << ":\n" << joined(s);
    }
    // The summary: each line once, in its order, each a sentence of its
    // own, then the print question.
    const auto summary_said = said("summary");
    std::vector<std::string> sentences;
    for (const auto& u : summary_said) sentences.insert(sentences.end(), u.begin(), u.end());
    std::vector<std::string> wanted = {"y"};
    for (const std::string& line : summary_as_said(example_summary('Y'))) wanted.push_back(line);
    wanted.push_back(print);
    size_t at = 0;
    for (const std::string& line : wanted) {
        size_t found = at;
        while (found < sentences.size() && sentences[found] != line &&
               sentences[found] != line + ".")
            ++found;
        EXPECT_LT(found, sentences.size()) << "\"" << line << "\" not said, or not in order:\n"
                                           << joined(summary_said);
        if (found < sentences.size()) at = found + 1;
        EXPECT_EQ(times_said(summary_said, line), 1u) << line << ":\n" << joined(summary_said);
    }
    // The end: the outcome first; no question after it, nor the closed
    // box.
    const auto end = said("end");
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end[0][0].rfind("No order form was printed.", 0), 0u) << joined(end);
    for (const std::string& q : {copies, diskettes, delivery, print})
        EXPECT_EQ(joined(end).find(q), std::string::npos) << joined(end);
    EXPECT_EQ(joined(end).find("entry"), std::string::npos) << joined(end);
    // Start again: the first question once (as the box's name, or as the
    // dialog asks it).
    const std::string again = joined(said("again"));
    EXPECT_NE(again.find(named), std::string::npos) << again;
    EXPECT_EQ(again.find(named), again.rfind(named)) << again;
}

// What is heard is read from Orca's debug log: each utterance whole and
// alone, whatever voice follows it, and none read on into the next entry;
// an entry still being written is left for the next reading; a form not
// known is an error, never a silence.
TEST(OrcaLog, EachUtteranceIsReadWholeAndAlone) {
    const std::string t = "01:56:41.170942 - ";
    const std::string more(18, ' ');
    struct Case {
        const char* what;
        std::string log;
        std::string heard;  // one a line, a line end in one as \n
    };
    const std::vector<Case> cases = {
        {"a voice's settings", t + "SPEECH OUTPUT: 'abc.'{'established': False}\n", "abc.\n"},
        {"a list of settings, then an entry with quotes",
         t + "SPEECH OUTPUT: 'bc'[{'established': False}]\n" + t +
             "EVENT MANAGER: locusOfFocus: [entry | Enter number] role='entry'\n" + t +
             "SPEECH OUTPUT: 'abc.'{}\n",
         "bc\nabc.\n"},
        {"no voice", t + "SPEECH OUTPUT: 'Return ' None\n", "Return \n"},
        {"a named voice", t + "SPEECH OUTPUT: 'A' voice=uppercase{'average-pitch': 7}\n", "A\n"},
        {"a text of two lines, a quote in it",
         t + "SPEECH OUTPUT: 'Total: $1.00.\n" + more + "it's said'{}\n" + more + "id=5\n",
         "Total: $1.00.\\nit's said\n"},
        {"nothing said", t + "SPEECH OUTPUT: ''{}\n", ""},
        {"an entry not yet ended",
         t + "SPEECH OUTPUT: 'one'{}\n" + t + "SPEECH OUTPUT: 'two'{}", "one\n"},
        {"a form not known", t + "SPEECH OUTPUT: 'bc'<odd>\n" + t + "X: 'y'\n",
         "error: an utterance in a form not read: " + t + "SPEECH OUTPUT: 'bc'<odd>\n"},
    };
    for (const Case& c : cases) {
        process::Options o;
        o.input = c.log;
        o.args = {"-e",
                  "const { utterances, wholeEntries } = require(process.argv[1]);"
                  "const log = require('fs').readFileSync(0, 'utf8');"
                  "try {"
                  "  for (const u of utterances(log.slice(0, wholeEntries(log))))"
                  "    process.stdout.write(u.replace(/\\n/g, '\\\\n') + '\\n');"
                  "} catch (e) { process.stdout.write('error: ' + e.message + '\\n'); }",
                  QDX_SOURCE_DIR "/tests/web/orca_log.cjs"};
        const process::Result r = process::run(o, node);
        EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, c.heard) << c.what;
    }
}

TEST_P(Speech, OrcaSaysEachThingOnceInOrder) {
    const Reader& reader = GetParam();
    for (const std::string& tool : reader.tools)
        if (!process::on_path(tool))
            QDX_CANNOT_RUN() << "no " << tool << ": what a screen reader says of the page in "
                             << reader.name << " is not tested (install orca, at-spi2-core, "
                             << "xdotool and xvfb)";
    order_heard(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Orca, Speech,
    ::testing::Values(
        Reader{"chromium", {"chromium", "orca", "Xvfb", "xdotool", "dbus-daemon", "flock"}},
        Reader{"firefox", {"firefox-esr", "orca", "Xvfb", "xdotool", "dbus-daemon", "flock"}}),
    [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });

}  // namespace
