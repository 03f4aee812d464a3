#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: in the developer
# preset, in the sanitizer preset and in the web page's preset (its tests
# in headless chromium), or in the presets named.
#
#   scripts/test.sh [PRESET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-packages.sh"
jobs="$(nproc)"
presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then presets=(dev sanitize web); fi
for preset in "${presets[@]}"; do
  echo "=== preset $preset ==="
  if [ "$preset" = web ]; then "$root/scripts/web.sh" --prepare; fi
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
