#!/usr/bin/env bash
# Every benchmark figure of the project in one run and one table: what is
# measured, this build's figure, what it is held against, and the ratio of
# the two. The parts, each also a command of its own (bench/README.md):
#   files     courseutil's Connect, Add and Divide and perlomat against cat,
#             cat >> and split -b 602 (bench/files/write_speed.sh);
#   start-up  each program against a plain C++ program built alike
#             (bench/startup/start_up.sh);
#   course    load_hole and save_hole of hole 32,000 of a 32,767-hole file
#             against hole 1 (course_file_bench);
#   drawing   the screen library's operations against memcpy of the bytes
#             they write (drawing_bench, memcpy_bench);
#   window    idle CPU, CPU at a prompt and key-to-frame latency under Xvfb
#             (bench/window/idle_and_latency.sh);
#   terminal  bytes sent per key in each graphics mode and the text view, in tmux
#             (bench/terminal/bytes_per_key.sh);
#   memory    peak resident memory of each program on its largest inputs
#             (/usr/bin/time -f %M);
#   web       the web page in headless chromium: its size, load, key to
#             frame and CPU while the editor waits (bench/web/page_speed.mjs,
#             on the web preset's build, which scripts/web.sh makes).
# A part whose tool is missing shows "n/a", and so does a figure its script
# did not print; a part whose script fails shows "failed" and makes the run
# end with status 1. Nothing here asserts a time.
#
# Usage: bench/run.sh [--quick] [BUILD_DIR]   (default: build/dev)
#   --quick  each part once with few repetitions and smaller inputs, for CI.
# The build directory is configured (preset dev, when it is build/dev) and
# built as far as the benchmarks need.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quick=0
if [ "${1:-}" = --quick ]; then
    quick=1
    shift
fi
build_arg=${1:-build/dev}
# A build directory named from where the command runs.
if [ -d "$build_arg" ]; then build_arg=$(cd "$build_arg" && pwd); fi
cd "$root" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

if [ ! -f "$build_arg/CMakeCache.txt" ]; then
    if [ "$build_arg" = build/dev ]; then
        cmake --preset dev >/dev/null || exit 1
    else
        echo "$build_arg is no configured build directory" >&2
        exit 1
    fi
fi
build_dir=$(cd "$build_arg" && pwd)
# Configured again: a benchmark target added since the last configuration
# is otherwise unknown to the build.
cmake -S "$root" -B "$build_dir" >/dev/null || exit 1
echo "building the programs and the benchmarks in $build_dir"
cmake --build "$build_dir" -j "$(nproc)" --target \
    vendrall courseutil coursegen perlomat courseview coursecheck picture_file \
    drawing_bench memcpy_bench course_file_bench >"$work/build.log" 2>&1 || {
    cat "$work/build.log" >&2
    exit 1
}
bin=$build_dir/bin

rows=$work/rows # part, figure, this build, held against, ratio: tab-separated
: >"$rows"
broken=0

if [ "$quick" = 1 ]; then
    repetitions=3
    min_time=0.05
    key_presses=20
else
    repetitions=10
    min_time=0.5
    key_presses=100
fi

row() { # part figure this_build held_against ratio
    printf '%s\t%s\t%s\t%s\t%s\n' "$@" >>"$rows"
}

have() { command -v "$1" >/dev/null 2>&1; }

# run_part NAME LOG COMMAND...: runs a part's script with its output in LOG
# (and on the terminal, indented); 1 when it failed.
run_part() {
    name=$1 log=$2
    shift 2
    echo
    echo "== $name: $*"
    "$@" >"$log" 2>&1
    status=$?
    sed 's/^/    /' "$log"
    if [ "$status" != 0 ]; then
        echo "    ($name failed with status $status)"
        broken=$((broken + 1))
        return 1
    fi
    return 0
}

# ---- files
files_part() {
    if ! have hyperfine || [ ! -x /usr/bin/time ]; then
        row files "Connect, Add, Divide, perlomat" "n/a (no hyperfine or /usr/bin/time)" "" ""
        return
    fi
    if [ "$quick" = 1 ]; then
        set -- env RUNS=3 WARMUP=1 OLD_RECORDS=20000 DIVIDE_HOLES=2000
    else
        set -- env
    fi
    run_part files "$work/files.log" "$@" sh bench/files/write_speed.sh "$build_dir"
    python3 - "$work/files.log" >>"$rows" <<'PYTHON'
import re, sys
labels = {"connect": "Connect two 63 MB courses", "add": "Add a hole to a 126 MB course",
          "add-start": "Add, beyond start-up", "divide": "Divide a course into hole files",
          "divide-disk": "Divide on the disk, durable", "divide-disk-split": "Divide on the disk, vs split alone",
          "perlomat": "perlomat on an old file"}
seen = set()
line_pattern = re.compile(r"^(\S+)\s+(.+?)\s+([\d.]+)\s{2}(.+?)\s+([\d.]+)\s+([\d.]+|inf)\s+(\d+)$")
for line in open(sys.argv[1]):
    line = line.rstrip("\n")
    match = line_pattern.match(line)
    if match and match.group(1) in labels:
        name, program, program_s, reference, reference_s, ratio, _ = match.groups()
        print(f"files\t{labels[name]}\t{float(program_s) * 1000:.1f} ms\t"
              f"{reference} {float(reference_s) * 1000:.1f} ms\t{ratio}x")
        seen.add(name)
    elif re.match(r"^(\S+)\s+FAILED", line):
        name = line.split()[0]
        if name in labels:
            print(f"files\t{labels[name]}\tfailed\t\t")
            seen.add(name)
for name, label in labels.items():
    if name not in seen:
        print(f"files\t{label}\tn/a\t\t")
PYTHON
}

# ---- start-up
start_up_part() {
    if ! have hyperfine || ! have readelf; then
        row start-up "each program" "n/a (no hyperfine or readelf)" "" ""
        return
    fi
    run_part start-up "$work/start_up.log" sh bench/startup/start_up.sh "$build_dir"
    python3 - "$work/start_up.log" >>"$rows" <<'PYTHON'
import re, sys
medians = {}
for line in open(sys.argv[1]):
    match = re.match(r"^(.+?)\s+([\d.]+) ms\s+[\d.]+x\s+[\d.]+x$", line.rstrip("\n"))
    if match:
        medians[match.group(1)] = float(match.group(2))
reference = "hello iostream"
for program in ["vendrall", "courseutil", "coursegen", "perlomat", "courseview --version",
                "coursecheck --version", "coursecheck 18 holes", "courseview 18 holes"]:
    if program in medians and medians.get(reference):
        print(f"start-up\t{program}\t{medians[program]:.2f} ms\t{reference} {medians[reference]:.2f} ms\t"
              f"{medians[program] / medians[reference]:.2f}x")
    else:
        print(f"start-up\t{program}\tn/a\t\t")
PYTHON
}

# google_benchmark NAME BINARY: the binary's repetitions as JSON in
# $work/NAME.json.
google_benchmark() {
    run_part "$1" "$work/$1.log" "$2" --benchmark_format=json --benchmark_out="$work/$1.json" \
        --benchmark_out_format=json --benchmark_repetitions="$repetitions" \
        --benchmark_report_aggregates_only=true --benchmark_min_time="$min_time"
}

# ---- course files
course_part() {
    if ! google_benchmark course "$build_dir/bench/course_file_bench"; then
        row course "load_hole, save_hole" failed "" ""
        return
    fi
    python3 - "$work/course.json" >>"$rows" <<'PYTHON'
import json, sys
medians = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
           if b.get("aggregate_name") == "median"}
for operation in ["load_hole", "save_hole"]:
    far, first = medians.get(f"{operation}_bench/32000"), medians.get(f"{operation}_bench/1")
    if far is None or not first:
        print(f"course\t{operation} of hole 32,000\tn/a\t\t")
        continue
    print(f"course\t{operation} of hole 32,000 (goal 2x)\t{far / 1000:.2f} us\thole 1 {first / 1000:.2f} us\t"
          f"{far / first:.2f}x")
PYTHON
}

# ---- drawing
drawing_part() {
    if ! google_benchmark drawing "$build_dir/bench/drawing_bench" || ! google_benchmark memcpy "$build_dir/bench/memcpy_bench"; then
        row drawing "drawing operations" failed "" ""
        return
    fi
    python3 - "$work/drawing.json" "$work/memcpy.json" >>"$rows" <<'PYTHON'
import json, re, sys

def medians(path):
    return {b["run_name"]: b for b in json.load(open(path))["benchmarks"] if b.get("aggregate_name") == "median"}

drawing, copies = medians(sys.argv[1]), medians(sys.argv[2])
# The bytes of video memory each operation writes, by the benchmark's name;
# an operation not named here is held against the bytes it reports
# (bytes_per_second), or against nothing.
written = [(r"redraw|full|whole|clear_screen", 16000), (r"grid", 9600), (r"text|line", 252), (r"cell", 32)]
for name, entry in drawing.items():
    count = next((n for pattern, n in written if re.search(pattern, name)), None)
    if count is None and entry.get("bytes_per_second"):
        count = round(entry["bytes_per_second"] * entry["real_time"] / 1e9)
    copy = copies.get(f"memcpy_bench/{count}")
    label = name.replace("_bench", "")
    time = f'{entry["real_time"]:.1f} {entry["time_unit"]}'
    if copy is None:
        print(f"drawing\t{label}\t{time}\tn/a\t")
        continue
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    ratio = entry["real_time"] * scale[entry["time_unit"]] / (copy["real_time"] * scale[copy["time_unit"]])
    print(f'drawing\t{label}\t{time}\tmemcpy {count} B {copy["real_time"]:.1f} {copy["time_unit"]}\t{ratio:.1f}x')
PYTHON
}

# ---- window
window_part() {
    if ! have Xvfb; then
        row window "idle CPU, CPU at a prompt, key to frame" "n/a (no Xvfb)" "" ""
        return
    fi
    run_part window "$work/window.log" sh bench/window/idle_and_latency.sh "$build_dir"
    python3 - "$work/window.log" >>"$rows" <<'PYTHON'
import re, sys
lines = open(sys.argv[1]).read().splitlines()

def first(condition, pattern):
    for line in lines:
        match = re.search(pattern, line)
        if condition(line) and match:
            return float(match.group(1))
    return None

idle = first(lambda l: l.startswith("idle editor"), r"\(([\d.]+) ?%\)")
prompt = first(lambda l: "prompt" in l.lower() and "baseline" not in l.lower(), r"\(?([\d.]+) ?% ?(?:CPU)?\)?")
latency = first(lambda l: l.startswith("key event sent to frame"), r"median ([\d.]+) ms")
inside = first(lambda l: l.startswith("key event taken by the host"), r"median ([\d.]+) ms")
print("window\tidle editor, CPU of a core\t" + (f"{idle:.2f} %" if idle is not None else "n/a") + "\tgoal 0 %\t")
print("window\tat the Hole: prompt, CPU of a core\t" + (f"{prompt:.2f} %" if prompt is not None else "n/a") +
      "\tgoal 0.5 %\t" + (f"{prompt / 0.5:.2f}x" if prompt is not None else ""))
print("window\tkey sent to frame presented\t" + (f"{latency:.2f} ms" if latency is not None else "n/a") +
      "\tone 60 Hz frame 16.67 ms\t" + (f"{latency / (1000 / 60):.2f}x" if latency is not None else ""))
print("window\tkey taken by the host to frame\t" + (f"{inside:.2f} ms" if inside is not None else "n/a") +
      "\tkey sent to frame " + (f"{latency:.2f} ms" if latency is not None else "n/a") + "\t" +
      (f"{inside / latency:.2f}x" if inside is not None and latency else ""))
PYTHON
}

# ---- terminal
terminal_part() {
    if ! have tmux; then
        row terminal "bytes per key" "n/a (no tmux)" "" ""
        return
    fi
    run_part terminal "$work/terminal.log" sh bench/terminal/bytes_per_key.sh "$build_dir" "$key_presses"
    python3 - "$work/terminal.log" >>"$rows" <<'PYTHON'
import re, sys
# Braille: "braille mode, ..." then "bytes per key: median N"; the image
# modes: "sixel mode: median N bytes a key (...)".
medians, mode = {}, None
for line in open(sys.argv[1]):
    image = re.match(r"(sixel|kitty) mode: median ([\d.]+) bytes a key", line) or re.match(
        r"(text) view, 80 x 24 pane: median ([\d.]+) bytes a key", line)
    if image:
        medians.setdefault(image.group(1), float(image.group(2)))
        continue
    named = re.search(r"\b(braille|sixel|kitty)\b", line)
    if named:
        mode = named.group(1)
    figure = re.search(r"bytes per key: median ([\d.]+)", line)
    if figure and mode and mode not in medians:
        medians[mode] = float(figure.group(1))
braille = medians.get("braille")
for mode in ["braille", "sixel", "kitty", "text"]:
    value = medians.get(mode)
    shown = f"{value:.0f} B" if value is not None else "n/a"
    if mode == "braille":
        print(f"terminal\tbytes per key, braille\t{shown}\t\t")
    else:
        against = f"braille {braille:.0f} B (goal 4x)" if braille is not None else "braille n/a"
        ratio = f"{value / braille:.2f}x" if value is not None and braille else ""
        label = "text view at 80 x 24" if mode == "text" else mode
        print(f"terminal\tbytes per key, {label}\t{shown}\t{against}\t{ratio}")
PYTHON
}

# ---- memory
# peak_kb LABEL COMMAND...: the command's peak resident memory as a row;
# the command must end with status 0 or 1 (the programs' success).
peak_kb() {
    label=$1
    shift
    /usr/bin/time -o "$work/memory.kb" -f %M "$@" >"$work/memory.out" 2>&1
    status=$?
    if [ "$status" != 0 ] && [ "$status" != 1 ]; then
        echo "    $label: status $status"
        sed 's/^/      /' "$work/memory.out"
        row memory "$label" failed "" ""
        broken=$((broken + 1))
        return
    fi
    kb=$(tail -n 1 "$work/memory.kb")
    echo "    $label: $kb KB"
    row memory "$label" "$kb KB" "hello iostream $plain_kb KB" \
        "$(awk -v a="$kb" -v b="$plain_kb" 'BEGIN { printf "%.1fx", a / b }')"
}

memory_part() {
    echo
    echo "== memory: /usr/bin/time -f %M"
    if [ ! -x /usr/bin/time ]; then
        row memory "peak memory" "n/a (no /usr/bin/time, Debian package time)" "" ""
        return
    fi
    memory=$work/memory
    mkdir -p "$memory/many"
    (
        . bench/plain_programs.sh
        plain_programs "$build_dir" "$memory"
    ) >/dev/null 2>&1 || { row memory "peak memory" failed "" ""; broken=$((broken + 1)); return; }
    /usr/bin/time -o "$work/memory.kb" -f %M "$memory/hello_iostream" >/dev/null 2>&1
    plain_kb=$(tail -n 1 "$work/memory.kb")
    (cd "$memory" && printf '1c18.dat\n' | "$bin/coursegen" >/dev/null)
    # The largest course the editor takes: 32,767 holes, the 18 holes of
    # coursegen's course over and over.
    python3 - "$memory/c18.dat" "$memory/full.dat" <<'PYTHON'
import sys
course = open(sys.argv[1], "rb").read()
holes = 32767
open(sys.argv[2], "wb").write((course * (holes // 18 + 1))[:holes * 602])
PYTHON
    # A folder of more courses than courseutil lists (it keeps 100).
    many=$([ "$quick" = 1 ] && echo 200 || echo 1000)
    for n in $(seq "$many"); do cp "$memory/c18.dat" "$memory/many/C$n.DAT"; done
    # An old-format file of 200,000 records (20,000 with --quick).
    records=$([ "$quick" = 1 ] && echo 20000 || echo 200000)
    python3 - "$records" "$memory/old.dat" <<'PYTHON'
import os, sys
count = int(sys.argv[1])
with open(sys.argv[2], "wb") as old:
    for _ in range(count):
        old.write(bytes([3]) + os.urandom(300).translate(bytes(b % 21 for b in range(256)))
                  + os.urandom(300).translate(bytes(b % 6 for b in range(256))))
PYTHON
    cd "$memory" || return
    peak_kb "vendrall, 32,767-hole course at its last hole" \
        env TARVELL_DISPLAY=headless TARVELL_KEYS='/32767{Enter}{Esc}y' "$bin/vendrall" full.dat
    cd many || return
    peak_kb "courseutil listing $many courses" env TARVELL_DISPLAY=headless TARVELL_KEYS='{Esc}' "$bin/courseutil"
    cd .. || return
    peak_kb "coursegen, an 18-hole course" sh -c "printf '1gen.dat\n' | '$bin/coursegen'"
    peak_kb "perlomat, $records old records" "$bin/perlomat" old.dat
    # courseview draws a whole course into one picture, which it keeps under
    # 256 MB of source lines (drawn a row of panels at a time): 10,000 holes
    # (2,000 with --quick) drawn whole, and the last hole of the full course
    # alone.
    drawn=$([ "$quick" = 1 ] && echo 2000 || echo 10000)
    head -c $((drawn * 602)) full.dat >drawn.dat
    pictures=$build_dir/share/tarvell/vendrall.cg2
    peak_kb "courseview, $drawn-hole course drawn whole" "$bin/courseview" drawn.dat --pictures "$pictures" -o drawn.png
    peak_kb "courseview, hole 32,767 of the full course" \
        "$bin/courseview" full.dat --hole 32767 --pictures "$pictures" -o last.png
    peak_kb "coursecheck, 32,767-hole course" "$bin/coursecheck" full.dat
    cd "$root" || exit 1
}

# ---- web
web_part() {
    site=$root/build/web/web/site
    if [ ! -f "$site/vendrall.wasm" ]; then
        row web "the web page" "n/a (no build/web; scripts/web.sh builds it)" "" ""
        return
    fi
    if ! have node || ! have chromium || [ ! -d web/node_modules/puppeteer-core ]; then
        row web "the web page" "n/a (no node, chromium or web/node_modules)" "" ""
        return
    fi
    web_mode=""
    if [ "$quick" = 1 ]; then web_mode=--quick; fi
    run_part web "$work/web.log" node bench/web/page_speed.mjs "$site" $web_mode || {
        row web "the web page" failed "" ""
        return
    }
    python3 - "$work/web.log" "$bin" >>"$rows" <<'PYTHON'
import os, re, subprocess, sys
lines = open(sys.argv[1]).read().splitlines()
bin_dir = sys.argv[2]
sizes = {}
for line in lines:
    match = re.match(r"page files (\S+) (\d+)$", line)
    if match:
        sizes[match.group(1)] = int(match.group(2))

def figure(prefix, pattern):
    for line in lines:
        if line.startswith(prefix):
            match = re.search(pattern, line)
            if match:
                return float(match.group(1))
    return None

for program in ("vendrall", "courseutil"):
    loaded = sizes.get(program + ".wasm", 0) + sizes.get(program + ".js", 0)
    # The native program without its debug information, as installed.
    native = 0
    stripped = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"tarvell-stripped-{os.getpid()}-{program}")
    try:
        subprocess.run(["strip", "-o", stripped, os.path.join(bin_dir, program)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        native = os.path.getsize(stripped)
    except (OSError, subprocess.CalledProcessError):
        pass
    finally:
        if os.path.exists(stripped):
            os.remove(stripped)
    print(f"web\t{program}.wasm + .js\t{loaded / 1024:.0f} KB\tnative {program}, stripped {native / 1024:.0f} KB\t" +
          (f"{loaded / native:.2f}x" if native else ""))
page = sum(size for name, size in sizes.items() if name.endswith((".html", ".css")) or name == "page.js")
print(f"web\tthe page's own files\t{page / 1024:.1f} KB\t\t")
ready = figure("page ready", r"([\d.]+) ms")
first = figure("editor first frame", r"([\d.]+) ms")
key = figure("key to frame", r"median ([\d.]+) ms")
wait = figure("cpu at a key wait", r"([\d.]+) %")
prompt = figure("cpu at the Par: prompt", r"([\d.]+) %")
fmt = lambda value, unit: f"{value:.2f} {unit}" if value is not None else "n/a"
print(f"web\tpage opened to ready\t{fmt(ready, 'ms')}\t\t")
print(f"web\teditor asked for to first frame\t{fmt(first, 'ms')}\t\t")
print(f"web\tkey down to frame drawn\t{fmt(key, 'ms')}\tone 60 Hz frame 16.67 ms\t" +
      (f"{key / (1000 / 60):.2f}x" if key is not None else ""))
print(f"web\teditor at a key wait, main thread\t{fmt(wait, '%')}\tgoal 0 %\t")
print(f"web\teditor at the Par: prompt, main thread\t{fmt(prompt, '%')}\twindow goal 0.5 %\t" +
      (f"{prompt / 0.5:.2f}x" if prompt is not None else ""))
PYTHON
}

files_part
start_up_part
course_part
drawing_part
window_part
terminal_part
memory_part
web_part

echo
echo "Medians of one run on a shared machine: read the ratios, not the times."
python3 - "$rows" <<'PYTHON'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
rows = [row + [""] * (5 - len(row)) for row in rows]
header = ["part", "figure", "this build", "held against", "ratio"]
widths = [max(len(row[i]) for row in rows + [header]) for i in range(5)]
for row in [header] + rows:
    print("  ".join(cell.ljust(width) if i < 4 else cell.rjust(width)
                    for i, (cell, width) in enumerate(zip(row, widths))).rstrip())
PYTHON
[ "$broken" = 0 ]
