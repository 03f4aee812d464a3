#!/bin/sh
# Start-up to exit of every program, side by side in one hyperfine run with
# plain C++ programs built with the same compiler and flags (int main() {},
# and hello worlds through std::printf and iostream, which link libstdc++
# as the programs do), and the shared libraries each program needs
# (readelf -d): the programs link only the hosts they use, and the window
# host (SDL2) is loaded only when a window opens.
#   - vendrall and courseutil on the headless host: vendrall leaves at
#     Esc and y, courseutil ends at once in a folder without course files;
#   - perlomat without a file name prints its usage;
#   - coursegen's input (hyperfine gives it none) ends at once;
#   - courseview and coursecheck with --version (the command line parsed,
#     nothing read), coursecheck on an 18-hole course, and courseview
#     drawing it (its PNG written to a RAM disk, /dev/shm, where there is
#     one: the flush to a real disk that every safe write ends with is the
#     disk's time, measured by bench/files/, not the program's).
# Prints the medians and their ratios; asserts nothing.
#
# Usage: bench/startup/start_up.sh [BUILD_DIR]   (default: build/dev)
# Needs hyperfine, python3 and readelf (binutils).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/plain_programs.sh"
build_dir=${1:-build/dev}
bin=$(cd "$build_dir/bin" && pwd)
programs="vendrall courseutil coursegen perlomat courseview coursecheck"
for program in $programs; do
    [ -x "$bin/$program" ] || { echo "no $bin/$program; build it first" >&2; exit 1; }
done
for tool in hyperfine python3 readelf; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
plain_programs "$build_dir" "$work"
mkdir "$work/course"
(cd "$work/course" && printf '1course.dat\n' | "$bin/coursegen" >/dev/null)
cd "$work"
pictures=$work
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    pictures=$(mktemp -d /dev/shm/tarvell-start-up.XXXXXX)
    trap 'rm -rf "$work" "$pictures"' EXIT INT TERM
fi

for program in $programs; do
    printf '%-11s needs' "$program"
    readelf -d "$bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/ \1/p' | tr -d '\n'
    echo
done

export TARVELL_DISPLAY=headless TARVELL_KEYS='{Esc}y'
hyperfine -N --warmup 20 --ignore-failure --export-json "$work/times.json" \
    -n 'int main(){}' "$work/empty" \
    -n 'hello iostream' "$work/hello_iostream" \
    -n 'hello printf' "$work/hello_printf" \
    -n vendrall "$bin/vendrall" \
    -n courseutil "$bin/courseutil" \
    -n coursegen "$bin/coursegen" \
    -n perlomat "$bin/perlomat" \
    -n 'courseview --version' "$bin/courseview --version" \
    -n 'coursecheck --version' "$bin/coursecheck --version" \
    -n 'coursecheck 18 holes' "$bin/coursecheck course/course.dat" \
    -n 'courseview 18 holes' "$bin/courseview course/course.dat -o $pictures/course.png"
ratio_table "$work/times.json"
