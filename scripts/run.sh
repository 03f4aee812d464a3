#!/usr/bin/env bash
# scripts/run.sh [COURSE-FILE]
#
# Installs what is missing, builds only what the editor needs (the preset
# "run": vendrall, coursegen, the picture file and, when the build has it,
# the window host module; no tests, no benchmarks), and opens the course
# editor: on COURSE-FILE (a path from the folder the script was run in),
# or else on a demo course in the work folder ./work (made on first use by
# the random course maker).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The course is named as given: the editor runs in the folder the script was
# run in, and shows the name (12 cells of it) and saves under it as typed.
course="${1:-}"
"$root/scripts/install-packages.sh"
build="$root/build/run"
(cd "$root" && cmake --preset run >/dev/null)
targets=(vendrall coursegen picture_file)
if grep -q '^TARVELL_WINDOW_HOST:BOOL=ON$' "$build/CMakeCache.txt"; then
  targets+=(window_module)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
if [ -n "$course" ]; then
  # The editor finds its pictures beside its own folder, in share/tarvell/.
  exec "$build/bin/vendrall" "$course"
fi
work="$root/work"
mkdir -p "$work"
cd "$work"
if [ ! -f demo.dat ]; then
  printf '1demo.dat\n' | "$build/bin/coursegen" >/dev/null
  echo
fi
exec "$build/bin/vendrall" demo.dat
