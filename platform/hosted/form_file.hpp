// fd 4 on a file (`qdx 4>>forms.txt`): the form appended under a lock of
// the whole file, and taken back out of it when a write fails part way,
// written once for every hosted layer that has an fd 4, over the few
// primitives below that each such layer provides.
//
// The file is locked whole before the form's first write and stays locked
// until the program ends, which releases it: no other run of the program
// writes to it between this run's writes and their take-back. While
// another program holds a lock on it the run waits, and says so
// (wait.hpp); at the limit it gives up, nothing written. A write that fails
// part way, as on a full disk, is taken back, the file cut where this
// run's bytes began, so that it keeps whole forms only: the bytes from
// there on are this run's own when, under the lock, the file still ends
// where they end (a program that takes no lock may have written). Nothing
// of the take-back costs a call while the writes succeed. After the form
// the file is closed by a call of its own, which on some file systems is
// the first to tell of a write that failed.
#pragma once

#include <stdint.h>

#include "platform/hosted/hosted.hpp"

namespace qdx::hosted {

// The printer channel's fd-4 writes, as write_channel describes them.
WriteResult write_form_file(const char* data, uint32_t count);

// Closes fd 4 after the form, as close_fd4 describes it: a file the writes
// locked (or found unlockable) is closed; of anything else, nothing is.
WriteResult close_form_file();

namespace form_file {

// ---- What each layer with an fd 4 provides -------------------------------

// What fd 4 is, as the form's first write finds it.
enum class Kind : uint8_t {
    not_open,
    other,    // not a file: a pipe, a terminal, a socket, a device
    file,     // a file on a disk
    unknown,  // it could not be looked at
};
Kind look();

enum class Lock : uint8_t { locked, held_by_another, not_lockable };

// Locks the whole file for writing: at once, or, with `a_while`, waiting
// up to a tenth of a second or so for another program's lock to go.
Lock lock(bool a_while);

// A clock for the wait, in milliseconds from any start.
uint32_t milliseconds();

// Goes to the file's end where the system does not do that for each
// write; whether the writes are known to go to the end.
bool go_to_end();

// Writes all of `data`, over partial writes, counting what went out. A
// descriptor that is not open for writing gives `not_writable`.
WriteResult write(const char* data, uint32_t count, uint64_t* written);

// Where the last write ended and how long the file is; false when either
// cannot be known.
bool end_of_file(uint64_t* end, uint64_t* size);

// Cuts the file back to `length` bytes, the next write going there.
bool cut_back(uint64_t length);

// Closes the file at exit: `close_failed` with the error when that fails.
WriteResult close();

}  // namespace form_file

}  // namespace qdx::hosted
