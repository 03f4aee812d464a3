#!/usr/bin/env bash
# Draws the README's picture, docs/course.png: a course made by the built
# coursegen (seeded from the clock, so each run gives another course),
# drawn by the built courseview: the terrain, two holes across and square
# pixels, so that the picture stays narrow enough for a page and its
# labels stay legible. Builds first when the programs are not there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/dev/bin"
if [ ! -x "$bin/coursegen" ] || [ ! -x "$bin/courseview" ] || [ ! -f "$root/build/dev/data/vendrall.cg2" ]; then
  "$root/scripts/build.sh"
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '2course.dat\n' | "$bin/coursegen" > /dev/null
mkdir -p "$root/docs"
"$bin/courseview" course.dat --view terrain --columns 2 --aspect square \
  --pictures "$root/build/dev/data/vendrall.cg2" -o "$root/docs/course.png"
echo "wrote $root/docs/course.png"
