#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy (a small set that finds
# real faults: bugprone, performance, long functions) over the C++ files of
# the tree, or with --changed BASE over those that differ from the git
# revision BASE (and new ones); every finding fails the run.
#
#   scripts/tidy.sh [--changed BASE] [BUILD_DIR]     # default build/tidy
#
# It configures BUILD_DIR with clang++ and a compilation database when
# that is not there, and builds the one generated header the sources need.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

base=""
if [ "${1:-}" = "--changed" ]; then
  [ $# -ge 2 ] || { echo "usage: scripts/tidy.sh [--changed BASE] [BUILD_DIR]" >&2; exit 2; }
  base="$2"
  shift 2
  git rev-parse --verify -q "$base^{commit}" >/dev/null || { echo "tidy: no revision $base" >&2; exit 2; }
fi
case "${1:-}" in
  -*) echo "usage: scripts/tidy.sh [--changed BASE] [BUILD_DIR]" >&2; exit 2 ;;
esac
build="${1:-build/tidy}"

"$root/scripts/install-packages.sh"

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DTARVELL_BUILD_BENCHMARKS=OFF >/dev/null
fi
# The window module's interface header is written at build time.
if grep -q '"window_module_interface"' "$build/Makefile" 2>/dev/null || [ -d "$build/platform/window" ]; then
  cmake --build "$build" --target window_module_interface >/dev/null 2>&1 || true
fi

# The sources of the database: every .cpp the build compiles.
mapfile -t compiled < <(python3 -c '
import json, os, sys
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    print(path)
' "$build/compile_commands.json" | grep "^$root/" | grep -v "^$root/build/" | sort -u)

files=()
if [ -n "$base" ]; then
  # The changed files; a changed header is checked through the sources
  # that include it.
  mapfile -t changed < <(git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.hpp';
                         git ls-files --others --exclude-standard -- '*.cpp' '*.hpp')
  declare -A wanted=()
  for path in "${changed[@]}"; do
    [ -n "$path" ] || continue
    case "$path" in
      *.cpp) wanted["$root/$path"]=1 ;;
      *.hpp)
        while IFS= read -r source; do wanted["$source"]=1; done < <(
          grep -l --fixed-strings "\"$path\"" "${compiled[@]}" 2>/dev/null || true) ;;
    esac
  done
  for source in "${compiled[@]}"; do
    [ -n "${wanted[$source]:-}" ] && files+=("$source")
  done
else
  files=("${compiled[@]}")
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no C++ file to check"
  exit 0
fi
jobs="${TIDY_JOBS:-$(nproc)}"
echo "tidy: ${#files[@]} files, $(clang-tidy --version | grep -o 'version [0-9.]*')"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${files[@]}" | xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet >"$log" 2>&1 || status=$?
# One line a finding, each once (a header's finding shows for every source),
# and what clang-tidy could not do.
grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): |^Error |^error: ' "$log" | sort -u || true
if [ "$status" -ne 0 ]; then
  echo "tidy: findings above; fix them, or say with NOLINT(check) why a line is right"
  exit 1
fi
echo "tidy: clean"
