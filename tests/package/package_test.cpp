// Shipping: what the dist target makes, the Debian package among it (built
// by dpkg-buildpackage from a copy of the tree), checked by lintian,
// unpacked and run; the README's first command on a fresh copy of the
// tree.
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "shell.hpp"
#include "process.hpp"

namespace {

const std::string source = QDX_SOURCE_DIR;
const std::string binary = QDX_BINARY_DIR;
const std::string version = QDX_VERSION;

using Shell = shell::Result;
Shell shell(const std::string& command) { return shell::run(command); }

// The tree as a clean clone has it: no .git, no build trees.
std::string fresh_copy(const std::string& into) {
    const std::string tree = into + "/qdx-" + version;
    const Shell s = shell("mkdir -p " + tree + " && cd " + source +
                          " && tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C " +
                          tree);
    EXPECT_EQ(s.status, 0) << s.output;
    return tree;
}

std::string temp_directory() {
    char name[] = "/tmp/qdx-package-XXXXXX";
    return mkdtemp(name);
}

// The files dist made in this build tree (the Dist.Make test makes them
// first): every one a seller ships, and nothing else.
TEST(Dist, MakesEveryFileASellerShips) {
    const Shell listing = shell("cd " + binary + "/dist && LC_ALL=C ls -A");
    EXPECT_EQ(listing.output, "qdx\nqdx-" + version + "-windows-x86_64.zip\nqdx.com\nqdx.html\n" +
                                  "qdx_" + version + "-1_amd64.deb\n");
    EXPECT_EQ(files::read_file(binary + "/dist/qdx"), files::read_file(QDX_PROGRAM));
    EXPECT_EQ(files::read_file(binary + "/dist/qdx.com"), files::read_file(QDX_COM));
}

class DebianPackage : public ::testing::Test {
protected:
    // dist's package; unpacked into a directory of the test's own, so
    // nothing is written beside the checkout.
    static void SetUpTestSuite() { dir = temp_directory(); }
    static void TearDownTestSuite() { std::system(("rm -rf " + dir).c_str()); }

    static std::string dir;
    const std::string deb = binary + "/dist/qdx_" + version + "-1_amd64.deb";
};

std::string DebianPackage::dir;

TEST_F(DebianPackage, HoldsTheProgramsManPageAndDocs) {
    const Shell listing = shell("dpkg-deb -c " + deb);
    ASSERT_EQ(listing.status, 0);
    for (const char* path : {"./usr/bin/qdx", "./usr/share/man/man1/qdx.1.gz",
                             "./usr/share/qdx/qdx.com", "./usr/share/qdx/qdx.html",
                             "./usr/share/doc/qdx/copyright",
                             "./usr/share/doc/qdx/changelog.Debian.gz"})
        EXPECT_NE(listing.output.find(std::string(path) + "\n"), std::string::npos) << path;
    // The buyer's README, compressed only when it is longer than 4 KB.
    EXPECT_TRUE(listing.output.find("./usr/share/doc/qdx/README.md\n") != std::string::npos ||
                listing.output.find("./usr/share/doc/qdx/README.md.gz\n") != std::string::npos)
        << listing.output;
    // The DOS program is the one the emulator tests ran, byte for byte.
    const Shell com = shell("dpkg-deb --fsys-tarfile " + deb + " | tar -xOf - ./usr/share/qdx/qdx.com");
    EXPECT_EQ(com.output, files::read_file(QDX_COM));
    const Shell fields = shell("dpkg-deb -f " + deb + " Package Version Depends Recommends");
    EXPECT_NE(fields.output.find("Version: " + version + "-1\n"), std::string::npos)
        << fields.output;
    EXPECT_NE(fields.output.find("Depends: libc6"), std::string::npos) << fields.output;
    EXPECT_NE(fields.output.find("Recommends: cups-bsd | cups-client\n"), std::string::npos)
        << fields.output;
}

TEST_F(DebianPackage, LintianFindsNoErrorOrWarning) {
    const Shell lintian = shell("lintian --fail-on error,warning " + deb);
    EXPECT_EQ(lintian.status, 0) << lintian.output;
    EXPECT_EQ(lintian.output.find("\nE: "), std::string::npos) << lintian.output;
    EXPECT_EQ(lintian.output.find("\nW: "), std::string::npos) << lintian.output;
}

// Unpacked into a directory of the test's own, not installed: an installed
// qdx, or none, is left as it was.
TEST_F(DebianPackage, ItsProgramAndManPageWorkUnpacked) {
    const std::string root = dir + "/root";
    const Shell unpacked = shell("dpkg-deb -x " + deb + " " + root);
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    // Nothing runs at install or removal.
    const Shell control = shell("dpkg-deb -e " + deb + " " + dir + "/control && ls " + dir +
                                "/control");
    EXPECT_EQ(control.output, "control\nmd5sums\n");

    process::Options o;
    o.input = dialogs::worked_example_lf;
    process::Result r = process::run(o, root + "/usr/bin/qdx");
    EXPECT_EQ(r.out, expected::example_screen('Y'));
    EXPECT_EQ(r.prn, expected::form(expected::example_summary('Y')));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);

    const Shell man = shell("MANWIDTH=80 man --warnings -l " + root +
                            "/usr/share/man/man1/qdx.1.gz >/dev/null");
    EXPECT_EQ(man.status, 0) << man.output;
    EXPECT_EQ(man.output, "");

    // The man page and the README made in the package's own build, from
    // its own program: they read as this build's.
    const Shell page = shell("gunzip -c " + root + "/usr/share/man/man1/qdx.1.gz");
    EXPECT_EQ(page.output, files::read_file(binary + "/qdx.1"));
    const std::string docs = root + "/usr/share/doc/qdx/";
    const Shell readme = shell("if [ -e " + docs + "README.md.gz ]; then gunzip -c " + docs +
                               "README.md.gz; else cat " + docs + "README.md; fi");
    EXPECT_EQ(readme.output, files::read_file(binary + "/README.md"));
}

// The README's first command builds the programs and starts the dialog,
// and no test.
TEST(Readme, FirstCommandBuildsTheProgramsOnly) {
    const std::string readme = files::read_file(source + "/README.md");
    const size_t at = readme.find("\n    ");
    ASSERT_NE(at, std::string::npos);
    const std::string command = readme.substr(at + 5, readme.find('\n', at + 1) - at - 5);
    ASSERT_NE(command.find("build/qdx"), std::string::npos) << command;

    const std::string dir = temp_directory();
    const std::string tree = fresh_copy(dir);
    // The answers are for the program at the end of the command.
    const Shell run = shell("cd " + tree + " && printf '1\\nn\\nn\\n' | { " + command + "; }");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(expected::start + expected::copies_question), std::string::npos)
        << run.output;
    EXPECT_EQ(access((tree + "/build/qdx").c_str(), X_OK), 0);

    const Shell tests = shell("cd " + tree + "/build && find . -type f -perm -u+x -name '*test*'"
                              " && find . -name CTestTestfile.cmake");
    EXPECT_EQ(tests.output, "");
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
