// Shipping: the Debian package built as Debian builds packages, checked by
// lintian, installed, run and removed; the README's first command on a
// fresh copy of the tree. Installing needs root (or sudo).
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
#include "process.hpp"

namespace {

const std::string source = QDX_SOURCE_DIR;

// Runs a shell command; gives its exit status and what it printed.
struct Shell {
    int status;
    std::string output;
};

Shell shell(const std::string& command) {
    Shell s{-1, ""};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return s;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) s.output.append(buffer, n);
    const int status = pclose(p);
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
}

std::string as_root(const std::string& command) {
    return (geteuid() == 0 ? "" : "sudo ") + command;
}

// The tree as a clean clone has it: no .git, no build trees.
std::string fresh_copy(const std::string& into) {
    const std::string tree = into + "/qdx-1.1";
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

class DebianPackage : public ::testing::Test {
protected:
    // Built once, from a copy in a directory of its own, so nothing is
    // written beside the checkout.
    static void SetUpTestSuite() {
        dir = temp_directory();
        const std::string tree = fresh_copy(dir);
        built = shell("cd " + tree + " && dpkg-buildpackage -b -us -uc");
        deb = dir + "/qdx_1.1-1_amd64.deb";
    }
    static void TearDownTestSuite() { std::system(("rm -rf " + dir).c_str()); }

    void SetUp() override { ASSERT_EQ(built.status, 0) << built.output; }

    static std::string dir, deb;
    static Shell built;
};

std::string DebianPackage::dir, DebianPackage::deb;
Shell DebianPackage::built;

TEST_F(DebianPackage, HoldsTheProgramsManPageAndDocs) {
    const Shell listing = shell("dpkg-deb -c " + deb);
    ASSERT_EQ(listing.status, 0);
    for (const char* path : {"./usr/bin/qdx", "./usr/share/man/man1/qdx.1.gz",
                             "./usr/share/qdx/qdx.com", "./usr/share/doc/qdx/copyright",
                             "./usr/share/doc/qdx/README.md.gz",
                             "./usr/share/doc/qdx/changelog.Debian.gz"})
        EXPECT_NE(listing.output.find(std::string(path) + "\n"), std::string::npos) << path;
    // The DOS program is the one the emulator tests ran, byte for byte.
    const Shell com = shell("dpkg-deb --fsys-tarfile " + deb + " | tar -xOf - ./usr/share/qdx/qdx.com");
    EXPECT_EQ(com.output, files::read_file(QDX_COM));
    const Shell fields = shell("dpkg-deb -f " + deb + " Package Version Depends Recommends");
    EXPECT_NE(fields.output.find("Version: 1.1-1\n"), std::string::npos) << fields.output;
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

TEST_F(DebianPackage, InstallsRunsAndRemovesCleanly) {
    ASSERT_NE(shell("dpkg-query -W -f='${Status}' qdx").output, "install ok installed")
        << "qdx is installed already; this test would remove it";
    const Shell installed = shell(as_root("dpkg -i " + deb));
    ASSERT_EQ(installed.status, 0) << installed.output;
    const std::string files = shell("dpkg -L qdx").output;

    process::Options o;
    o.input = dialogs::answers({"6", "2", "y", "Y"}, "\n");
    process::Result r = process::run(o, "/usr/bin/qdx");
    EXPECT_EQ(r.out, expected::screen(6, 2, 'Y'));
    EXPECT_EQ(r.prn, expected::form(expected::worked_example_summary));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);

    const Shell man = shell("man -w qdx");
    EXPECT_EQ(man.status, 0) << man.output;
    EXPECT_EQ(man.output, "/usr/share/man/man1/qdx.1.gz\n");

    const Shell removed = shell(as_root("dpkg -r qdx"));
    ASSERT_EQ(removed.status, 0) << removed.output;
    // Every file the package put in place is gone; its directories may be
    // shared with other packages.
    std::istringstream paths(files);
    for (std::string path; std::getline(paths, path);) {
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
    }
    EXPECT_NE(shell("dpkg-query -W -f='${Status}' qdx").output, "install ok installed");
}

TEST(ManPage, GroffGivesNoWarning) {
    const Shell groff = shell("groff -man -ww -z " + source + "/qdx.1");
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.output, "");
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
