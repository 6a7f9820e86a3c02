// A wait of the printing on something outside the program (another
// program's lock on the form file, an fd 4 that stops taking the form, a
// print spooler that does not answer):
// never silent and never for ever. The layer that waits tries again and
// again, asking between tries whether to go on; after a second the buyer
// is told, once, what the program waits for and that Ctrl-C stops it, and
// at the limit the layer gives up, so that the run ends with exit code 2
// and a line that says why.
#pragma once

#include <stdint.h>

namespace qdx::hosted {

enum class Awaited : uint8_t { form_file, fd4_taking, spooler };

struct Wait {
    Awaited what;
    bool said;
};

// How long a wait may last, in milliseconds: a minute, or the whole
// seconds QDX_WAIT_SECONDS gives (1 to 3600), which the tests set so as
// not to wait a minute. Each waiting layer provides it, through
// limit_from.
uint32_t wait_limit_ms();

// Before the first line a wait says on standard error: where standard
// error is the screen or file standard output is on, and the dialog left
// its line unfinished there (a prompt whose answer was not typed on that
// screen), ends that line, so that the wait's line starts one of its own.
// Each waiting layer provides it.
void start_error_line();

// The wait has lasted `elapsed_ms`: says it once it has lasted a second,
// or the limit if that is shorter; false once it has lasted the limit,
// when the layer gives up. The first wait of a run also says, first, a
// QDX_WAIT_SECONDS that was not taken.
bool keep_waiting(Wait& wait, uint32_t elapsed_ms);

// The whole seconds of a QDX_WAIT_SECONDS value as milliseconds, or the
// minute when it is missing (null) or not a number of seconds from 1 to
// 3600; such a value, empty too, is kept to be said when a wait begins.
uint32_t limit_from(const char* seconds);

}  // namespace qdx::hosted
