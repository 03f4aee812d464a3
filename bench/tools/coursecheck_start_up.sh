#!/bin/sh
# Start-up to exit of coursecheck, side by side in one hyperfine run with
# plain C++ programs built with the same compiler and flags: one that does
# nothing (int main() {}), and two hello worlds, with std::printf and with
# iostream (both link libstdc++, as coursecheck does). coursecheck runs
# with --version (the command line parsed, no file read) and on an
# 18-hole course made by coursegen. Prints the medians and their ratios to
# int main() {}; asserts nothing.
#
# Usage: bench/tools/coursecheck_start_up.sh [BUILD_DIR]   (default: build/dev)
# Needs hyperfine and python3.
set -eu

build_dir=${1:-build/dev}
bin=$(cd "$build_dir/bin" && pwd)
cache="$build_dir/CMakeCache.txt"
for program in coursecheck coursegen; do
    [ -x "$bin/$program" ] || { echo "no $bin/$program; build it first" >&2; exit 1; }
done
for tool in hyperfine python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache" | tr '[:lower:]' '[:upper:]')
flags="$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$cache") $(sed -n "s/^CMAKE_CXX_FLAGS_$build_type:[A-Z]*=//p" "$cache")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
printf 'int main() {}\n' >"$work/empty.cpp"
printf '#include <cstdio>\nint main() { std::printf("hello\\n"); }\n' >"$work/hello_printf.cpp"
printf '#include <iostream>\nint main() { std::cout << "hello\\n"; }\n' >"$work/hello_iostream.cpp"
for source in empty hello_printf hello_iostream; do
    # shellcheck disable=SC2086 # the flags are words
    "$compiler" -std=c++20 $flags -Wall -Wextra "$work/$source.cpp" -o "$work/$source"
done
cd "$work"
printf '1course.dat\n' | "$bin/coursegen" >/dev/null

hyperfine -N --warmup 20 --export-json "$work/times.json" \
    -n 'int main(){}' "$work/empty" \
    -n 'hello printf' "$work/hello_printf" \
    -n 'hello iostream' "$work/hello_iostream" \
    -n 'coursecheck --version' "$bin/coursecheck --version" \
    -n 'coursecheck course.dat' "$bin/coursecheck course.dat"

python3 - "$work/times.json" <<'PYTHON'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
printf_base = results[1]["median"]
print(f"{'':24} {'median':>10} {'/ empty':>8} {'/ printf':>9}")
for r in results:
    print(f"{r['command']:24} {r['median'] * 1000:8.2f} ms {r['median'] / base:7.2f}x {r['median'] / printf_base:8.2f}x")
PYTHON
