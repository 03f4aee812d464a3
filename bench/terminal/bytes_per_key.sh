#!/bin/sh
# Bytes the terminal host sends for one key press in braille, sixel and
# kitty mode, and in the text view: runs vendrall in a tmux pane of 330 x 55
# for each (80 x 24 in braille for the text view), records
# everything it writes to the pane (tmux pipe-pane; tmux passes image bytes
# to the log even where it cannot show them), presses the same 100 keys one
# at a time (cursor moves, a Shift drag, paints) and reports, a mode a
# line, the median, the smallest and the largest number of bytes a key
# cost, and each image mode's median against braille's.
#
#   bench/terminal/bytes_per_key.sh [BUILD_DIR] [KEYS]
#
# BUILD_DIR is the build tree holding bin/vendrall and data/vendrall.cg2
# (default: build); KEYS the number of key presses (default 100).
set -eu

build_dir=${1:-build}
key_count=${2:-100}
vendrall=$(cd "$build_dir" && pwd)/bin/vendrall
pictures=$(cd "$build_dir" && pwd)/data/vendrall.cg2
[ -x "$vendrall" ] || { echo "no $vendrall; build the vendrall target first" >&2; exit 1; }
[ -f "$pictures" ] || { echo "no $pictures; build the picture_file target first" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }

work=$(mktemp -d)
socket=tarvell-bench-$$
tmux_cmd() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_cmd kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT INT TERM

cp "$pictures" "$work/"
output=$work/output.bin

size() { stat -c %s "$output"; }
now_ms() { date +%s%3N; }

# Waits until the output has not grown for 150 ms (at most 2 s).
settle() {
    last=$(size); quiet_since=$(now_ms); start=$quiet_since
    while :; do
        sleep 0.02
        current=$(size); t=$(now_ms)
        if [ "$current" != "$last" ]; then last=$current; quiet_since=$t; fi
        [ $((t - quiet_since)) -ge 150 ] && break
        [ $((t - start)) -ge 2000 ] && break
    done
}

# Runs the key walk in one mode; the bytes of each key go to $work/MODE.txt.
walk_keys() {
    mode=$1
    results=$work/$mode.txt
    graphics=$mode columns=330 rows=55
    [ "$mode" = text ] && graphics=braille columns=80 rows=24
    : > "$output"
    : > "$results"
    # The pane outlives the editor (a sleep after it), so that an editor
    # that ends early is told with its status and its words, instead of
    # taking the tmux server with it; it is started once more then.
    for attempt in 1 2; do
        rm -f "$work/$mode.status"
        tmux_cmd new-session -d -s bench -x "$columns" -y "$rows" -c "$work" \
            "env TERM=xterm-256color TARVELL_DISPLAY=terminal TARVELL_TERMINAL_GRAPHICS=$graphics '$vendrall' 2>'$work/$mode.err'; echo \$? >'$work/$mode.status'; exec sleep 600"
        sleep 0.5
        [ -f "$work/$mode.status" ] || break
        echo "vendrall ended at once in $mode mode (attempt $attempt): status $(cat "$work/$mode.status"): $(head -c 300 "$work/$mode.err")" >&2
        tmux_cmd kill-session -t bench 2>/dev/null || true
        [ "$attempt" = 2 ] && exit 1
    done
    tmux_cmd pipe-pane -o -t bench "cat >> '$output'"
    sleep 0.2
    tmux_cmd send-keys -t bench Space Space # redraws the whole screen once, so the first frame is no key's cost
    settle

    # The keys: moves along the rows and back, a paint now and then, and a
    # Shift drag, as a user editing a hole presses them.
    pattern="Right Right Right Right Right Down c Left Left Left S-Right S-Right S-Right Down f Up Left Left Down Right"
    i=0
    while [ "$i" -lt "$key_count" ]; do
        for key in $pattern; do
            [ "$i" -ge "$key_count" ] && break
            before=$(size)
            tmux_cmd send-keys -t bench "$key"
            settle
            echo $(( $(size) - before )) >> "$results"
            i=$((i + 1))
        done
    done
    tmux_cmd pipe-pane -t bench
    tmux_cmd kill-session -t bench
    if [ -f "$work/$mode.status" ]; then
        echo "vendrall ended during the key walk in $mode mode: status $(cat "$work/$mode.status"): $(head -c 300 "$work/$mode.err")" >&2
        exit 1
    fi
}

# The median of a file of numbers, one a line.
median_of() {
    sort -n "$1" | awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

for mode in braille sixel kitty text; do
    walk_keys "$mode"
done

braille_median=$(median_of "$work/braille.txt")
for mode in braille sixel kitty text; do
    sort -n "$work/$mode.txt" | awk -v keys="$key_count" -v mode="$mode" -v braille="$braille_median" '
        { value[NR] = $1; total += $1 }
        END {
            median = (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
            if (mode == "braille") {
                printf "braille mode, 330 x 55 pane, %d key presses\n", keys
                printf "bytes per key: median %s, smallest %d, largest %d, mean %.1f\n", median, value[1], value[NR], total / NR
            } else if (mode == "text") {
                printf "text view, 80 x 24 pane: median %s bytes a key (%.2fx braille), smallest %d, largest %d, mean %.1f\n", median, (braille > 0 ? median / braille : 0), value[1], value[NR], total / NR
            } else {
                printf "%s mode: median %s bytes a key (%.2fx braille), smallest %d, largest %d, mean %.1f\n", mode, median, (braille > 0 ? median / braille : 0), value[1], value[NR], total / NR
            }
        }'
done
