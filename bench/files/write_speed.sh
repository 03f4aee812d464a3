#!/bin/sh
# Times the course file tools against the plain system tools that move the
# same bytes, with hyperfine, every file on a RAM-backed folder so that the
# disk does not blur the copying itself:
#   - connect: courseutil joining two 60 MB course files (104,500 holes
#     each) into a new file, against `cat a.dat b.dat > out.dat`;
#   - add: courseutil adding one 602-byte hole file to a 120 MB course
#     file, against `cat a.dat >> b.dat` (the big file is cut back to its
#     length before every run, for both sides alike), and the same add
#     against courseutil starting and quitting at once, which shows how much
#     of it is only the program's start;
#   - divide: courseutil dividing a 20,000-hole course into
#     COURSE1.DAT..COURSE20000.DAT, against `split -b 602` of the same file
#     (each in a folder of its own, emptied of pieces before every run);
#   - divide-disk: the same on the machine's own disk (a folder under
#     DISK_DIR, default /var/tmp) for a 500-hole course, against
#     `split -b 602` followed by `sync -f` of the folder, which is what a
#     durable split costs (courseutil's pieces are on the disk when it
#     ends), and, as a second row (divide-disk-split), against `split`
#     alone;
#   - perlomat: converting a file of 200,000 old 601-byte records in place,
#     against `cat old.dat > other.dat` over an existing other.dat of the
#     same size (both files put back every run).
# Each case is first run once outside the timing, under /usr/bin/time, to
# check that the program really did the work and to take its peak resident
# memory. Prints, per case, both medians, the ratio program / reference and
# that peak memory.
#
# Usage: bench/files/write_speed.sh [BUILD_DIR]   (default: build/dev)
# Environment: RUNS (default 10, at least 10 makes a fair median) and
#   WARMUP (default 3) for hyperfine; OLD_RECORDS (default 200000),
#   DIVIDE_HOLES (default 20000) and DISK_DIVIDE_HOLES (default 500) for the
#   sizes of those cases; DISK_DIR (default /var/tmp) for the disk folder.
# Needs hyperfine, python3 and /usr/bin/time (Debian packages hyperfine,
# python3, time); as root it mounts a private 2 GB tmpfs, otherwise it
# works in /dev/shm.
set -eu

build_dir=${1:-build/dev}
runs=${RUNS:-10}
warmup=${WARMUP:-3}
old_records=${OLD_RECORDS:-200000}
divide_holes=${DIVIDE_HOLES:-20000}
disk_divide_holes=${DISK_DIVIDE_HOLES:-500}
disk_dir=${DISK_DIR:-/var/tmp}
connect_holes=104500 # per input file: 62.9 MB

courseutil_built="$build_dir/bin/courseutil"
perlomat_built="$build_dir/bin/perlomat"
[ -x "$courseutil_built" ] || { echo "no courseutil at $courseutil_built" >&2; exit 1; }
[ -x "$perlomat_built" ] || { echo "no perlomat at $perlomat_built" >&2; exit 1; }
for tool in hyperfine python3 split truncate cksum sync; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
disk_work=$(mktemp -d "$disk_dir/write_speed_disk.XXXXXX")
mounted=0
cleanup() {
    cd /
    if [ "$mounted" = 1 ]; then
        umount "$work" 2>/dev/null || umount -l "$work" 2>/dev/null || true
    fi
    rm -rf "$work" "$disk_work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=2g tmpfs "$work" 2>/dev/null; then
    mounted=1
else
    rmdir "$work"
    work=$(mktemp -d /dev/shm/write_speed.XXXXXX)
fi

# Private copies of the programs: a rebuild of the tree during the run
# cannot swap them mid-way, and they load from RAM too.
mkdir "$work/bin" "$work/results"
cp "$courseutil_built" "$work/bin/courseutil"
cp "$perlomat_built" "$work/bin/perlomat"
courseutil="$work/bin/courseutil"
perlomat="$work/bin/perlomat"
export TARVELL_DISPLAY=headless
unset TARVELL_KEYS_FILE TARVELL_SCREENSHOT 2>/dev/null || true

summary="$work/results/summary"
: >"$summary"
failures=0

echo "programs from $build_dir, data on $(df -h "$work" | awk 'NR == 2 { print $1 " (" $2 ")" }') at $work"
echo "hyperfine --warmup $warmup --runs $runs"

# random_holes FILE COUNT: COUNT records of 602 arbitrary bytes, enough for
# courseutil, which copies records without looking into them.
random_holes() {
    head -c $(($2 * 602)) /dev/urandom >"$1"
}

# peak_rss FILE COMMAND...: runs COMMAND once, its status kept in FILE.status
# and its peak resident memory in kilobytes in FILE.
peak_rss() {
    rss_file=$1
    shift
    set +e
    /usr/bin/time -o "$rss_file" -f %M "$@" >"$rss_file.out" 2>&1
    echo $? >"$rss_file.status"
    set -e
}

# compare NAME PROGRAM_LABEL REFERENCE_LABEL RSS_FILE PREPARE PROGRAM REFERENCE
compare() {
    name=$1 program_label=$2 reference_label=$3 rss_file=$4 prepare=$5 program=$6 reference=$7
    echo
    echo "== $name"
    hyperfine --style basic --warmup "$warmup" --runs "$runs" \
        --export-json "$work/results/$name.json" \
        --prepare "$prepare" \
        -n "$program_label" "$program" \
        -n "$reference_label" "$reference"
    python3 - "$work/results/$name.json" "$name" "$(tail -n 1 "$rss_file")" >>"$summary" <<'PYTHON'
import json, sys
path, name, rss = sys.argv[1:4]
program, reference = json.load(open(path))["results"]
ratio = program["median"] / reference["median"] if reference["median"] > 0 else float("inf")
print(f'{name}\t{program["command"]}\t{program["median"]:.4f}\t{reference["command"]}\t'
      f'{reference["median"]:.4f}\t{ratio:.2f}\t{rss}')
PYTHON
}

failed() {
    echo "$1" >&2
    [ -f "$2.out" ] && sed 's/^/    /' "$2.out" >&2
    printf '%s\tFAILED\n' "$3" >>"$summary"
    failures=$((failures + 1))
}

# ---- connect: two 60 MB files into a new one
mkdir "$work/connect"
cd "$work/connect"
random_holes a.dat "$connect_holes"
random_holes b.dat "$connect_holes"
expected=$(cat a.dat b.dat | cksum)
# a.dat, b.dat: the cursor starts on a.dat.
connect_keys='a{Down}acout.dat{Enter}'
peak_rss "$work/results/connect.rss" env TARVELL_KEYS="$connect_keys" "$courseutil"
if [ "$(cat "$work/results/connect.rss.status")" = 1 ] && [ -f out.dat ] && [ "$(cksum <out.dat)" = "$expected" ]; then
    rm -f out.dat
    compare connect "courseutil connect" "cat a b > out" "$work/results/connect.rss" \
        'rm -f out.dat' \
        "TARVELL_KEYS='$connect_keys' '$courseutil'; test \$? -eq 1" \
        'cat a.dat b.dat > out.dat'
else
    failed "connect: courseutil did not write a.dat + b.dat as out.dat" "$work/results/connect.rss" connect
fi
# The 120 MB course for the add case is the two inputs one after the other.
mkdir "$work/add"
cat a.dat b.dat >"$work/add/b.dat"
cd "$work"
rm -rf "$work/connect"

# ---- add: one hole onto a 120 MB course
cd "$work/add"
random_holes a.dat 1
big_size=$(wc -c <b.dat)
expected=$(cat b.dat a.dat | cksum)
# a.dat (the hole) sorts before b.dat (the course) and is under the cursor.
add_keys='acb.dat{Enter}A'
peak_rss "$work/results/add.rss" env TARVELL_KEYS="$add_keys" "$courseutil"
if [ "$(cat "$work/results/add.rss.status")" = 1 ] && [ "$(cksum <b.dat)" = "$expected" ]; then
    compare add "courseutil add" "cat a >> b" "$work/results/add.rss" \
        "truncate -s $big_size b.dat" \
        "TARVELL_KEYS='$add_keys' '$courseutil'; test \$? -eq 1" \
        'cat a.dat >> b.dat'
    # The same add against courseutil that starts and quits at once: what
    # the add itself costs beyond loading the program.
    compare add-start "courseutil add" "courseutil quit" "$work/results/add.rss" \
        "truncate -s $big_size b.dat" \
        "TARVELL_KEYS='$add_keys' '$courseutil'; test \$? -eq 1" \
        "TARVELL_KEYS='{Esc}' '$courseutil'"
else
    failed "add: courseutil did not append a.dat to b.dat" "$work/results/add.rss" add
fi
cd "$work"
rm -rf "$work/add"

# divide_check HOLES: in the current folder, whether a.dat was divided into
# COURSE1.DAT..COURSE<HOLES>.DAT, every hole in its own file, in order, and
# nothing more (prints 1 or 0).
divide_check() {
    python3 - "$1" <<'PYTHON'
import os, sys
holes = int(sys.argv[1])
source = open("a.dat", "rb").read()
ok = sorted(os.listdir(".")) == sorted(["a.dat"] + [f"COURSE{n}.DAT" for n in range(1, holes + 1)])
for n in range(1, holes + 1):
    if not ok:
        break
    ok = open(f"COURSE{n}.DAT", "rb").read() == source[(n - 1) * 602:n * 602]
print(1 if ok else 0)
PYTHON
}

# divide_case NAME FOLDER HOLES: Divide against split (and, on the disk,
# against split + sync -f, with split alone as a second row).
divide_case() {
    name=$1 place=$2 holes=$3
    mkdir -p "$place/program" "$place/reference"
    cd "$place"
    random_holes program/a.dat "$holes"
    cp program/a.dat reference/a.dat
    cd program
    peak_rss "$work/results/$name.rss" env TARVELL_KEYS=e "$courseutil"
    divided=0
    [ "$(cat "$work/results/$name.rss.status")" = 1 ] && divided=$(divide_check "$holes")
    cd "$place"
    if [ "$divided" != 1 ]; then
        failed "$name: courseutil did not write COURSE1.DAT..COURSE$holes.DAT" "$work/results/$name.rss" "$name"
        return
    fi
    if [ "$name" = divide ]; then
        compare "$name" "courseutil divide" "split -b 602" "$work/results/$name.rss" \
            'rm -f program/COURSE*.DAT reference/COURSE*' \
            "cd program && TARVELL_KEYS=e '$courseutil'; test \$? -eq 1" \
            'cd reference && split -b 602 -d -a 5 a.dat COURSE'
        return
    fi
    compare "$name" "courseutil divide" "split + sync -f" "$work/results/$name.rss" \
        'rm -f program/COURSE*.DAT reference/COURSE*; sync -f .' \
        "cd program && TARVELL_KEYS=e '$courseutil'; test \$? -eq 1" \
        'cd reference && split -b 602 -d -a 5 a.dat COURSE && sync -f .'
    compare "$name-split" "courseutil divide" "split -b 602" "$work/results/$name.rss" \
        'rm -f program/COURSE*.DAT reference/COURSE*; sync -f .' \
        "cd program && TARVELL_KEYS=e '$courseutil'; test \$? -eq 1" \
        'cd reference && split -b 602 -d -a 5 a.dat COURSE'
}

# ---- divide: one course into a file per hole, in RAM and on the disk
divide_case divide "$work/divide" "$divide_holes"
cd "$work"
rm -rf "$work/divide"
echo
echo "disk folder: $(df -hT "$disk_work" | awk 'NR == 2 { print $1 " " $2 " (" $3 ")" }') at $disk_work"
divide_case divide-disk "$disk_work/divide" "$disk_divide_holes"
cd "$work"
rm -rf "$disk_work/divide"

# ---- perlomat: an old-format file converted in place
mkdir "$work/perlomat"
cd "$work/perlomat"
# old.orig: valid old records; new.expect: what the conversion must give.
python3 - "$old_records" <<'PYTHON'
import os, sys
count = int(sys.argv[1])
pars = os.urandom(count).translate(bytes(3 + b % 3 for b in range(256)))
terrain = os.urandom(count * 300).translate(bytes(b % 21 for b in range(256)))
slopes = os.urandom(count * 300).translate(bytes(b % 6 for b in range(256)))
# Old terrain 0..20 to the current 0..9: 3-7 banker, 8-12 pond, 13 woods,
# 14 green, 15-19 green ring, 20 jump.
table = [0, 1, 2] + [3] * 5 + [4] * 5 + [5, 6] + [7] * 5 + [8]
converted = terrain.translate(bytes(table + [0] * (256 - len(table))))
with open("old.orig", "wb") as old, open("new.expect", "wb") as new:
    for i in range(count):
        cells = slice(i * 300, (i + 1) * 300)
        old.write(pars[i:i + 1] + terrain[cells] + slopes[cells])
        new.write(b"\xff" + pars[i:i + 1] + converted[cells] + slopes[cells])
PYTHON
cp old.orig old.dat
peak_rss "$work/results/perlomat.rss" "$perlomat" old.dat
if [ "$(cat "$work/results/perlomat.rss.status")" = 0 ] && cmp -s old.dat new.expect && [ ! -e '$$$.$$$' ]; then
    rm new.expect
    # Both sides replace an existing file of the same size, whose space is
    # given back inside the timed run: perlomat's old file, cat's other.dat.
    compare perlomat "perlomat" "cat old > other" "$work/results/perlomat.rss" \
        'cp old.orig old.dat && cp old.orig other.dat && rm -f ./\$\$\$.\$\$\$' \
        "'$perlomat' old.dat" \
        'cat old.dat > other.dat'
else
    failed "perlomat: old.dat ($old_records records) was not converted as expected" "$work/results/perlomat.rss" perlomat
fi
cd "$work"
rm -rf "$work/perlomat"

echo
python3 - "$summary" <<'PYTHON'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
print(f'{"case":<18}{"program":<20}{"median s":>10}  {"reference":<17}{"median s":>10}'
      f'{"ratio":>9}{"max RSS KB":>12}')
for row in rows:
    if row[1] == "FAILED":
        print(f"{row[0]:<18}FAILED: the program did not do the work, not timed")
        continue
    name, program, program_median, reference, reference_median, ratio, rss = row
    print(f"{name:<18}{program:<20}{program_median:>10}  {reference:<17}{reference_median:>10}"
          f"{ratio:>9}{rss:>12}")
print("ratio = program median / reference median; max RSS of one program run")
PYTHON
[ "$failures" = 0 ]
