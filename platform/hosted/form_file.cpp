#include "platform/hosted/form_file.hpp"

#include "platform/hosted/wait.hpp"

namespace qdx::hosted {

namespace {

using Outcome = WriteResult::Outcome;
using form_file::Kind;
using form_file::Lock;

// What fd 4 turned out to be: not a file, a file locked or not, one whose
// lock another program kept for longer than the wait's limit, or one that
// could not be looked at.
enum class State : uint8_t { unchecked, other, locked, unlocked, given_up, unknown };

struct FormFile {
    State state;
    bool at_end;       // the writes go to the file's end
    uint64_t written;  // the bytes of this run's form written so far
};

FormFile file;

State lock_whole_file() {
    Lock lock = form_file::lock(false);
    if (lock == Lock::held_by_another) {
        Wait wait{Awaited::form_file, false};
        const uint32_t start = form_file::milliseconds();
        do {
            if (!keep_waiting(wait, form_file::milliseconds() - start)) return State::given_up;
            lock = form_file::lock(true);
        } while (lock == Lock::held_by_another);
    }
    return lock == Lock::locked ? State::locked : State::unlocked;
}

State state_of(Kind kind) {
    if (kind == Kind::other) return State::other;
    if (kind == Kind::unknown) return State::unknown;
    const State state = lock_whole_file();
    if (state != State::given_up) file.at_end = form_file::go_to_end();
    return state;
}

WriteResult take_back(uint32_t error) {
    uint64_t end = 0, size = 0;
    if (file.at_end && form_file::end_of_file(&end, &size) && size == end &&
        end >= file.written && form_file::cut_back(end - file.written)) {
        file.written = 0;
        return write_failed(error);
    }
    return {Outcome::part_left, error};
}

}  // namespace

// Kept apart from the layers' channel writes, whose every answer on the
// screen would otherwise carry its weight.
[[gnu::noinline]] WriteResult write_form_file(const char* data, uint32_t count) {
    if (file.state == State::unchecked) {
        const Kind kind = form_file::look();
        if (kind == Kind::not_open) return no_fd4;
        file.state = state_of(kind);
    }
    if (file.state == State::given_up) return {Outcome::locked_out, 0};
    uint64_t written = 0;
    const WriteResult result = form_file::write(data, count, &written);
    file.written += written;
    if (result.outcome == Outcome::written || file.written == 0 || file.state == State::other)
        return result;
    // Without the lock, the bytes after this run's start may be another's;
    // of a file that could not be looked at, what it is is not known.
    if (file.state == State::unlocked) return {Outcome::part_left_unlocked, result.error};
    if (file.state == State::unknown) return {Outcome::part_left, result.error};
    return take_back(result.error);
}

WriteResult close_form_file() {
    return file.state == State::locked || file.state == State::unlocked ? form_file::close()
                                                                       : all_written;
}

}  // namespace qdx::hosted
