#!/usr/bin/env bash
# scripts/web.sh [--prepare] [PORT]
#
# Installs what is missing, builds the web page (the preset "web": the
# editor and the utility as WebAssembly, with emscripten) and serves it on
# http://127.0.0.1:PORT/ (8080 by default) until interrupted.
#
# --prepare only gets the browser tests ready, as scripts/test.sh does
# before the web preset: puppeteer-core in web/node_modules (from
# web/package-lock.json), and the native programs of the dev build that the
# tests hold the page against.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-packages.sh"

prepare_tests() {
  # npm comes with Node.js on most machines; Debian keeps it in a package
  # of its own (emscripten brings only node).
  if ! command -v npm >/dev/null 2>&1; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
  fi
  # The exact versions of the lock file; puppeteer-core downloads no browser.
  if [ ! -d web/node_modules/puppeteer-core ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    npm ci --prefix web --no-audit --no-fund --loglevel=error
  fi
  if [ ! -x build/dev/bin/vendrall ] || [ ! -x build/dev/bin/courseutil ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j "$(nproc)" --target vendrall courseutil picture_file
  fi
}

if [ "${1:-}" = "--prepare" ]; then
  prepare_tests
  exit 0
fi

port="${1:-8080}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target vendrall_web courseutil_web web_page
echo "The page is at http://127.0.0.1:$port/ (Ctrl+C ends the server)."
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build/web/web/site"
