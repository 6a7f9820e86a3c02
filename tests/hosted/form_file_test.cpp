// fd 4 on a file, as every hosted layer with an fd 4 has it: the lock and
// its wait, the append and its take-back, and the close at the end, over a
// scripted layer whose every call is logged.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "platform/hosted/form_file.hpp"
#include "platform/hosted/wait.hpp"

namespace script {

using qdx::hosted::WriteResult;
using qdx::hosted::form_file::Kind;
using qdx::hosted::form_file::Lock;
using Outcome = WriteResult::Outcome;

// How the scripted layer behaves.
struct Layer {
    Kind kind = Kind::file;
    int held = 0;  // tries that find another program's lock; -1: every one
    Lock after = Lock::locked;  // what the first try that does not find it gives
    bool at_end = true;
    int fail_at = -1;          // the write that fails, counted from 0; -1: none
    uint32_t fail_part = 0;    // what of that write still went out
    uint32_t error = 28;       // and its error
    uint64_t size_beyond = 0;  // the file longer than where the writes end, by this
    bool cut = true;           // cut_back succeeds
    Outcome closed = Outcome::written;
};

Layer layer;
std::string log;
uint32_t clock_ms = 0;
uint64_t position = 100;  // the file held 100 bytes before this run
int writes = 0;
int tries = 0;

}  // namespace script

namespace qdx::hosted {

using namespace script;

WriteResult write_channel(Channel channel, const char* data, uint32_t count) {
    if (channel == channel_error) log += "said " + std::string(data, count) + "\n";
    return all_written;
}

const char error_line_end[] = "|";

uint32_t wait_limit_ms() { return 2000; }

void start_error_line() {}

namespace form_file {

Kind look() {
    log += "look\n";
    return layer.kind;
}

// A try that waits a while takes 100 ms of the clock.
Lock lock(bool a_while) {
    log += a_while ? "lock a while\n" : "lock\n";
    if (a_while) clock_ms += 100;
    if (layer.held < 0 || tries++ < layer.held) return Lock::held_by_another;
    return layer.after;
}

uint32_t milliseconds() { return clock_ms; }

bool go_to_end() {
    log += "to end\n";
    return layer.at_end;
}

WriteResult write(const char* data, uint32_t count, uint64_t* written) {
    log += "write " + std::string(data, count) + "\n";
    const int n = writes++;
    if (n == layer.fail_at) {
        *written = layer.fail_part;
        position += layer.fail_part;
        return {Outcome::failed, layer.error};
    }
    *written = count;
    position += count;
    return all_written;
}

bool end_of_file(uint64_t* end, uint64_t* size) {
    log += "end of file\n";
    *end = position;
    *size = position + layer.size_beyond;
    return true;
}

bool cut_back(uint64_t length) {
    log += "cut back to " + std::to_string(length) + "\n";
    return layer.cut;
}

WriteResult close() {
    log += "close\n";
    return {layer.closed, layer.closed == Outcome::written ? 0u : 5u};
}

}  // namespace form_file

}  // namespace qdx::hosted

namespace {

using script::Outcome;
using qdx::hosted::form_file::Kind;
using qdx::hosted::form_file::Lock;

const char* name_of(Outcome o) {
    switch (o) {
        case Outcome::written: return "written";
        case Outcome::not_open: return "not_open";
        case Outcome::failed: return "failed";
        case Outcome::part_left: return "part_left";
        case Outcome::part_left_unlocked: return "part_left_unlocked";
        case Outcome::locked_out: return "locked_out";
        case Outcome::not_writable: return "not_writable";
        case Outcome::close_failed: return "close_failed";
        case Outcome::stalled: return "stalled";
    }
    return "?";
}

// The form's writes (two, unless given), then its close; in a child
// process, since the form file's state exists once in a program. Gives the
// log, each write's outcome on a line of its own.
std::string run(const script::Layer& layer,
                const std::vector<std::string>& pieces = {"one", "two"}) {
    int ends[2];
    if (pipe(ends) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        script::layer = layer;
        for (const std::string& piece : pieces) {
            const Outcome o =
                qdx::hosted::write_form_file(piece.data(), static_cast<uint32_t>(piece.size()))
                    .outcome;
            script::log += std::string("= ") + name_of(o) + "\n";
        }
        const Outcome o = qdx::hosted::close_form_file().outcome;
        script::log += std::string("end = ") + name_of(o) + "\n";
        if (write(ends[1], script::log.data(), script::log.size()) < 0) _exit(1);
        _exit(0);
    }
    close(ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(ends[0]);
    waitpid(child, nullptr, 0);
    return report;
}

const std::string notice =
    "said qdx: waiting for the form file, which another program has locked; Ctrl-C stops the "
    "wait\nsaid |\n";

struct Case {
    const char* name;
    script::Layer layer;
    std::string log;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FormFile : public ::testing::TestWithParam<Case> {};

TEST_P(FormFile, Calls) { EXPECT_EQ(run(GetParam().layer), GetParam().log); }

std::string the_same_after(const std::string& locking) {
    return locking + "to end\nwrite one\n= written\nwrite two\n= written\nclose\nend = written\n";
}

std::string repeat(const std::string& s, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += s;
    return all;
}

const Case cases[] = {
    {"locked at once", {}, the_same_after("look\nlock\n")},
    // Nothing said of a wait under a second; said once after it.
    {"locked within a second says nothing", {.held = 4},
     the_same_after("look\nlock\n" + repeat("lock a while\n", 4))},
    {"locked after a second says it once", {.held = 15},
     the_same_after("look\nlock\n" + repeat("lock a while\n", 10) + notice +
                    repeat("lock a while\n", 5))},
    // At the limit, nothing is written, and there is nothing to close.
    {"held past the limit writes nothing", {.held = -1},
     "look\nlock\n" + repeat("lock a while\n", 10) + notice + repeat("lock a while\n", 10) +
         "= locked_out\n= locked_out\nend = written\n"},
    // Never found open: there is nothing to close.
    {"not open", {.kind = Kind::not_open},
     "look\n= not_open\nlook\n= not_open\nend = written\n"},
    // Not a file: neither locked nor closed, and a failure is told as it is.
    {"not a file", {.kind = Kind::other, .fail_at = 1, .fail_part = 1},
     "look\nwrite one\n= written\nwrite two\n= failed\nend = written\n"},
    {"cannot be looked at keeps its part", {.kind = Kind::unknown, .fail_at = 1, .fail_part = 1},
     "look\nwrite one\n= written\nwrite two\n= part_left\nend = written\n"},
    {"fails part way and is cut back", {.fail_at = 1, .fail_part = 1},
     "look\nlock\nto end\nwrite one\n= written\nwrite two\nend of file\ncut back to 100\n"
     "= failed\nclose\nend = written\n"},
    // Nothing of this run's yet: nothing to take back.
    {"fails at its first byte", {.fail_at = 0},
     "look\nlock\nto end\nwrite one\n= failed\nwrite two\n= written\nclose\nend = written\n"},
    {"the cut fails the part stays", {.fail_at = 1, .fail_part = 1, .cut = false},
     "look\nlock\nto end\nwrite one\n= written\nwrite two\nend of file\ncut back to 100\n"
     "= part_left\nclose\nend = written\n"},
    // Bytes beyond this run's end are another program's: no cut.
    {"another wrote after it no cut", {.fail_at = 1, .fail_part = 1, .size_beyond = 7},
     "look\nlock\nto end\nwrite one\n= written\nwrite two\nend of file\n= part_left\n"
     "close\nend = written\n"},
    {"not known to be at the end no cut", {.at_end = false, .fail_at = 1, .fail_part = 1},
     "look\nlock\nto end\nwrite one\n= written\nwrite two\n= part_left\nclose\nend = written\n"},
    {"not lockable keeps its part", {.after = Lock::not_lockable, .fail_at = 1, .fail_part = 1},
     "look\nlock\nto end\nwrite one\n= written\nwrite two\n= part_left_unlocked\nclose\n"
     "end = written\n"},
    {"the close fails", {.closed = Outcome::close_failed},
     "look\nlock\nto end\nwrite one\n= written\nwrite two\n= written\nclose\n"
     "end = close_failed\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormFile, ::testing::ValuesIn(cases), case_name);

// A write of no bytes is a write: the file is closed by its close alone.
TEST(FormFileClose, IsNotAWriteOfNothing) {
    EXPECT_EQ(run({}, {"one", "", "two"}),
              "look\nlock\nto end\nwrite one\n= written\nwrite \n= written\nwrite two\n= written\n"
              "close\nend = written\n");
}

}  // namespace
