#!/usr/bin/env bash
# Builds the game for release and runs it.
#   ./run.sh   installs what is missing, builds the game in build-rel (Release), lays out the
#              run folder build-rel/run (the archives in Internal/; the save file, the debug log
#              and the character grid are written there) and starts the game in it: full
#              screen on this display, F4 quits.
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set), the game runs under Xvfb at
# 1280x1024 with OpenAL Soft's null backend for about 10 seconds, driven by tools/x11drive:
# it visits the lobby, the stage (key 4, Escape back) and the typing room (key 3), and
# tools/x11shot leaves a screenshot of each in build-rel/run: lobby.png, stage.png (and
# stage-2.png, stage-3.png a little later, as the reed sways) and typing.png; F4 ends the
# game. build-rel/run/readme/ gets the lobby and the stage at half size (tools/pngshrink),
# the README's pictures.
set -euo pipefail
cd "$(dirname "$0")"

cmake/install-deps.sh

build=build-rel
# Only what the run needs is built; the tree also serves the benchmarks (README.md).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillmere x11shot x11drive pngshrink game_content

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

shots="$PWD/$run"
output="$shots/game-output.txt"
rm -rf "$shots"/*.png "$shots/readme"
export ALSOFT_DRIVERS=null RUN_GAME="$game" RUN_SHOTS="$shots" RUN_OUTPUT="$output" \
       RUN_X11SHOT="$PWD/$build/tools/x11shot" RUN_X11DRIVE="$PWD/$build/tools/x11drive"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
  cd "$RUN_SHOTS"
  # The game empties its debug log as it starts; the last run'"'"'s must not answer first.
  rm -f debug_log.txt
  "$RUN_GAME" >"$RUN_OUTPUT" 2>&1 &
  game=$!
  # Waits (30 s at most) until the debug log holds the line <count> times, then lets a second
  # of frames go by so the room is drawn.
  entered() {
    for _ in $(seq 300); do
      if [[ $(grep -cx "$1" debug_log.txt 2>/dev/null) -ge ${2:-1} ]]; then sleep 1; return 0; fi
      kill -0 "$game" 2>/dev/null || break
      sleep 0.1
    done
    echo "run.sh: the game'"'"'s debug log never said \"$1\" (${2:-1} times)" >&2
    return 1
  }
  shot() { "$RUN_X11SHOT" "$1" >/dev/null; }
  drive() { "$RUN_X11DRIVE" "$@"; }
  visited=0
  entered "lobby enter" && shot lobby.png &&
    drive key 4 && entered "stage enter" && shot stage.png &&
    sleep 0.4 && shot stage-2.png && sleep 0.4 && shot stage-3.png &&
    drive key Escape && entered "lobby enter" 2 &&
    drive key 3 && entered "terminal enter" && shot typing.png || visited=$?
  drive key F4 || true
  # F4 ends the game within a few frames; one that does not end is stopped.
  for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.2; done
  kill "$game" 2>/dev/null || true
  status=0
  wait "$game" || status=$?
  [[ $visited -eq 0 ]] || exit 1
  exit $status
' || status=$?

if [[ $status -ne 0 ]]; then
  echo "run.sh: no display, so the game ran under Xvfb (1280x1024), and it failed (status $status); its output:" >&2
  tail -n 20 "$output" >&2 || true
  exit "$status"
fi
mkdir -p "$run/readme"
for picture in lobby stage; do
  "$build/tools/pngshrink" "$run/$picture.png" "$run/readme/$picture.png" 2 >/dev/null
done
echo "run.sh: no display, so the game ran under Xvfb (1280x1024), visited the lobby, the stage"
echo "        and the typing room and quit with F4; screenshots: $run/{lobby,stage,stage-2,stage-3,typing}.png,"
echo "        the README's pictures: $run/readme/, the game's output: $run/game-output.txt"
