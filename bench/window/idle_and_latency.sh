#!/bin/sh
# Measures the window host on a private X server (Xvfb):
#   - the CPU time the course editor uses over 10 seconds while it waits
#     for a key, from utime + stime in /proc/PID/stat;
#   - the time from a key event sent to the X server (XTEST) to the frame
#     presented after it, median over 100 keys, from the times the host
#     writes to TARVELL_PRESENT_LOG; and, for comparison, the time from the
#     host taking the key event to that frame.
#
# Usage: bench/window/idle_and_latency.sh [BUILD_DIR]   (default: ./build)
# Needs Xvfb, python3 and libXtst; the editor and its picture file built.
set -eu

build_dir=${1:-build}
editor="$build_dir/bin/vendrall"
pictures="$build_dir/data/vendrall.cg2"
[ -x "$editor" ] || { echo "no editor at $editor" >&2; exit 1; }
[ -f "$pictures" ] || { echo "no picture file at $pictures" >&2; exit 1; }
editor=$(cd "$(dirname "$editor")" && pwd)/vendrall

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
