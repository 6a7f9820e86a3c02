// qdx.com under DOSBox, with its input and output redirected to files.
// DOSBox has no printer: what goes to PRN shows on its screen, so the
// printed form is checked in the emulator tests instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cannot_run.hpp"
#include "dialogs.hpp"
#include "expected.hpp"
#include "files.hpp"
#include "process.hpp"

namespace {

using files::read_file;
using files::write_file;

struct Case {
    std::string input;
    std::string out;
    int exit_code;
    const char* program = "QDX.COM";
};

TEST(DosBox, RunsWithRedirectedFiles) {
    if (!process::on_path("dosbox")) QDX_CANNOT_RUN() << "dosbox is not installed";
    const Case cases[] = {
        {dialogs::worked_example, expected::example_screen('Y'), 0},
        {"1\r\nn\r\ny\r\n", expected::screen(1, 1, 'N'), 0},
        {dialogs::largest_order(),
         expected::screen(expected::most, expected::most, 'N'), 0},
        {expected::example_order("\r\n"),
         expected::example_up_to_delivery(),
         1},
        // Started with handle 4 closed: the dialog runs to its end, and the
        // form that could not be printed ends with 2.
        {dialogs::worked_example, expected::example_screen('Y'), 2, "CLOSE4.COM"},
        {expected::example_order("\r\n") + "y\r\nN\r\n", expected::example_screen('Y'), 0, "CLOSE4.COM"},
    };
    char name[] = "/tmp/qdx-dosbox-XXXXXX";
    const std::string dir = mkdtemp(name);
    write_file(dir + "/QDX.COM", read_file(QDX_COM));
    write_file(dir + "/CLOSE4.COM", read_file(QDX_CLOSE4_COM));
    std::string batch = "@ECHO OFF\r\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i + 1);
        write_file(dir + "/IN" + n + ".TXT", cases[i].input);
        batch += std::string(cases[i].program) + " <IN" + n + ".TXT >OUT" + n + ".TXT\r\n";
        // Highest level first: IF ERRORLEVEL k holds for every code >= k.
        batch += "IF ERRORLEVEL 2 ECHO 2 >RC" + n + ".TXT\r\n";
        batch += "IF ERRORLEVEL 2 GOTO NEXT" + n + "\r\n";
        batch += "IF ERRORLEVEL 1 ECHO 1 >RC" + n + ".TXT\r\n";
        batch += "IF ERRORLEVEL 1 GOTO NEXT" + n + "\r\n";
        batch += "ECHO 0 >RC" + n + ".TXT\r\n";
        batch += ":NEXT" + n + "\r\n";
    }
    batch += "EXIT\r\n";
    write_file(dir + "/RUN.BAT", batch);
    write_file(dir + "/dosbox.conf",
               "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
               "[speaker]\npcspeaker=false\n[autoexec]\n");

    const std::string command = "cd " + dir +
                                " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=" + dir +
                                " timeout 120 dosbox -conf dosbox.conf -c 'MOUNT C " + dir +
                                "' -c C: -c RUN.BAT >dosbox.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir + "/dosbox.log");

    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(read_file(dir + "/OUT" + n + ".TXT"), cases[i].out) << "case " << n;
        EXPECT_EQ(read_file(dir + "/RC" + n + ".TXT"),
                  std::to_string(cases[i].exit_code) + "\r\n")
            << "case " << n;
    }
    // The documented runs' sizes, which hold for the default settings.
    if (expected::default_seller()) {
        EXPECT_EQ(read_file(dir + "/OUT1.TXT").size(), 748u);
        EXPECT_EQ(read_file(dir + "/OUT2.TXT").size(), 547u);
        EXPECT_EQ(read_file(dir + "/OUT3.TXT").size(), 977u);
    }
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
