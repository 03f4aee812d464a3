#pragma once
// The random course maker: asks for 18 or 9 holes and a file name, then
// writes that many random holes, each right after its layout, into a new
// course file.

#include "course/hole_record.hpp"
#include "platform/machine/machine.hpp"
#include "coursegen/par_list.hpp"
#include "coursegen/random_source.hpp"
#include "platform/text/escaped_text.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr int COURSE_NAME_CHARS = 89;
inline constexpr int COURSE_NAME_BYTES = COURSE_NAME_CHARS + 1;
// A name as the messages show it, its control characters escaped.
inline constexpr int SHOWN_NAME_BYTES = COURSE_NAME_CHARS * ESCAPED_BYTE_MAX_BYTES + 1;
// The names of the copies kept after a failed write, shown so (cut if longer).
inline constexpr int SHOWN_KEPT_NAME_BYTES = 512;

// Exit statuses: a course written, or nothing (or not all of it) written.
inline constexpr int COURSEGEN_DONE = 0;
inline constexpr int COURSEGEN_FAILED = -1; // 255 as the shell reports it

// Everything the program keeps during a run.
struct Coursegen {
    HoleMap hole{}; // the hole being laid out, reused for each
    ParList par_list{};
    std::int16_t num_holes = 0;
    char file_name[COURSE_NAME_BYTES] = {};
    char shown_name[SHOWN_NAME_BYTES] = {};
    char shown_old_copy[SHOWN_KEPT_NAME_BYTES] = {};
    char shown_new_copy[SHOWN_KEPT_NAME_BYTES] = {};
};

// The whole program on the machine; seeds random from the clock first and
// returns the exit status. The state is left as the run left it.
int run_coursegen(Machine& machine, RandomSource& random, Coursegen& state);
int run_coursegen(Machine& machine, RandomSource& random);

} // namespace tarvell
