#!/usr/bin/env bash
# Builds the game for release and runs it.
#   ./run.sh   installs what is missing, builds the game in build-rel (Release), lays out the
#              run folder build-rel/run (the archives in Internal/; the save file, the debug log
#              and the character grid are written there) and starts the game in it: full
#              screen on this display, F4 quits.
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set), the game runs under Xvfb at
# 1280x1024 with OpenAL Soft's null backend for about 5 seconds; tools/x11shot writes
# build-rel/run/screenshot.png, and F4 (sent by tools/x11drive) ends the game.
set -euo pipefail
cd "$(dirname "$0")"

cmake/install-deps.sh

build=build-rel
# Only what the run needs is built; the tree also serves the benchmarks (README.md).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillmere x11shot x11drive game_content

run="$build/run"
mkdir -p "$run"
rm -rf "$run/Internal"
cp -r "$build/Internal" "$run/Internal"

# The game's modules come from its archives: the interpreter's stock loaders, which look in
# the working folder and the system's module folders first, are given nothing to find.
export LUA_PATH= LUA_CPATH=
game="$PWD/$build/Game/quillmere"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  cd "$run"
  exec "$game"
fi

shot="$PWD/$run/screenshot.png"
output="$PWD/$run/game-output.txt"
rm -f "$shot"
export ALSOFT_DRIVERS=null RUN_GAME="$game" RUN_SHOT="$shot" RUN_OUTPUT="$output" \
       RUN_X11SHOT="$PWD/$build/tools/x11shot" RUN_X11DRIVE="$PWD/$build/tools/x11drive"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
  cd "$(dirname "$RUN_SHOT")"
  "$RUN_GAME" >"$RUN_OUTPUT" 2>&1 &
  game=$!
  sleep 5
  shot=0
  "$RUN_X11SHOT" "$RUN_SHOT" || shot=$?
  "$RUN_X11DRIVE" key F4 || true
  # F4 ends the game within a few frames; one that does not end is stopped.
  for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.2; done
  kill "$game" 2>/dev/null || true
  status=0
  wait "$game" || status=$?
  [[ $shot -eq 0 ]] || exit 1
  exit $status
' || status=$?

if [[ $status -ne 0 ]]; then
  echo "run.sh: no display, so the game ran under Xvfb (1280x1024), and it failed (status $status); its output:" >&2
  tail -n 20 "$output" >&2 || true
  exit "$status"
fi
echo "run.sh: no display, so the game ran under Xvfb (1280x1024) for 5 s and quit with F4;"
echo "        screenshot: $run/screenshot.png, the game's output: $run/game-output.txt"
