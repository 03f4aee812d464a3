#!/bin/sh
# Start-up to exit of the four programs, side by side with a C++ program
# that does nothing (int main() {}) built with the same compiler and flags,
# and the shared libraries each program needs (readelf -d): the programs
# link only the hosts they use, and the window host (SDL2) is loaded only
# when a window opens.
#   - vendrall and courseutil on the headless host: vendrall leaves at
#     Esc and y, courseutil ends at once in a folder without course files;
#   - perlomat without a file name prints its usage;
#   - coursegen's input (hyperfine gives it none) ends at once.
#
# Usage: bench/startup/start_up.sh [BUILD_DIR]   (default: build/dev)
# Needs hyperfine, python3 and readelf (binutils).
set -eu

build_dir=${1:-build/dev}
bin=$(cd "$build_dir/bin" && pwd)
pictures=$(cd "$build_dir/data" && pwd)/vendrall.cg2
cache="$build_dir/CMakeCache.txt"
for program in vendrall courseutil coursegen perlomat; do
    [ -x "$bin/$program" ] || { echo "no $bin/$program; build it first" >&2; exit 1; }
done
for tool in hyperfine python3 readelf; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache" | tr '[:lower:]' '[:upper:]')
flags="$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$cache") $(sed -n "s/^CMAKE_CXX_FLAGS_$build_type:[A-Z]*=//p" "$cache")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
printf 'int main() {}\n' >"$work/empty.cpp"
# shellcheck disable=SC2086 # the flags are words
"$compiler" -std=c++20 $flags -Wall -Wextra "$work/empty.cpp" -o "$work/empty"
cp "$pictures" "$work/vendrall.cg2"
cd "$work"

for program in vendrall courseutil coursegen perlomat; do
    printf '%-11s needs' "$program"
    readelf -d "$bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/ \1/p' | tr -d '\n'
    echo
done

export TARVELL_DISPLAY=headless TARVELL_KEYS='{Esc}y'
hyperfine -N --warmup 20 --ignore-failure --export-json "$work/times.json" \
    -n 'int main(){}' "$work/empty" \
    -n vendrall "$bin/vendrall" \
    -n courseutil "$bin/courseutil" \
    -n coursegen "$bin/coursegen" \
    -n perlomat "$bin/perlomat"

python3 - "$work/times.json" <<'PYTHON'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
print(f"{'':12} {'median':>10} {'ratio':>7}")
for r in results:
    print(f"{r['command']:12} {r['median'] * 1000:8.2f} ms {r['median'] / base:6.2f}x")
PYTHON
