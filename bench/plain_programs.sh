# Sourced by the benchmark scripts: what every start-up figure is held
# against, plain C++ programs built with the build's own compiler and
# flags, and the table of medians and ratios printed from hyperfine's JSON.
#
#   . bench/plain_programs.sh
#   plain_programs BUILD_DIR WORK   # WORK/empty, WORK/hello_printf, WORK/hello_iostream
#   ratio_table TIMES.json          # each median, and its ratio to the first two commands

plain_programs() { # build_dir work
    cache="$1/CMakeCache.txt"
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
    build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache" | tr '[:lower:]' '[:upper:]')
    flags="$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$cache") $(sed -n "s/^CMAKE_CXX_FLAGS_$build_type:[A-Z]*=//p" "$cache")"
    printf 'int main() {}\n' >"$2/empty.cpp"
    printf '#include <cstdio>\nint main() { std::printf("hello\\n"); }\n' >"$2/hello_printf.cpp"
    printf '#include <iostream>\nint main() { std::cout << "hello\\n"; }\n' >"$2/hello_iostream.cpp"
    for source in empty hello_printf hello_iostream; do
        # shellcheck disable=SC2086 # the flags are words
        "$compiler" -std=c++20 $flags -Wall -Wextra "$2/$source.cpp" -o "$2/$source"
    done
}

ratio_table() { # times.json
    python3 - "$1" <<'PYTHON'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
first, second = results[0], results[1]
print(f"{'':28} {'median':>10} {'/ ' + first['command']:>16} {'/ ' + second['command']:>16}")
for r in results:
    print(f"{r['command']:28} {r['median'] * 1000:8.2f} ms {r['median'] / first['median']:15.2f}x"
          f" {r['median'] / second['median']:15.2f}x")
PYTHON
}
