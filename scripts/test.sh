#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in the developer
# preset and in the sanitizer preset, or in the presets named.
#
#   scripts/test.sh [PRESET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-packages.sh"
jobs="$(nproc)"
presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then presets=(dev sanitize); fi
for preset in "${presets[@]}"; do
  echo "=== preset $preset ==="
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
