#!/bin/sh
# courseview's whole run on an 18-hole course made by coursegen (the goal:
# under 20 ms), each way of drawing it, side by side in one hyperfine run
# with its start-up (--version) and plain C++ programs built with the same
# compiler and flags (bench/plain_programs.sh). Asserts nothing.
#
# Usage: bench/tools/courseview_speed.sh [BUILD_DIR]   (default: build/dev)
# Needs hyperfine and python3.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/plain_programs.sh"
build_dir=${1:-build/dev}
bin=$(cd "$build_dir/bin" && pwd)
pictures=$(cd "$build_dir/share/tarvell" && pwd)/vendrall.cg2
for program in courseview coursegen; do
    [ -x "$bin/$program" ] || { echo "no $bin/$program; build it first" >&2; exit 1; }
done
for tool in hyperfine python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
plain_programs "$build_dir" "$work"
cp "$pictures" "$work/vendrall.cg2"
cd "$work"
printf '1course.dat\n' | "$bin/coursegen" >/dev/null

hyperfine -N --warmup 20 --export-json "$work/times.json" \
    -n 'int main(){}' "$work/empty" \
    -n 'hello iostream' "$work/hello_iostream" \
    -n 'courseview --version' "$bin/courseview --version" \
    -n 'terrain' "$bin/courseview course.dat -o t.png" \
    -n 'both' "$bin/courseview course.dat --view both -o b.png" \
    -n 'both, square' "$bin/courseview course.dat --view both --aspect square -o s.png" \
    -n 'terrain, scale 4' "$bin/courseview course.dat --scale 4 -o k.png"
ratio_table "$work/times.json"
