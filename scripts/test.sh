#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in the developer
# preset and in the sanitizer preset.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-packages.sh"
jobs="$(nproc)"
for preset in dev sanitize; do
  echo "=== preset $preset ==="
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
