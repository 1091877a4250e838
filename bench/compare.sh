#!/usr/bin/env bash
# Side-by-side rounds on one display: in every round the engine, a peer engine and the bare-GL
# floor run one after another (engine, peer, floor, engine, ...), and at the end the medians of
# the rounds' ratios are printed, with the load before and after and at the start of every
# round. Ratios measured together are the only figures that hold on a shared machine, whose
# timings drift from minute to minute.
#   bench/compare.sh boxes   [--rounds 5] [--boxes 1000,5000]    lit boxes: engine, Irrlicht, floor
#   bench/compare.sh sprites [--rounds 7] [--sprites 1000,10000] moving sprites: engine, LÖVE, floors
#   bench/compare.sh startup [--rounds 11]                        the game to its first frame,
#                                                                LÖVE's one-frame program, floor
#   bench/compare.sh particles [--rounds 5] [--particles 32768,131072]
#                                                                particles: the engine's screen and
#                                                                scene emitters, LÖVE, floors
# Needs the release tree build-rel (./run.sh or the README's benchmark build, with the game)
# and the peer programs, from $ZV_PEERS (default: shared/peers beside the main checkout), built
# outside the repository in $ZV_PEERS_BUILD (default: peers beside this checkout). Without a
# display it starts its own Xvfb server. Frames are timed with vertical sync off, sound goes to
# OpenAL Soft's null device.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-rel"
what="${1:-}"
[[ $# -gt 0 ]] && shift
rounds=""
counts=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --boxes|--sprites|--particles) counts="$2"; shift 2 ;;
    *) what="help"; break ;;
  esac
done
case "$what" in
  boxes) rounds="${rounds:-5}"; counts="${counts:-1000,5000}"; screen=1280x720 ;;
  sprites) rounds="${rounds:-7}"; counts="${counts:-1000,10000}"; screen=1280x720 ;;
  startup) rounds="${rounds:-11}"; screen=1280x1024 ;;
  particles) rounds="${rounds:-5}"; counts="${counts:-32768,131072}"; screen=1024x768 ;;
  *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp" "$0" "$what" --rounds "$rounds" \
    ${counts:+--boxes "$counts"}
fi
export vblank_mode=0 ALSOFT_DRIVERS=null

for program in bench/bench_scenes bench/bench_raw_boxes bench/bench_screens \
               bench/bench_raw_sprites bench/bench_first_frame_floor \
               bench/bench_particles bench/bench_raw_particles \
               bench/libzv_first_frame_exit.so Game/quillmere; do
  if [[ ! -e "$build/$program" ]]; then
    echo "compare.sh: $build/$program is missing: build the release tree first (README)" >&2
    exit 1
  fi
done

# The peers: copied out of their folder and built once.
peers="${ZV_PEERS:-$(dirname "$(git -C "$root" rev-parse --path-format=absolute --git-common-dir)")/../shared/peers}"
peerBuild="${ZV_PEERS_BUILD:-$root/../peers}"
if [[ ! -d "$peers" ]]; then
  echo "compare.sh: no peer programs in $peers: set ZV_PEERS" >&2
  exit 1
fi
mkdir -p "$peerBuild"
peerBuild="$(cd "$peerBuild" && pwd)"
if [[ ! -f "$peerBuild/bunny.png" ]]; then
  cp -r "$peers"/. "$peerBuild"/
  (cd "$peerBuild" && python3 mkbunny.py)
fi
# A peer added since the folder was first filled.
for folder in love-sprites love-particles irrlicht-cubes; do
  [[ -d "$peerBuild/$folder" ]] || cp -r "$peers/$folder" "$peerBuild/"
  cp -n "$peerBuild/bunny.png" "$peerBuild/$folder/"
done
if [[ "$what" == boxes && ! -x "$peerBuild/irrlicht-cubes/irrlicht-cubes" ]]; then
  g++ -O2 "$peerBuild/irrlicht-cubes/main.cpp" -o "$peerBuild/irrlicht-cubes/irrlicht-cubes" -lIrrlicht
fi

# The mean ms a frame and the main thread's ms of a benchmark's line; a peer's mean.
mean() { awk '{ for (i = 2; i <= NF; i++) if ($i == "ms/frame") print $(i - 1) }' <<<"$1"; }
cpu() { awk '{ for (i = 1; i < NF; i++) if ($i == "thread") { sub(",", "", $(i + 1)); print $(i + 1) } }' <<<"$1"; }
peerMean() { sed -n 's/.*ms\/frame=\([0-9.]*\).*/\1/p' <<<"$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() {
  tr ' ' '\n' | grep . | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# One value to the list named by $1 (an associative array's key, in `lists`).
declare -A lists
note() { lists["$1"]="${lists["$1"]:-} $2"; }
# What the line says, or the reason the round stops.
must() {
  if [[ -z "$2" ]]; then echo "compare.sh: no figure from $1" >&2; exit 1; fi
  echo "$2"
}

echo "load before: $(uptime)"
IFS=',' read -r -a countList <<<"${counts:-0}"

boxesRound() {
  local n="$1" scene floor irr
  scene="$("$build/bench/bench_scenes" boxes --boxes "$n")"
  irr="$(cd "$peerBuild/irrlicht-cubes" && ./irrlicht-cubes "$n" 2>/dev/null | grep "ms/frame=" || true)"
  floor="$("$build/bench/bench_raw_boxes" --boxes "$n" --modes once-arrays,once-split-buffers --keep-freed-memory)"
  # The floors that read each box's data where the engine's boxes keep it: among as much
  # other memory as one of its boxes takes.
  local bytes spread
  bytes="$(must "bench_scenes boxes" "$(sed -n 's/.* from buffers take \([0-9]*\) bytes.*/\1/p' <<<"$scene")")"
  spread="$("$build/bench/bench_raw_boxes" --boxes "$n" --modes once-own-arrays,once-split-buffers --box-bytes "$bytes" --keep-freed-memory)"
  local ea eb ca cb i fa fo cfa cfo sa sb csa csb
  ea="$(must "bench_scenes boxes" "$(mean "$(grep 'client arrays' <<<"$scene")")")"
  eb="$(must "bench_scenes boxes" "$(mean "$(grep 'vertex buffers' <<<"$scene")")")"
  ca="$(cpu "$(grep 'client arrays' <<<"$scene")")"
  cb="$(cpu "$(grep 'vertex buffers' <<<"$scene")")"
  i="$(must "Irrlicht" "$(peerMean "$irr")")"
  fa="$(must "bench_raw_boxes" "$(mean "$(grep 'from client arrays,' <<<"$floor")")")"
  fo="$(mean "$(grep 'three buffers of its own' <<<"$floor")")"
  cfa="$(cpu "$(grep 'from client arrays,' <<<"$floor")")"
  cfo="$(cpu "$(grep 'three buffers of its own' <<<"$floor")")"
  sa="$(must "bench_raw_boxes" "$(mean "$(grep 'client arrays of its own' <<<"$spread")")")"
  sb="$(must "bench_raw_boxes" "$(mean "$(grep 'three buffers of its own' <<<"$spread")")")"
  csa="$(cpu "$(grep 'client arrays of its own' <<<"$spread")")"
  csb="$(cpu "$(grep 'three buffers of its own' <<<"$spread")")"
  printf '%5d boxes  ms/frame: arrays %7.2f  buffers %7.2f  Irrlicht %7.2f  floor %7.2f  three-buffer floor %7.2f  | main thread: arrays %6.2f  buffers %6.2f  floor %6.2f  three-buffer floor %6.2f\n' \
    "$n" "$ea" "$eb" "$i" "$fa" "$fo" "$ca" "$cb" "$cfa" "$cfo"
  printf '%5d boxes  floors with each box'"'"'s data among %d bytes: own arrays %7.2f  three buffers %7.2f  | main thread: %6.2f  %6.2f\n' \
    "$n" "$bytes" "$sa" "$sb" "$csa" "$csb"
  note "$n arrays / Irrlicht" "$(ratio "$ea" "$i")"
  note "$n buffers / Irrlicht" "$(ratio "$eb" "$i")"
  note "$n arrays / floor" "$(ratio "$ea" "$fa")"
  note "$n buffers / floor" "$(ratio "$eb" "$fa")"
  note "$n buffers / arrays" "$(ratio "$eb" "$ea")"
  note "$n buffers / three-buffer floor" "$(ratio "$eb" "$fo")"
  note "$n three-buffer floor / floor" "$(ratio "$fo" "$fa")"
  note "$n main thread: arrays / floor" "$(ratio "$ca" "$cfa")"
  note "$n main thread: buffers / floor" "$(ratio "$cb" "$cfa")"
  note "$n main thread: buffers / three-buffer floor" "$(ratio "$cb" "$cfo")"
  note "$n spread own-arrays floor / floor" "$(ratio "$sa" "$fa")"
  note "$n spread three-buffer floor / floor" "$(ratio "$sb" "$fa")"
  note "$n arrays / spread own-arrays floor" "$(ratio "$ea" "$sa")"
  note "$n buffers / spread three-buffer floor" "$(ratio "$eb" "$sb")"
  note "$n main thread: arrays / spread own-arrays floor" "$(ratio "$ca" "$csa")"
  note "$n main thread: buffers / spread three-buffer floor" "$(ratio "$cb" "$csb")"
}

spritesRound() {
  local n="$1" engine love floor
  engine="$("$build/bench/bench_screens" --scenes images --sprites "$n")"
  love="$(cd "$peerBuild" && N="$n" FRAMES=200 love love-sprites 2>/dev/null | grep "ms/frame=" || true)"
  floor="$("$build/bench/bench_raw_sprites" --sprites "$n" --modes all,all-768 --keep-freed-memory)"
  local e c l f cf s cs
  e="$(must "bench_screens" "$(mean "$engine")")"
  c="$(cpu "$engine")"
  l="$(must "LÖVE" "$(peerMean "$love")")"
  f="$(must "bench_raw_sprites" "$(mean "$(grep 'in one draw' <<<"$floor")")")"
  cf="$(cpu "$(grep 'in one draw' <<<"$floor")")"
  s="$(must "bench_raw_sprites" "$(mean "$(grep 'draws of 768' <<<"$floor")")")"
  cs="$(cpu "$(grep 'draws of 768' <<<"$floor")")"
  printf '%6d sprites  ms/frame: engine %7.2f  LÖVE %7.2f  floor %7.2f  768-vertex floor %7.2f  | main thread: engine %6.2f  floor %6.2f  768-vertex floor %6.2f\n' \
    "$n" "$e" "$l" "$f" "$s" "$c" "$cf" "$cs"
  note "$n engine / LÖVE" "$(ratio "$e" "$l")"
  note "$n engine / floor" "$(ratio "$e" "$f")"
  note "$n main thread: engine / floor" "$(ratio "$c" "$cf")"
  note "$n engine / 768-vertex floor" "$(ratio "$e" "$s")"
  note "$n main thread: engine / 768-vertex floor" "$(ratio "$c" "$cs")"
}

# The particle work of bench/ParticleWork.h: the engine's screen emitter (a process of its
# own, so its memory figure is the pool's), its scene emitter, LÖVE's particle system and the
# bare-GL floors (textured quads in draws of 768 vertices, as the engine's batch sends them,
# and the same under the scene material's spark programs).
particlesRound() {
  local n="$1" screen scene love floor
  screen="$("$build/bench/bench_particles" --kinds screen --particles "$n")"
  scene="$("$build/bench/bench_particles" --kinds scene --particles "$n")"
  love="$(cd "$peerBuild" && N="$n" love love-particles 2>/dev/null | grep "ms/frame=" || true)"
  floor="$("$build/bench/bench_raw_particles" --particles "$n" --modes all-768,spark-768 --keep-freed-memory)"
  local e c s cs l f cf sf csf eb sb
  e="$(must "bench_particles" "$(mean "$(grep 'ms/frame' <<<"$screen")")")"
  c="$(cpu "$(grep 'ms/frame' <<<"$screen")")"
  s="$(must "bench_particles" "$(mean "$(grep 'ms/frame' <<<"$scene")")")"
  cs="$(cpu "$(grep 'ms/frame' <<<"$scene")")"
  l="$(must "LÖVE" "$(peerMean "$love")")"
  f="$(must "bench_raw_particles" "$(mean "$(grep 'textured' <<<"$floor")")")"
  cf="$(cpu "$(grep 'textured' <<<"$floor")")"
  sf="$(must "bench_raw_particles" "$(mean "$(grep 'spark programs' <<<"$floor")")")"
  csf="$(cpu "$(grep 'spark programs' <<<"$floor")")"
  eb="$(sed -n 's/.* \([0-9]*\) resident bytes a particle.*/\1/p' <<<"$screen")"
  sb="$(sed -n 's/.* \([0-9]*\) resident bytes a particle.*/\1/p' <<<"$scene")"
  printf '%6d particles  ms/frame: screen %7.2f  scene %7.2f  LÖVE %7.2f  floor %7.2f  spark floor %7.2f  | main thread: screen %6.2f  scene %6.2f  floor %6.2f  spark floor %6.2f  | resident bytes a particle: screen %s  scene %s\n' \
    "$n" "$e" "$s" "$l" "$f" "$sf" "$c" "$cs" "$cf" "$csf" "$eb" "$sb"
  note "$n screen / LÖVE" "$(ratio "$e" "$l")"
  note "$n scene / screen" "$(ratio "$s" "$e")"
  note "$n scene / LÖVE" "$(ratio "$s" "$l")"
  note "$n screen / floor" "$(ratio "$e" "$f")"
  note "$n scene / spark floor" "$(ratio "$s" "$sf")"
  note "$n main thread: screen / floor" "$(ratio "$c" "$cf")"
  note "$n main thread: scene / screen" "$(ratio "$cs" "$c")"
  note "$n main thread: scene / spark floor" "$(ratio "$cs" "$csf")"
  note "$n screen ms" "$e"
  note "$n scene ms" "$s"
  note "$n LÖVE ms" "$l"
  note "$n resident bytes a screen particle" "$eb"
  note "$n resident bytes a scene particle" "$sb"
}

# The game's run folder (its archives; it writes its save file and log there) and LÖVE's
# one-frame program, beside the peers.
startupSetUp() {
  run="$build/startup-run"
  rm -rf "$run"
  mkdir -p "$run"
  cp -r "$build/Internal" "$run/Internal"
  mkdir -p "$peerBuild/love-one-frame"
  echo 'function love.conf(t) t.window.width = 1280 t.window.height = 1024 t.window.vsync = 0 end' \
    >"$peerBuild/love-one-frame/conf.lua"
  echo 'function love.draw() love.graphics.print("Hello", 10, 10) love.event.quit() end' \
    >"$peerBuild/love-one-frame/main.lua"
  report="$(mktemp)"
  trap 'rm -f "$report"' EXIT
}

# Runs the command to its first frame; prints "<ms> <MiB> <CPU ms> <main thread CPU ms>".
firstFrame() {
  : >"$report"
  ZV_START_NS="$(date +%s%N)" ZV_FIRST_FRAME_REPORT="$report" \
    LD_PRELOAD="$build/bench/libzv_first_frame_exit.so" "$@" >/dev/null 2>&1 || true
  sed -n 's/^first frame \([0-9.]*\) ms, peak RSS \([0-9.]*\) MiB, CPU \([0-9.]*\) ms, main thread \([0-9.]*\) ms$/\1 \2 \3 \4/p' "$report"
}

startupRound() {
  local game love floor
  game="$(cd "$run" && LUA_PATH= LUA_CPATH= firstFrame "$build/Game/quillmere")"
  love="$(firstFrame love "$peerBuild/love-one-frame")"
  floor="$(firstFrame "$build/bench/bench_first_frame_floor")"
  must "the game" "$game" >/dev/null
  must "LÖVE" "$love" >/dev/null
  must "bench_first_frame_floor" "$floor" >/dev/null
  read -r g gm gc gt <<<"$game"
  read -r l lm lc lt <<<"$love"
  read -r f fm fc ft <<<"$floor"
  printf 'first frame ms (peak MiB): game %7.1f (%5.1f)  LÖVE %7.1f (%5.1f)  floor %7.1f (%5.1f)  | CPU ms (main thread): game %6.1f (%6.1f)  LÖVE %6.1f (%6.1f)  floor %6.1f (%6.1f)\n' \
    "$g" "$gm" "$l" "$lm" "$f" "$fm" "$gc" "$gt" "$lc" "$lt" "$fc" "$ft"
  note "game / LÖVE" "$(ratio "$g" "$l")"
  note "CPU: game / LÖVE" "$(ratio "$gc" "$lc")"
  note "main thread: game / LÖVE" "$(ratio "$gt" "$lt")"
  note "main thread: game - floor, ms" "$(awk -v a="$gt" -v b="$ft" 'BEGIN { printf "%.1f", a - b }')"
  note "game / floor" "$(ratio "$g" "$f")"
  note "game - floor, ms" "$(awk -v a="$g" -v b="$f" 'BEGIN { printf "%.1f", a - b }')"
  note "game ms" "$g"
  note "LÖVE ms" "$l"
  note "floor ms" "$f"
  note "game peak MiB" "$gm"
}

[[ "$what" == startup ]] && startupSetUp
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
  case "$what" in
    boxes) for n in "${countList[@]}"; do boxesRound "$n"; done ;;
    sprites) for n in "${countList[@]}"; do spritesRound "$n"; done ;;
    startup) startupRound ;;
    particles) for n in "${countList[@]}"; do particlesRound "$n"; done ;;
  esac
done

echo "load after: $(uptime)"
echo "medians of $rounds rounds:"
for key in $(printf '%s\n' "${!lists[@]}" | sort -n | tr ' ' '\001'); do
  key="${key//$'\001'/ }"
  printf '  %-44s %s\n' "$key" "$(median <<<"${lists["$key"]}")"
done
