#!/bin/sh
# courseview's whole run on an 18-hole course made by coursegen (the goal:
# under 20 ms), each way of drawing it, side by side in one hyperfine run
# with its start-up (--version) and two plain C++ programs built with the
# same compiler and flags: int main() {} and a hello world through
# std::printf, which links libstdc++ as the tools do.
#
# Usage: bench/tools/courseview_speed.sh [BUILD_DIR]   (default: build/dev)
# Needs hyperfine and python3.
set -eu

build_dir=${1:-build/dev}
bin=$(cd "$build_dir/bin" && pwd)
pictures=$(cd "$build_dir/data" && pwd)/vendrall.cg2
cache="$build_dir/CMakeCache.txt"
for program in courseview coursegen; do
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
printf '#include <cstdio>\nint main() { std::printf("hello\\n"); }\n' >"$work/hello.cpp"
# shellcheck disable=SC2086 # the flags are words
"$compiler" -std=c++20 $flags -Wall -Wextra "$work/empty.cpp" -o "$work/empty"
# shellcheck disable=SC2086
"$compiler" -std=c++20 $flags -Wall -Wextra "$work/hello.cpp" -o "$work/hello"
cp "$pictures" "$work/vendrall.cg2"
cd "$work"
printf '1course.dat\n' | "$bin/coursegen" >/dev/null

hyperfine -N --warmup 20 --export-json "$work/times.json" \
    -n 'int main(){}' "$work/empty" \
    -n 'hello (printf)' "$work/hello" \
    -n 'courseview --version' "$bin/courseview --version" \
    -n 'terrain' "$bin/courseview course.dat -o t.png" \
    -n 'both' "$bin/courseview course.dat --view both -o b.png" \
    -n 'both, square' "$bin/courseview course.dat --view both --aspect square -o s.png" \
    -n 'terrain, scale 4' "$bin/courseview course.dat --scale 4 -o k.png"

python3 - "$work/times.json" <<'PYTHON'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
hello = results[1]["median"]
print(f"{'':22} {'median':>10} {'/ empty':>8} {'/ hello':>8}")
for r in results:
    print(f"{r['command']:22} {r['median'] * 1000:8.2f} ms {r['median'] / base:7.2f}x {r['median'] / hello:7.2f}x")
PYTHON
