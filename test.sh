#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the sanitized test build and runs every test.
#   ./test.sh                 everything
#   ./test.sh -R ZvString     only the ctest entries matching a pattern (any ctest option works);
#                             the fuzz smoke runs only with the whole suite
set -euo pipefail
cd "$(dirname "$0")"

cmake/install-deps.sh
cmake/check-layering.sh
cmake/check-format.sh

build=build
jobs=$(nproc)
# The benchmarks are not tests: the release build builds them (.ci/run).
cmake -S . -B "$build" -DZV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

# Every parser's fuzz target, briefly, from the committed seeds: a finding fails the run.
if [[ $# -eq 0 ]]; then
  fuzz/run.sh --smoke
fi
