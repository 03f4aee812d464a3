#!/usr/bin/env bash
# Takes the README's pictures of the web page, docs/web-page.png and
# docs/web-page-phone.png: a course
# made by the built coursegen, opened in the page in headless chromium, the
# editor on it. Builds the page and the native programs first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/web.sh" --prepare
cmake --build --preset dev -j "$(nproc)" --target coursegen
(cd "$root" && cmake --preset web >/dev/null && cmake --build --preset web -j "$(nproc)")
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && printf '1SPRING.DAT\n' | "$root/build/dev/bin/coursegen" >/dev/null)
mkdir -p "$root/docs"
node "$root/web/page_picture.mjs" "$root/build/web/web/site" "$scratch/SPRING.DAT" "$root/docs/web-page.png" \
  "$root/docs/web-page-phone.png"
