#!/usr/bin/env bash
# Installs what is missing, builds, and opens the course editor on a demo
# course in the work folder ./work (made on first use: the picture file and
# an 18-hole course from the random course maker).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
build="$root/build/dev"
work="$root/work"
mkdir -p "$work"
cp "$build/data/vendrall.cg2" "$work/vendrall.cg2"
cd "$work"
if [ ! -f demo.dat ]; then
  printf '1demo.dat\n' | "$build/bin/coursegen" >/dev/null
  echo
fi
exec "$build/bin/vendrall" demo.dat
