#!/usr/bin/env bash
# Builds the other variants a user can choose, as CI does after
# scripts/test.sh: clang, and no window host (SDL2), both with their tests
# run; and the programs alone, without tests and benchmarks, built only.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/test.sh" clang no-window
echo "=== preset no-tests ==="
cmake --preset no-tests
cmake --build --preset no-tests -j "$(nproc)"
