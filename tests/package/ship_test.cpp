// What a seller ships besides the programs: the preview of the form, the
// man page and the READMEs made from the program's own screen, and the
// dist target's account of what it cannot make.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "expected.hpp"
#include "files.hpp"
#include "shell.hpp"

namespace {

// The build passes these in as string literals. They are kept as std::string so that the tests can
// join them with + into commands, paths and expected text.
const std::string source = QDX_SOURCE_DIR;
const std::string binary = QDX_BINARY_DIR;
const std::string product = QDX_PRODUCT;
const std::string version = QDX_VERSION;

using Shell = shell::Result;
// Standard error is added to the output by a redirection at the end of the command, so in a list
// such as "a || exit 77; b" it covers b alone. A status of -1 means the shell did not exit
// normally.
Shell shell(const std::string& command) { return shell::run(command); }

// mkdtemp writes the chosen name over the X's, so the name has to be a writable array, not a
// literal. The return value copies it before the array goes away.
std::string temp_directory() {
    char name[] = "/tmp/qdx-ship-XXXXXX";
    return mkdtemp(name);
}

// Any failure of stat counts as absence, and a link to nothing is absent too, because stat follows
// links.
bool exists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the text just put in. Turning "-" into "\-" would otherwise find
    // its own hyphen again and never end. The text to replace must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A string setting of the seller's settings this tree was built with, as
// written there.
std::string setting(const std::string& name) {
    const std::string settings = files::read_file(QDX_SELLER_FILE);
    // The dot in front keeps a name from matching the tail of a longer one, and the spacing round
    // the equals sign must be exactly this. From .payee_name = "Maplewick Softworks" the text
    // between the quotes is returned; a setting that is not there gives an empty string.
    const std::string key = "." + name + " = \"";
    const size_t at = settings.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    return settings.substr(from, settings.find('"', from) - from);
}

// The worked example's order: 6 copies on 2 diskettes, or as many as an
// order takes where it takes fewer (1 copy on 1 diskette, without the
// diskettes question).
using expected::example_copies;
using expected::example_diskettes;

// The worked example as a buyer sees it at a terminal, from the tests' own
// reference screen: each answer after its question, LF line ends.
std::string typed_worked_example() {
    std::string screen =
        replaced(expected::screen(example_copies, example_diskettes, 'Y'), "\r\n", "\n");
    std::vector<std::string> answers = {std::to_string(example_copies)};
    if (example_copies > 1) answers.push_back(std::to_string(example_diskettes));
    answers.push_back("y");
    std::string typed;
    size_t from = 0;
    for (const std::string& answer : answers) {
        const size_t at = screen.find(" : \n", from);
        typed += screen.substr(from, at + 3 - from) + answer + "\n";
        from = at + 3;
    }
    return typed + screen.substr(from) + "Y";
}

std::string indented(const std::string& text) {
    std::string out = "    ";
    for (char c : text) {
        out += c;
        if (c == '\n') out += "    ";
    }
    // The loop indents empty lines too, and this takes those blanks off again: "a\n\nb" first
    // becomes "    a\n    \n    b", then "    a\n\n    b". A text that ends in a line end would
    // keep four blanks after it.
    return replaced(out, "    \n", "\n");
}

// ---- The preview --------------------------------------------------------

TEST(Preview, WritesTheFormOfTheWorkedExampleWithTheSellersPayeeAndTitle) {
    const std::string form = binary + "/preview/form.txt";
    const std::string pdf = binary + "/preview/form.pdf";
    std::remove(form.c_str());
    std::remove(pdf.c_str());
    const Shell built = shell("cmake --build " + binary + " --target preview");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("preview: the form as the printer gets it (CR LF, a closing CR FF): " +
                                form),
              std::string::npos)
        << built.output;

    const std::string bytes = files::read_file(form);
    EXPECT_EQ(bytes, expected::form(expected::summary(example_copies, example_diskettes, 'Y')));
    const std::string payee = setting("payee_name");
    ASSERT_FALSE(payee.empty());
    EXPECT_NE(bytes.find(payee), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(product + " REGISTRATION/ORDER FORM\r\n"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\f");

    // A PDF where a filter made one, and the run says so.
    if (exists(pdf)) {
        EXPECT_EQ(files::read_file(pdf).substr(0, 5), "%PDF-");
        EXPECT_NE(built.output.find("preview: the form as one page of PDF"), std::string::npos);
        const Shell info = shell("command -v pdfinfo >/dev/null && pdfinfo " + pdf);
        if (info.status == 0)
            EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
        // Its text is the form's words, as a reader copies or searches them.
        const Shell text = shell("command -v pdftotext >/dev/null || exit 77; pdftotext -layout " +
                                 pdf + " -");
        if (text.status != 77) {
            EXPECT_EQ(text.status, 0);
            for (const std::string& words :
                 {product + " REGISTRATION/ORDER FORM", std::string("payable to"), payee + " and mail to:",
                  std::string("Thank you for ordering ") + product + ".",
                  std::string("1 copy   @ $"), std::string("(taxes included)")})
                EXPECT_NE(text.output.find(words), std::string::npos) << words << "\n" << text.output;
        }
    } else {
        EXPECT_NE(built.output.find("preview: form.pdf is not made:"), std::string::npos)
            << built.output;
    }
}

// ---- The man page and the READMEs ----------------------------------------

TEST(Docs, CarryTheVersionAndTheWorkedExampleAsTheProgramShowsIt) {
    const std::string example = typed_worked_example();
    const std::string man = files::read_file(binary + "/qdx.1");
    const std::string readme = files::read_file(binary + "/README.md");
    const std::string windows = files::read_file(binary + "/windows-README.txt");

    // The footer's left, before the date: the product and version where
    // they fit its 32 columns, else the program's name and the version.
    std::string source_named = product + " " + version;
    if (source_named.size() > 32) source_named = "qdx " + version;
    if (source_named.size() > 32) source_named = "qdx";
    EXPECT_EQ(man.substr(0, man.find('\n')),
              ".TH QDX 1 2026-12-22 \"" + source_named + "\" \"User Commands\"");
    EXPECT_NE(man.find(".EX\n$ qdx\n" + replaced(example, "-", "\\-") + "\n.EE\n"),
              std::string::npos)
        << man;

    EXPECT_NE(readme.find("\n    $ qdx\n" + indented(example) + "\n\n"), std::string::npos)
        << readme;
    // A buyer's README: the program, the prices and whom to pay; nothing of
    // building it.
    const std::string heading = product + " " + version + " order program";
    EXPECT_EQ(readme.substr(0, heading.size() * 2 + 2),
              heading + "\n" + std::string(heading.size(), '=') + "\n");
    // Both READMEs: the prices and whom to pay.
    for (const std::string* text : {&readme, &windows}) {
        for (const std::string& payee_line : {setting("payee_name"), setting("payee_street"),
                                              setting("payee_town"), setting("payee_postal")})
            EXPECT_NE(text->find("\n    " + payee_line + "\n"), std::string::npos) << payee_line;
        // The price list after the first copy's, or the one copy's price
        // where an order is for one.
        const std::string first = std::to_string(unsigned{expected::seller.first_copy_price});
        if (expected::most > 1) {
            EXPECT_NE(text->find("\nThe first copy costs " + first + " dollar"), std::string::npos)
                << *text;
            EXPECT_NE(text->find(":\n\n- "), std::string::npos) << *text;
        } else {
            EXPECT_NE(text->find("\nA copy costs " + first + " dollar"), std::string::npos) << *text;
        }
    }
    for (const char* developers : {"cmake", "build/", "QDX_TESTS", "seller.hpp", "git "})
        EXPECT_EQ(readme.find(developers), std::string::npos) << developers;

    const std::string title = product + " " + version + " order program for Windows";
    EXPECT_EQ(windows.substr(0, windows.find('\n', title.size() + 1) + 1),
              title + "\n" + std::string(title.size(), '=') + "\n");
    EXPECT_NE(windows.find("    C:\\> qdx\n" + indented(example) + "\n"), std::string::npos)
        << windows;

    for (const std::string* text : {&man, &readme, &windows})
        EXPECT_EQ(text->find("@QDX_"), std::string::npos) << *text;
}

// With the default settings, the generated documents read as their
// templates say with the default values in their places.
TEST(Docs, WithTheDefaultSellerTheyShowTheDefaultValues) {
    if (!expected::default_seller()) GTEST_SKIP() << "another seller's settings";
    const std::string man = files::read_file(binary + "/qdx.1");
    EXPECT_NE(man.find("The summary prices the first copy at 28 dollars and the further copies from\n"
                       "a price list: the 2nd to 5th at 22 dollars each, the 6th to 10th at 18, "
                       "the 11th to 20th at 15, the 21st to 50th at 12, the 51st to 100th at 10, "
                       "from the 101st on at 8.\n"),
              std::string::npos);
    EXPECT_NE(man.find("costs\n8 dollars elsewhere; every further diskette costs 1 dollar.\n"),
              std::string::npos);
    EXPECT_NE(man.find("how many copies to order, from 1 to 999;\n"), std::string::npos);
    const std::string readme = files::read_file(binary + "/README.md");
    EXPECT_NE(readme.find("to Maplewick Softworks, to:\n\n    Maplewick Softworks\n"
                          "    Box 1100, 404 Imaginary Lane\n    Nowhereville, Ontario\n"
                          "    Z9Z 9Z9  CANADA\n"),
              std::string::npos)
        << readme;
}

TEST(Docs, ManPageGivesGroffNoWarning) {
    // -ww turns on all of groff's warnings and -z drops the formatted page, so whatever is printed
    // is a complaint. A warning alone need not change the exit status, which is why the output is
    // checked too.
    const Shell groff = shell("command -v groff >/dev/null || exit 77; groff -man -ww -z " +
                              binary + "/qdx.1");
    if (groff.status == 77) GTEST_SKIP() << "no groff";
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.output, "");
}

// make_docs.cmake run in `dir` for a program that shows another seller's
// screens for the four orders the documents are made from, with that
// seller's product and version; its output, and its status 0 on success.
Shell docs_of_another_seller(const std::string& dir, const std::string& product_name,
                             const std::string& version_name,
                             const std::string& region = "the Maritimes",
                             const std::string& contact = "Questions? Call 555-0100.") {
    const std::string delivery = "Deliver to " + region + "? (Y/N) : \n";
    const std::string head =
        product_name + " " + version_name + " Order processing program\n\n"
        "Over 100 copies price is negotiable\n\n"
        "Enter number of copies you want to order (1-900) : \n";
    const std::string rule = "           -------------------------------------------\n";
    const std::string tail = rule + "                                     Total:   $ 999.00 (taxes "
                                    "included)\n\nPrint Order Form? (Y/N) : ";
    const std::string first = "             1 copy   @ $30 ...............   $  30.00\n";
    files::write_file(dir + "/screen-6", head + "Enter number of diskettes (1-6) : \n" +
        delivery + first +
        "             4 copies @ $21 each ..........   $  84.00\n"
        "             1 copies @ $17 each ..........   $  17.00\n" + rule +
        "                                  Subtotal:   $ 131.00\n"
        "                            First diskette:   $FREE\n"
        "                  1 additional diskette(s):   $   2.00\n" + tail);
    files::write_file(dir + "/screen-900", head + "Enter number of diskettes (1-900) : \n" +
        delivery + first +
        "             4 copies @ $21 each ..........   $  84.00\n"
        "           895 copies @ $ 7 each ..........   $6265.00\n" + rule +
        "                                  Subtotal:   $6379.00\n"
        "                            First diskette:   $   9.00\n" + tail);
    files::write_file(dir + "/screen-1", head + delivery + first + rule +
        "                                  Subtotal:   $  30.00\n"
        "                            First diskette:   $FREE\n" + tail);
    files::write_file(dir + "/screen-2", head + "Enter number of diskettes (1-2) : \n" +
        delivery + first +
        "             1 copies @ $21 each ..........   $  21.00\n" + rule +
        "                                  Subtotal:   $  51.00\n"
        "                            First diskette:   $   9.00\n"
        "                  1 additional diskette(s):   $   2.00\n" + tail);
    files::write_file(dir + "/facts.cmake",
                      "set(QDX_PRODUCT \"" + product_name + "\")\nset(QDX_VERSION " +
                          version_name + ")\n"
                      "set(QDX_PAYEE_NAME \"Rowanberry Tools\")\n"
                      "set(QDX_PAYEE_STREET \"Unit 7, 52 Quarry Road\")\n"
                      "set(QDX_PAYEE_TOWN \"Brackenford, Manitoba\")\n"
                      "set(QDX_PAYEE_POSTAL \"R0R 0R0  CANADA\")\n"
                      "set(QDX_HOME_REGION \"" + region + "\")\n"
                      "set(QDX_BUYER_CONTACT \"" + contact + "\")\n");
    const std::string other = dir + "/other-seller";
    files::write_file(other, "#!/bin/sh\nread copies && exec cat \"" + dir + "/screen-$copies\"\n");
    chmod(other.c_str(), 0755);
    return shell("cmake -DQDX=" + other + " -DSOURCE_DIR=" + source + " -DOUT_DIR=" + dir +
                 " -DFACTS=" + dir + "/facts.cmake -P " + source + "/packaging/make_docs.cmake");
}

// The documents' prices, limits and example come from the program they
// are made for, not from anything written for one seller: made for a
// program that shows another seller's screens, they show that seller's
// and hold nothing of the default one.
TEST(Docs, ShowAnotherSellersProgramAndNothingOfTheDefault) {
    const std::string dir = temp_directory();
    const Shell made = docs_of_another_seller(dir, "Zephyr", "2.4");
    ASSERT_EQ(made.status, 0) << made.output;
    for (const char* name : {"qdx.1", "README.md", "windows-README.txt"}) {
        const std::string text = files::read_file(dir + "/" + name);
        for (const char* old : {"Maplewick", "QDX 1.1", "$28", "Over 200", "Imaginary",
                                "28 dollars", "at 22 dollars", "1 to 999", "(1-999)", "(1\\-999)",
                                "Box 1100", "Nowhereville", "Z9Z"})
            EXPECT_EQ(text.find(old), std::string::npos) << name << " holds " << old;
        EXPECT_NE(text.find("Zephyr 2.4 Order processing program"), std::string::npos) << name;
        EXPECT_NE(text.find("Over 100 copies price is negotiable"), std::string::npos) << name;
        EXPECT_NE(text.find("1 copy   @ $30 "), std::string::npos) << name;
    }
    // The home region and the buyer's contact line as the seller set them.
    for (const char* name : {"qdx.1", "README.md", "windows-README.txt"}) {
        const std::string text = files::read_file(dir + "/" + name);
        EXPECT_EQ(text.find("Canada or"), std::string::npos) << name;
        EXPECT_NE(text.find("delivery is to the Maritimes,"), std::string::npos) << name;
        EXPECT_NE(text.find("free for delivery to the Maritimes and costs"), std::string::npos) << name;
    }
    for (const char* name : {"README.md", "windows-README.txt"})
        EXPECT_NE(files::read_file(dir + "/" + name).find("\n\nQuestions? Call 555-0100.\n\n"),
                  std::string::npos)
            << name;
    const std::string man = files::read_file(dir + "/qdx.1");
    EXPECT_NE(man.find("\"Zephyr 2.4\""), std::string::npos);
    EXPECT_NE(man.find("take an order for Zephyr and print"), std::string::npos);
    EXPECT_NE(man.find("from 1 to 900;"), std::string::npos);
    EXPECT_NE(man.find("the first copy at 30 dollars"), std::string::npos);
    EXPECT_NE(man.find("a price list: the 2nd to 5th at 21 dollars each, from the 6th on at 7."),
              std::string::npos);
    EXPECT_NE(man.find("costs\n9 dollars elsewhere; every further diskette costs 2 dollars."),
              std::string::npos);
    EXPECT_NE(files::read_file(dir + "/windows-README.txt")
                  .find("Zephyr 2.4 order program for Windows\n====================================\n"),
              std::string::npos);
    std::system(("rm -rf " + dir).c_str());
}

// The man page's footer keeps its date apart from the product, and the
// READMEs' paragraphs keep within 80 columns, for the longest products,
// home region and contact line the settings allow (the program's screens,
// indented blocks, are as it shows them).
TEST(Docs, KeepWithinEightyColumnsForTheLongestProduct) {
    const Shell man_there = shell("command -v man >/dev/null");
    for (const auto& [name, ver] : {std::pair<std::string, std::string>{std::string(47, 'L'), "1.0.2b"},
                                    {"Harbor Ledger Bookkeeping for Small Fleets and Yards", "3"}}) {
        const std::string dir = temp_directory();
        const Shell made = docs_of_another_seller(
            dir, name, ver, "the Atlantic provinces and the New England states of U.S",
            "Questions? Write to orders@orchard-lane.example or call (250) 555-0199, 9 to 5");
        ASSERT_EQ(made.status, 0) << made.output;
        for (const char* readme : {"README.md", "windows-README.txt"}) {
            const std::string text = files::read_file(dir + "/" + readme);
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind(" ", 0) != 0) EXPECT_LE(line.size(), 80u) << readme << ": " << line;
            EXPECT_NE(text.find(name), std::string::npos) << readme;
        }
        if (man_there.status != 0) continue;
        const Shell footer = shell("MANWIDTH=80 man -l " + dir + "/qdx.1 2>/dev/null | tail -n 1");
        EXPECT_LE(footer.output.size(), 81u) << footer.output;
        EXPECT_NE(footer.output.find(" 2026-12-22 "), std::string::npos) << footer.output;
        EXPECT_NE(footer.output.find(ver + " "), std::string::npos) << footer.output;
        std::system(("rm -rf " + dir).c_str());
    }
}

// ---- dist without its tools ------------------------------------------------

// With the web, Windows and Debian tools taken off PATH, dist names each
// file it cannot make and why, makes the Linux program and qdx.com, and
// succeeds; nothing made before is left in dist/ to ship by mistake.
TEST(Dist, NamesEachFileItCannotMakeAndMakesTheRest) {
    const std::string dir = temp_directory();
    // The tools share directories with cmake and the compiler, so a directory cannot simply be
    // dropped from PATH. One directory of links replaces them all; where a name occurs twice the
    // first one linked stays, as in a search along PATH.
    const std::string bin = dir + "/bin";
    // Every program on PATH but those.
    const Shell farm = shell(
        "mkdir -p " + bin + " && for d in /usr/local/bin /usr/bin /bin /usr/sbin /sbin; do"
        " for f in \"$d\"/*; do n=${f##*/}; case $n in wasm-opt|x86_64-w64-mingw32-*|"
        "dpkg-buildpackage|dpkg-checkbuilddeps) continue;; esac;"
        " [ -e " + bin + "/$n ] || ln -s \"$f\" " + bin + "/$n; done; done");
    ASSERT_EQ(farm.status, 0) << farm.output;
    const std::string dist = dir + "/dist";
    // A leftover from an earlier run, for a file that cannot be made this time. The listing at the
    // end fails if it is still there.
    ASSERT_EQ(shell("mkdir -p " + dist + " && echo stale > " + dist + "/qdx.html").status, 0);

    // cmake and what it starts find programs through the links alone. The binary, web, Windows and
    // dist directories all lie in the temporary one, so the real build trees are not touched. The
    // generator is quoted for the blank in its name.
    const Shell run = shell(
        "PATH=" + bin + " cmake -DSOURCE_DIR=" + source + " -DBINARY_DIR=" + dir +
        " -DDIST_DIR=" + dist + " -DPRODUCT=" + product + " -DVERSION=" + version +
        " -DFACTS=" QDX_FACTS +
        " -DQDX=" QDX_PROGRAM " -DQDX_COM=" + QDX_COM + " -DWEB_TREE=" + dir +
        "/web -DWINDOWS_TREE=" + dir + "/windows -DWERROR=OFF \"-DGENERATOR=Unix Makefiles\" -DSELLER=" QDX_SELLER_FILE
        " -DPARTS=linux,com,web,windows,zip,deb -P " + source + "/packaging/dist.cmake");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string zip = "qdx-" + version + "-windows-x86_64.zip";
    // Each refusal must give its reason. The last message ends in a line end, so no further file
    // can be named as made; qdx.com is expected there only when this build has one.
    for (const std::string& said :
         {std::string("dist: qdx.html is NOT made: wasm-opt (Debian: binaryen) is not installed"),
          "dist: " + zip + " is NOT made: no qdx.exe: the windows build cannot be configured",
          std::string("dist: qdx.deb is NOT made: dpkg-buildpackage (Debian: dpkg-dev) is not "
                      "installed"),
          "dist: made in " + dist + ": qdx" + (std::string(QDX_COM).empty() ? "" : " qdx.com") +
              "\n"})
        EXPECT_NE(run.output.find(said), std::string::npos) << said << "\n" << run.output;
    // -A shows hidden files as well, and the C locale fixes the order, so the comparison covers
    // everything in the directory.
    const Shell listing = shell("cd " + dist + " && LC_ALL=C ls -A");
    EXPECT_EQ(listing.output, std::string(QDX_COM).empty() ? "qdx\n" : "qdx\nqdx.com\n");
    EXPECT_EQ(files::read_file(dist + "/qdx"), files::read_file(QDX_PROGRAM));
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
