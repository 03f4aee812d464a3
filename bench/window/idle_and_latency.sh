#!/bin/sh
# Measures the window host on a private X server (Xvfb):
#   - the CPU time the course editor uses over 10 seconds while it waits
#     for a key, from utime + stime in /proc/PID/stat;
#   - the time from a key event sent to the X server (XTEST) to the frame
#     presented after it, median over 100 keys, from the times the host
#     writes to TARVELL_PRESENT_LOG; and, for comparison, the time from the
#     host taking the key event to that frame;
#   - the CPU time and the context switches (voluntary + nonvoluntary, from
#     /proc/PID/status) of the editor over 10 seconds at the "Hole:" prompt
#     of a nine-hole course, where the cursor blinks; median of three
#     rounds. Given a second build (of an older commit), the prompt is
#     measured for both, rounds taken in turn, with the ratio.
#
# Usage: bench/window/idle_and_latency.sh [BUILD_DIR [BASELINE_BUILD_DIR]]
#        (default: ./build)
# Needs Xvfb, python3 and libXtst; the editor, coursegen and the picture
# file built.
set -eu

build_dir=${1:-build}
baseline_dir=${2:-}
editor="$build_dir/bin/vendrall"
pictures="$build_dir/data/vendrall.cg2"
[ -x "$editor" ] || { echo "no editor at $editor" >&2; exit 1; }
[ -f "$pictures" ] || { echo "no picture file at $pictures" >&2; exit 1; }
editor=$(cd "$(dirname "$editor")" && pwd)/vendrall
coursegen="$build_dir/bin/coursegen"
[ -x "$coursegen" ] || { echo "no coursegen at $coursegen" >&2; exit 1; }
coursegen=$(cd "$(dirname "$coursegen")" && pwd)/coursegen
baseline_editor=""
if [ -n "$baseline_dir" ]; then
    [ -x "$baseline_dir/bin/vendrall" ] || { echo "no editor at $baseline_dir/bin/vendrall" >&2; exit 1; }
    baseline_editor=$(cd "$baseline_dir/bin" && pwd)/vendrall
fi

work=$(mktemp -d)
xvfb_pid=""
editor_pid=""
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY

cp "$pictures" "$work/vendrall.cg2"
(cd "$work" && TARVELL_DISPLAY=window TARVELL_PRESENT_LOG="$work/present.log" exec "$editor") \
    >"$work/editor.out" 2>&1 &
editor_pid=$!
for _ in $(seq 200); do grep -q present "$work/present.log" 2>/dev/null && break; sleep 0.05; done
grep -q present "$work/present.log" 2>/dev/null ||
    { echo "the editor showed no frame:" >&2; cat "$work/editor.out" >&2; exit 1; }
sleep 1

python3 - "$editor_pid" "$work/present.log" <<'PYTHON'
import ctypes, ctypes.util, os, statistics, sys, time

pid, log_path = int(sys.argv[1]), sys.argv[2]
ticks_per_s = os.sysconf("SC_CLK_TCK")

def cpu_s():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks_per_s  # utime, stime

def wakeups():
    # Voluntary context switches of the main thread: one for each time it
    # went to sleep waiting; a busy loop would show few and burn CPU.
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0

before, sleeps_before, start = cpu_s(), wakeups(), time.monotonic()
time.sleep(10)
used, sleeps, wall = cpu_s() - before, wakeups() - sleeps_before, time.monotonic() - start
print(f"idle editor: {used * 1000:.0f} ms CPU in {wall:.1f} s ({100 * used / wall:.2f} %), "
      f"{sleeps / wall:.1f} wake-ups a second")

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the X display")
XK_RIGHT, XK_LEFT = 0xFF53, 0xFF51

def log_lines():
    with open(log_path) as f:
        return f.read().split("\n")[:-1]

outside, inside = [], []
for i in range(100):
    keycode = x11.XKeysymToKeycode(display, XK_RIGHT if i % 2 == 0 else XK_LEFT)
    seen = len(log_lines())
    sent_us = time.time_ns() // 1000
    xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
    x11.XFlush(display)
    key_us = present_us = None
    deadline = time.monotonic() + 2
    while present_us is None and time.monotonic() < deadline:
        for line in log_lines()[seen:]:
            kind, stamp = line.split()
            if kind == "key" and key_us is None:
                key_us = int(stamp)
            elif kind == "present" and key_us is not None:
                present_us = int(stamp)
                break
        time.sleep(0.0005)
    xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
    x11.XSync(display, 0)
    if present_us is None:
        sys.exit(f"key {i}: no frame presented within 2 s")
    outside.append((present_us - sent_us) / 1000)
    inside.append((present_us - key_us) / 1000)
    time.sleep(0.05)

print(f"key event sent to frame presented: median {statistics.median(outside):.2f} ms "
      f"(min {min(outside):.2f}, max {max(outside):.2f}) over {len(outside)} keys")
print(f"key event taken by the host to frame presented: median {statistics.median(inside):.2f} ms")
PYTHON

# The prompt: an editor on a nine-hole course, "/" typed, its blinking
# "Hole:" prompt left alone for 10 seconds.
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=""
(cd "$work" && printf '2nine.crs\n' | TARVELL_DISPLAY=headless "$coursegen" >/dev/null 2>&1) || true
[ -f "$work/nine.crs" ] || { echo "coursegen wrote no course" >&2; exit 1; }

# One round: prints "<cpu seconds> <context switches> <wall seconds>".
prompt_round() {
    rm -f "$work/present.log"
    (cd "$work" && TARVELL_DISPLAY=window TARVELL_PRESENT_LOG="$work/present.log" exec "$1" nine.crs) \
        >"$work/editor.out" 2>&1 &
    editor_pid=$!
    for _ in $(seq 200); do grep -q present "$work/present.log" 2>/dev/null && break; sleep 0.05; done
    sleep 1
    python3 - "$editor_pid" <<'PYTHON'
import ctypes, ctypes.util, os, sys, time

pid = int(sys.argv[1])
ticks_per_s = os.sysconf("SC_CLK_TCK")

def cpu_s():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks_per_s

def switches():
    total = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                total += int(line.split()[1])
    return total

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the X display")
XK_SLASH = 0x2F
keycode = x11.XKeysymToKeycode(display, XK_SLASH)
xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
x11.XSync(display, 0)
time.sleep(1)
before, switches_before, start = cpu_s(), switches(), time.monotonic()
time.sleep(10)
print(f"{cpu_s() - before} {switches() - switches_before} {time.monotonic() - start}")
PYTHON
    kill "$editor_pid" 2>/dev/null || true
    wait "$editor_pid" 2>/dev/null || true
    editor_pid=""
}

: >"$work/prompt.txt"
for round in 1 2 3; do
    echo "this $(prompt_round "$editor")" >>"$work/prompt.txt"
    [ -n "$baseline_editor" ] && echo "baseline $(prompt_round "$baseline_editor")" >>"$work/prompt.txt"
done
python3 - "$work/prompt.txt" <<'PYTHON'
import statistics, sys

rounds = {}
with open(sys.argv[1]) as f:
    for line in f:
        build, cpu, switches, wall = line.split()
        rounds.setdefault(build, []).append((float(cpu), int(switches), float(wall)))

def medians(build):
    cpu = statistics.median(100 * c / w for c, _, w in rounds[build])
    switches = statistics.median(s / w for _, s, w in rounds[build])
    return cpu, switches

cpu, switches = medians("this")
print(f"editor at a prompt: {cpu:.2f} % CPU, {switches:.1f} context switches a second "
      f"(median of {len(rounds['this'])} rounds of 10 s)")
if "baseline" in rounds:
    base_cpu, base_switches = medians("baseline")
    print(f"baseline editor at a prompt: {base_cpu:.2f} % CPU, {base_switches:.1f} context switches a second "
          f"(median of {len(rounds['baseline'])} rounds of 10 s)")
    ratio = f"{base_cpu / cpu:.1f}" if cpu > 0 else "inf"
    print(f"prompt CPU baseline / this: {ratio}; context switches baseline / this: "
          f"{base_switches / switches if switches > 0 else float('inf'):.1f}")
PYTHON
