#!/usr/bin/env bash
# Installs what is missing and builds the programs (developer preset).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-packages.sh"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
