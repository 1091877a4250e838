#!/usr/bin/env bash
# Keeps the layers honest: only Platform/sdl talks to SDL, and only the renderer family
# (renderer, textures, shaders, buffers, the platform core) makes OpenGL calls.
set -euo pipefail
cd "$(dirname "$0")/.."

fail=0
# Every check reads the file list: a failure to list (outside a checkout, say) must fail the
# check, not pass it with nothing looked at.
if ! all_files=$(git ls-files -co --exclude-standard -- Core Bindings Game Platform tests bench); then
  echo "check-layering: cannot list the source files"
  exit 1
fi
sources() {
  local dirs
  dirs=$(printf '%s|' "$@")
  grep -E "^(${dirs%|})/" <<<"$all_files" | grep -E '\.(h|cpp)$' || true
}

sdl=$(sources Core Bindings Game Platform tests bench | grep -v '^Platform/sdl/' | grep -v '^tests/Platform/sdl' |
      xargs -r grep -l -E '#include *[<"]SDL' || true)
if [[ -n "$sdl" ]]; then echo "SDL used outside Platform/sdl:"; echo "$sdl"; fail=1; fi

# Files allowed to include GL headers; everything else draws through the Renderer.
gl_allowed='^(Core/render/ZvGL[A-Za-z]*\.(h|cpp)|Core/render/ZvGLSL[A-Za-z]*\.(h|cpp)|Core/render/ZvWinCore\.cpp|Core/render/ZvGLRenderer\.cpp|Platform/sdl/.*|tests/.*|bench/.*)$'
gl=$(sources Core Bindings Game Platform | grep -v -E "$gl_allowed" |
     xargs -r grep -l -E '#include *[<"](GL/|glew)' || true)
if [[ -n "$gl" ]]; then echo "OpenGL used outside the renderer family:"; echo "$gl"; fail=1; fi

# XML documents load and save through the file layer (Core/foundation/ZvXmlFile), so they can come from
# the archives; TinyXML's own LoadFile/SaveFile would go straight to the disk.
xml=$(sources Core Bindings Game Platform | grep -v '^Core/foundation/ZvXmlFile\.cpp$' |
      xargs -r grep -l -E '(\.|->)(LoadFile|SaveFile) *\(' || true)
if [[ -n "$xml" ]]; then echo "TinyXML file functions used outside Core/foundation/ZvXmlFile.cpp:"; echo "$xml"; fail=1; fi

# The libraries leave the process's C library settings to the program that hosts them: how
# freed memory is kept is the game's choice for its own process (Game/winmain.cpp).
mallopt=$(sources Core Bindings Platform | xargs -r grep -l -E '\bmallopt *\(' || true)
if [[ -n "$mallopt" ]]; then echo "mallopt called in a library (the program sets it):"; echo "$mallopt"; fail=1; fi

# Lua belongs to the script library and the game: only they (and their tests, and the bench
# that times the library's rows) include its headers or raise its errors; the engine below
# them answers a bad request with one log line and an empty result, never a script's error.
lua=$(sources Core Platform bench | grep -v '^bench/ZvBindingBench\.cpp$' | xargs -r grep -l -E '#include *[<"](lua\.h|lua\.hpp|lauxlib\.h|lualib\.h|luaconf\.h)' || true)
if [[ -n "$lua" ]]; then echo "Lua headers used outside Bindings, Game, tests and the binding bench:"; echo "$lua"; fail=1; fi
luaerr=$(sources Core Platform bench | xargs -r grep -l -E '\bluaL?_error *\(' || true)
if [[ -n "$luaerr" ]]; then echo "lua_error or luaL_error outside Bindings, Game and tests:"; echo "$luaerr"; fail=1; fi

# The Win32-shaped platform headers stay with the code that already speaks to the platform and
# with the game's entry point; everything else goes through the engine's classes.
# The UTF-8 encoder is plain code with no platform in it, shared with the engine's strings.
zvwin_headers=$(sources Platform | grep '\.h$' | grep -v '^Platform/ZvUtf8\.h$' | xargs -r -n1 basename | paste -sd'|' -)
zvwin_users='^(Platform/.*|tests/.*|Core/render/ZivuvuriView\.(h|cpp)|Core/render/ZvCoreServices\.cpp|Core/render/ZvGLSLShaderModule\.cpp|Core/render/ZvWinCore\.(h|cpp)|Core/render/ZvWinCoreInput\.cpp|Game/winmain\.cpp|Game/ZivuvuriTemplateApp\.(h|cpp))$'
zvwin=$(sources Core Bindings Game bench | grep -v -E "$zvwin_users" |
        xargs -r grep -l -E "#include *[<\"](${zvwin_headers//./\\.})[>\"]" || true)
if [[ -n "$zvwin" ]]; then echo "Platform headers used outside their present users and the game's entry point:"; echo "$zvwin"; fail=1; fi

# The engine's folders, in the order they build on each other: a file of Core/ includes headers
# of its own folder and of the folders before it, never of one after it, so each folder can be
# read, built and tested without the ones that follow. The includes that reach up by design
# are listed with their reason; a listed include that has gone fails too, so the list stays
# the true one.
core_folders=(foundation input render screens scenes audio)
core_reach_up=$(cat <<'EOF'
Core/foundation/ZvResourceManager.cpp  render/ZvCoreServices.h    a resource folder's textures, shaders, cubemaps and materials are made through the hub's material manager
Core/foundation/ZvResourceManager.cpp  render/ZvMaterialManager.h a resource folder's textures, shaders, cubemaps and materials are made through the hub's material manager
Core/foundation/ZvResourceManager.cpp  render/ZvTexture.h         a folder's textures are registered, and a texture removed is forgotten by the materials that use it
Core/foundation/ZvResourceManager.cpp  render/ZvShader.h          a folder's material files declare shaders, registered as resources
Core/foundation/ZvResourceManager.cpp  render/ZvCubemap.h         a folder's material files declare cubemaps, registered as resources
Core/foundation/ZvResourceManager.cpp  render/ZvMaterial.h        a folder's material files declare materials, registered as resources
Core/foundation/ZvResourceManager.cpp  screens/ZvFontManager.h    a folder's fonts are the last pass of loading it, registered with the font manager
Core/foundation/ZvTimer.cpp            render/ZvCoreServices.h    a timer registers itself with the hub's timer manager
Core/foundation/ZvTween.cpp            render/ZvCoreServices.h    a tween registers itself with the hub's tween manager
Core/foundation/ZvTimerManager.cpp     render/ZvCoreServices.h    timers fire by the tick count of the core the hub holds
Core/foundation/ZvTimerManager.cpp     render/ZvCore.h            timers fire by the tick count of the core the hub holds
Core/render/ZvCoreServices.cpp         screens/ZvScreenManager.h  the hub creates, owns and updates the screen manager, a member of its own
Core/render/ZvCoreServices.cpp         screens/ZvFontManager.h    the hub creates and owns the font manager, a member of its own
Core/render/ZvCoreServices.cpp         scenes/ZvSceneManager.h    the hub creates, owns and updates the scene manager, a member of its own
Core/render/ZvCoreServices.cpp         audio/ZvSoundManager.h     the hub creates and owns the sound manager, a member of its own
EOF
)
core_rank() {
  local i
  for i in "${!core_folders[@]}"; do [[ ${core_folders[$i]} == "$1" ]] && { echo "$i"; return; }; done
  echo -1
}
core_pattern=$(IFS='|'; echo "${core_folders[*]}")
loose=$(sources Core | grep -v -E "^Core/(${core_pattern})/[^/]+$" || true)
if [[ -n "$loose" ]]; then echo "Core sources outside the folders ${core_folders[*]}:"; echo "$loose"; fail=1; fi
reach_up=""
while IFS=: read -r file line; do
  [[ -n "$file" ]] || continue
  folder=${file#Core/}; folder=${folder%%/*}
  header=$(sed -E 's/^#include *"([^"]+)".*/\1/' <<<"$line")
  target=${header%%/*}
  if (( $(core_rank "$target") > $(core_rank "$folder") )); then reach_up+="$file $header"$'\n'; fi
done < <(sources Core | grep -E "^Core/(${core_pattern})/" |
         xargs -r grep -H -E "^#include *\"(${core_pattern})/" || true)
listed=$(awk 'NF { print $1, $2 }' <<<"$core_reach_up" | sort)
found=$(sed '/^$/d' <<<"$reach_up" | sort -u)
unlisted=$(comm -13 <(echo "$listed") <(echo "$found") | sed '/^$/d')
if [[ -n "$unlisted" ]]; then
  echo "Core files including a header of a later folder (${core_folders[*]}), not listed with a reason:"
  echo "$unlisted"; fail=1
fi
stale=$(comm -23 <(echo "$listed") <(echo "$found") | sed '/^$/d')
if [[ -n "$stale" ]]; then echo "Listed reach-up includes that are no longer there:"; echo "$stale"; fail=1; fi

exit $fail
