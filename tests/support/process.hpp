// Runs the built program as a process and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace process {

// fd 4: a file, closed, /dev/full, open read-only (/dev/null, or
// printer_file), a non-blocking pipe that is full when the program starts
// and is drained `printer_drain_ms` after the program's first output to
// standard output (by then it has met the full pipe), a pipe as full whose
// reader never reads, or /dev/null open for writing (a device).
enum class Printer {
    file,
    closed,
    dev_full,
    read_only,
    read_only_file,
    full_pipe,
    stalled_pipe,
    dev_null
};

struct Options {
    std::string input;
    // Input pieces written to a pipe one at a time, a little apart, so the
    // program's reads see them separately; empty means `input` from a file.
    std::vector<std::string> pieces;
    // Before the first piece is written, counted from the program's first
    // output to standard output (its start-up text); 0 writes at once.
    int first_piece_delay_ms = 0;
    bool stdin_nonblocking = false;    // O_NONBLOCK set on standard input
    Printer printer = Printer::file;
    int printer_drain_ms = 50;
    bool printer_pipe_blocking = false;  // the full pipe's O_NONBLOCK cleared once it is full
    bool close_stdin = false;
    bool close_stdout = false;
    bool stdout_dev_full = false;
    bool stdin_directory = false;
    bool stdout_broken_pipe = false;  // a pipe whose reader has gone
    bool error_to_output = false;     // standard error on standard output's file, as 2>&1
    std::vector<std::string> env;   // the whole environment, "NAME=value"
    std::vector<std::string> args;  // after the program's name
    bool ignore_sigchld = false;      // started with SIGCHLD ignored, as a parent may leave it
    std::vector<int> ignored;         // signals it is started with ignored, as nohup does
    bool block_sigalrm = false;       // started with SIGALRM blocked, as a parent may leave it
    long file_size_limit = -1;        // RLIMIT_FSIZE in bytes, or none
    std::string printer_file;         // fd 4 appends to this file (Printer::file), or reads it
    std::string fd3_file;             // fd 3 open on this file, as a caller may leave it
    long open_files_limit = -1;       // RLIMIT_NOFILE, or as it is
    int timeout_seconds = 0;          // killed after that long; 0 waits for ever
    // Sent to the program once the file `signal_when` names is there and
    // not empty (with a timeout only); 0 sends none.
    int signal = 0;
    std::string signal_when;
};

struct Result {
    std::string out, err, prn;
    int exit_code = -1;  // or 128 + signal
};

Result run(const Options& options, const std::string& program);

// Whether a program of that name or path is there to run.
bool on_path(const std::string& tool);

}  // namespace process
