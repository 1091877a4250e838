#!/usr/bin/env bash
# Builds the fuzz targets (clang, -DZV_FUZZ=ON, in build-fuzz/) and runs each one.
#   fuzz/run.sh [seconds] [target...]          every target (or the ones named) for that long
#                                              (default 60 s), two at a time
#   fuzz/run.sh --smoke [seconds] [target...]  the test run's smoke (default 10 s each): starts
#                                              from the committed seeds only and keeps nothing
#                                              it found but findings
# Long runs keep what they found in build-fuzz/runs/<target>/corpus and start from it next
# time. A finding (crash, sanitizer report, leak, input over 2 s, allocation over 256 MB)
# stops its target; its reproducer goes to build-fuzz/findings/<target>/ and the run fails,
# with no further target started. Replay one with the engine's log shown:
#   ZV_FUZZ_LOG=1 build-fuzz/fuzz/fuzz_<target> <reproducer>
# FUZZ_JOBS sets how many targets run at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
if [[ "${1:-}" == "--smoke" ]]; then
  smoke=1
  shift
fi
seconds=$((smoke ? 10 : 60))
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
wanted=("$@")
jobs=${FUZZ_JOBS:-2}

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DZV_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# The targets' scratch folders, in memory when the machine has a tmpfs; removed however the
# targets end (one that crashes cannot remove its own).
scratch=$(mktemp -d "$([[ -d /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/zvfuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

# Runs one target; its libFuzzer output goes to <log>.
run_target() {
  local name=$1 dict=$2 log=$3
  local findings=$build/findings/$name
  local corpus
  if ((smoke)); then
    corpus=$scratch/corpus-$name
  else
    corpus=$build/runs/$name/corpus
  fi
  mkdir -p "$findings" "$corpus" "$scratch/tmp-$name"
  local args=(-max_total_time="$seconds" -rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=2
              -print_final_stats=1 -artifact_prefix="$findings/")
  [[ "$dict" != "-" ]] && args+=(-dict="fuzz/$dict")
  # New inputs go to the first folder; the committed seeds are only read.
  TMPDIR=$scratch/tmp-$name "$build/fuzz/fuzz_$name" "${args[@]}" "$corpus" "fuzz/corpus/$name" \
    >"$log" 2>&1
}

# "<name>: <runs> runs, <exec/s> exec/s, cov <edges> ft <features>, corpus <n> inputs" from a log.
summary() {
  local name=$1 log=$2
  local done_line runs speed
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  local cov ft corp
  cov=$(grep -oE 'cov: [0-9]+' <<<"$done_line" | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' <<<"$done_line" | cut -d' ' -f2)
  corp=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' <<<"$done_line" | cut -d' ' -f2)
  echo "$name: ${seconds} s, ${runs:-?} runs, ${speed:-?} exec/s, cov ${cov:-?} ft ${ft:-?}, corpus ${corp:-?}"
}

mkdir -p "$build/runs"
targets=()
while read -r name dict; do
  [[ -z "$name" ]] && continue
  if ((${#wanted[@]})); then
    [[ " ${wanted[*]} " == *" $name "* ]] || continue
  fi
  targets+=("$name $dict")
done <"$build/fuzz/targets.txt"
if ((${#targets[@]} == 0)); then
  echo "no fuzz target matches: ${wanted[*]}" >&2
  exit 2
fi

failed=()
running=()
# Prints the line of a target that has ended, or its finding.
report() {
  local name=$1 log=$build/runs/$name.log
  if [[ "$(cat "$scratch/rc-$name")" == 0 ]]; then
    summary "$name" "$log"
  else
    failed+=("$name")
    local reproducer
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    echo "$name: FINDING, reproducer ${reproducer:-(none written)}; log $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|.*out-of-memory|.*ERROR: libFuzzer)' "$log" |
      head -5 || true
  fi
}
# Reports every running target that has ended; keeps the others in `running`.
reap() {
  local still=() name
  for name in "${running[@]}"; do
    if [[ -s "$scratch/rc-$name" ]]; then report "$name"; else still+=("$name"); fi
  done
  running=("${still[@]}")
}

for entry in "${targets[@]}"; do
  read -r name dict <<<"$entry"
  # At most $jobs at a time; a finding stops new targets from starting.
  while ((${#running[@]} >= jobs)); do
    sleep 1
    reap
  done
  ((${#failed[@]})) && break
  (if run_target "$name" "$dict" "$build/runs/$name.log"; then echo 0; else echo $?; fi \
     >"$scratch/rc-$name") &
  running+=("$name")
done
while ((${#running[@]})); do
  sleep 1
  reap
done

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
