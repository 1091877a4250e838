#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds a test build and runs every test.
#   ./test.sh                 everything, in the sanitized build (build: Debug, ASan and UBSan),
#                             then the fuzz smoke
#   ./test.sh --release       the same suite as users build the engine (build-rel: Release, no
#                             sanitizers), where undefined behaviour the sanitizers' build hides
#                             shows; the tree run.sh plays the game from and the benchmarks use
#   ./test.sh [--release] -R ZvString
#                             only the ctest entries matching a pattern (any ctest option works);
#                             the fuzz smoke runs only with the whole sanitized suite
set -euo pipefail
cd "$(dirname "$0")"

release=0
if [[ "${1:-}" == "--release" ]]; then
  release=1
  shift
fi

cmake/install-deps.sh
cmake/check-layering.sh
cmake/check-format.sh

jobs=$(nproc)
if ((release)); then
  build=build-rel
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZV_SANITIZE=OFF >/dev/null
else
  build=build
  # The benchmarks are not tests: the release build builds them (.ci/run).
  cmake -S . -B "$build" -DZV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZV_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

# Every parser's fuzz target, briefly, from the committed seeds: a finding fails the run.
if [[ $# -eq 0 && $release -eq 0 ]]; then
  fuzz/run.sh --smoke
fi
