#!/usr/bin/env bash
# Lays out every C++ file of the tree by .clang-format (Debian's
# clang-format), in place; with --check it changes nothing, names the files
# whose layout differs and fails when there are any.
#
#   scripts/format.sh [--check]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

"$root/scripts/install-packages.sh"

# The files git knows, and new ones it does not ignore.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.hpp' | sort -u)

if [ "$check" -eq 0 ]; then
  printf '%s\n' "${files[@]}" | xargs -d '\n' -n 20 -P "$(nproc)" clang-format -i --style=file
  echo "format: ${#files[@]} files laid out by $(clang-format --version)"
  exit 0
fi

# One line for each file that differs: how many of its lines would change.
report="$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
  'n="$(clang-format --style=file "$1" | diff -- "$1" - | grep -c "^[<>]")"; [ "$n" -eq 0 ] || echo "$1 $n"' sh |
  sort)"
if [ -n "$report" ]; then
  echo "$report" | while read -r file lines; do echo "differs from .clang-format: $file ($lines lines)"; done
  differing="$(echo "$report" | wc -l)"
  lines="$(echo "$report" | awk '{ n += $2 } END { print n }')"
  echo "format: $differing of ${#files[@]} files differ ($lines lines); scripts/format.sh lays them out"
  exit 1
fi
echo "format: all ${#files[@]} files are laid out by .clang-format"
