#!/usr/bin/env bash
# Installs what is missing, builds the fuzz preset (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every fuzz
# target for SECONDS (default 60), in parallel on the machine's cores.
#
#   scripts/fuzz.sh [SECONDS]
#
# Each target starts from its seeds in fuzz/corpus/<target> and keeps what
# it finds in build/fuzz-corpus/<target>, so the repository never changes.
# Crashes and broken invariants are kept in build/fuzz-artifacts/<target>/
# and make the script fail; the logs are in build/fuzz-logs/. For every
# target it prints how many inputs ran and how fast.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

"$root/scripts/install-packages.sh"
jobs="$(nproc)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_targets

# Target, and the longest input it is given (each target also caps the
# parts of an input it uses). The whole-program targets come first: they
# are the slowest and get any cores left over.
targets=(
  editor:4096
  courseutil:1024
  perlomat:2600
  coursegen:4096
  course_reader:5000
  course_file:5000
  picture:6200
  key_script:4096
  key_decoder:4096
  terminal_reply:4096
  window_title:1024
)
count=${#targets[@]}

bin="$root/build/fuzz/fuzz"
corpus_root="$root/build/fuzz-corpus"
artifact_root="$root/build/fuzz-artifacts"
log_root="$root/build/fuzz-logs"
rm -rf "$log_root"
mkdir -p "$corpus_root" "$artifact_root" "$log_root"
started="$log_root/started"
touch "$started"

# Every fuzzing process makes its scratch folder under one folder of this
# run, so that nothing is left when a process is ended by a crash.
if [ -w /dev/shm ]; then
  scratch="$(mktemp -d /dev/shm/tarvell-fuzz.XXXXXX)"
else
  scratch="$(mktemp -d "$root/build/fuzz-scratch.XXXXXX")"
fi
export TARVELL_FUZZ_SCRATCH="$scratch"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Processes per target: the cores shared out, at least one each. With
# fewer cores than targets the targets run in waves, one process each.
workers=()
if [ "$jobs" -ge "$count" ]; then
  for ((i = 0; i < count; i++)); do workers[i]=$((jobs / count)); done
  for ((i = 0; i < jobs % count; i++)); do workers[i]=$((workers[i] + 1)); done
  wave=$count
else
  for ((i = 0; i < count; i++)); do workers[i]=1; done
  wave=$jobs
fi

run_target() { # index
  local name="${targets[$1]%%:*}" max_len="${targets[$1]##*:}"
  mkdir -p "$corpus_root/$name" "$artifact_root/$name"
  for ((w = 1; w <= workers[$1]; w++)); do
    (
      status=0
      "$bin/${name}_fuzzer" \
        -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifact_root/$name/" \
        "$corpus_root/$name" "$root/fuzz/corpus/$name" \
        >"$log_root/$name-$w.log" 2>&1 || status=$?
      echo "$status" >"$log_root/$name-$w.status"
    ) &
    pids+=($!)
  done
}

waves=$(((count + wave - 1) / wave))
echo "=== fuzzing $count targets for ${seconds}s each on $jobs cores ($waves wave(s))"
failed=0
for ((first = 0; first < count; first += wave)); do
  pids=()
  for ((i = first; i < first + wave && i < count; i++)); do run_target "$i"; done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  pids=()
done

# One line per target: inputs run, their rate, and whether it held.
passed=0
printf '%-16s %8s %14s %10s  %s\n' target workers inputs "inputs/s" result
for ((i = 0; i < count; i++)); do
  name="${targets[$i]%%:*}"
  units=0
  rate=0
  result=ok
  for log in "$log_root/$name"-*.log; do
    n="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    r="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    units=$((units + ${n:-0}))
    rate=$((rate + ${r:-0}))
    if [ "$(cat "${log%.log}.status" 2>/dev/null)" != 0 ] ||
       grep -qE '^==[0-9]+== ERROR: |^SUMMARY: |^==== invariant broken|runtime error:' "$log" ||
       ! grep -q '^stat::number_of_executed_units' "$log"; then
      result=FAILED
    fi
  done
  printf '%-16s %8s %14s %10s  %s\n' "$name" "${workers[$i]}" "$units" "$rate" "$result"
  if [ "$result" = ok ]; then
    passed=$((passed + 1))
  else
    failed=1
    for log in "$log_root/$name"-*.log; do
      grep -E -A3 '^==== invariant broken|runtime error:|^==[0-9]+== ERROR: ' "$log" | head -12 | sed 's/^/    /' || true
    done
    find "$artifact_root/$name" -type f -newer "$started" | while read -r artifact; do
      echo "    input kept: $artifact (again: $bin/${name}_fuzzer $artifact)"
    done
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found faults (logs in $log_root)"
fi
echo "fuzz: $passed passed, $((count - passed)) failed"
exit "$failed"
