#!/usr/bin/env bash
# Builds the fuzz targets (clang, -DZV_FUZZ=ON, in build-fuzz/) and runs each one.
#   fuzz/run.sh [seconds] [target...]          every target (or the ones named) for that long
#                                              (default 60 s), two at a time
#   fuzz/run.sh --smoke [seconds] [target...]  the test run's smoke (default 10 s each): starts
#                                              from the committed seeds only and keeps nothing
#                                              it found but findings
# Long runs keep what they found in build-fuzz/runs/<target>/corpus and start from it next
# time. A finding (crash, sanitizer report, leak, input over 2 s that is as slow again when
# replayed, allocation over 256 MB) stops its target; its reproducer goes to build-fuzz/findings/<target>/ and the run fails,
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

# Runs one target for $seconds; its libFuzzer output goes to <log>. A timeout whose input runs
# in time when replayed was the machine stalling (other work on a loaded machine), not the
# parser: it is noted in the log, its input kept under findings/<target>/stalls/, and the
# target goes on for the rest of its time.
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
  local fuzzer=$build/fuzz/fuzz_$name
  # Absolute: a target may change its working folder while an input runs, and a finding is
  # written from inside that input.
  local args=(-rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=2 -print_final_stats=1
              -artifact_prefix="$PWD/$findings/")
  [[ "$dict" != "-" ]] && args+=(-dict="fuzz/$dict")
  local deadline=$((SECONDS + seconds)) left artifact
  : >"$log"
  while ((left = deadline - SECONDS, left > 0)); do
    # New inputs go to the first folder; the committed seeds are only read.
    if TMPDIR=$scratch/tmp-$name "$fuzzer" -max_total_time="$left" "${args[@]}" \
         "$corpus" "fuzz/corpus/$name" >>"$log" 2>&1; then
      return 0
    fi
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    [[ "$artifact" == */timeout-* ]] || return 1
    TMPDIR=$scratch/tmp-$name "$fuzzer" -timeout=2 -runs=3 "$artifact" >/dev/null 2>&1 || return 1
    mkdir -p "$findings/stalls"
    mv "$artifact" "$findings/stalls/"
    echo "zvfuzz: the timeout of $artifact did not happen again when replayed: a stall" >>"$log"
  done
}

# "<name>: <seconds> s, <runs> runs, <exec/s> exec/s, cov <edges> ft <features>, corpus <n>"
# from a log (runs summed over the log's parts when a stall restarted the target).
summary() {
  local name=$1 log=$2
  local done_line runs stalls
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  runs=$(awk '/^stat::number_of_executed_units:/ {n += $2} END {print n + 0}' "$log")
  stalls=$(grep -c '^zvfuzz: the timeout' "$log" || true)
  local cov ft corp
  cov=$(grep -oE 'cov: [0-9]+' <<<"$done_line" | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' <<<"$done_line" | cut -d' ' -f2)
  corp=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' <<<"$done_line" | cut -d' ' -f2)
  echo "$name: ${seconds} s, $runs runs, $((runs / seconds)) exec/s, cov ${cov:-?} ft ${ft:-?}," \
       "corpus ${corp:-?}$( ((stalls)) && echo ", $stalls stall(s) replayed in time")"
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
