// Runs the built program as a process and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace process {

enum class Printer { file, closed, dev_full };

struct Options {
    std::string input;
    // Input pieces written to a pipe one at a time, a little apart, so the
    // program's reads see them separately; empty means `input` from a file.
    std::vector<std::string> pieces;
    Printer printer = Printer::file;
    bool close_stdin = false;
    bool close_stdout = false;
    bool stdout_dev_full = false;
    bool stdin_directory = false;
    bool stdout_broken_pipe = false;  // a pipe whose reader has gone
    std::vector<std::string> env;   // the whole environment, "NAME=value"
    std::vector<std::string> args;  // after the program's name
};

struct Result {
    std::string out, err, prn;
    int exit_code = -1;  // or 128 + signal
};

Result run(const Options& options, const std::string& program);

}  // namespace process
