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
gl_allowed='^(Core/ZvGL[A-Za-z]*\.(h|cpp)|Core/ZvGLSL[A-Za-z]*\.(h|cpp)|Core/ZvTexture\.cpp|Core/ZvCubemap\.cpp|Core/ZvWinCore\.cpp|Core/ZvGLRenderer\.cpp|Platform/sdl/.*|tests/.*|bench/.*)$'
gl=$(sources Core Bindings Game Platform | grep -v -E "$gl_allowed" |
     xargs -r grep -l -E '#include *[<"](GL/|glew)' || true)
if [[ -n "$gl" ]]; then echo "OpenGL used outside the renderer family:"; echo "$gl"; fail=1; fi

# XML documents load and save through the file layer (Core/ZvXmlFile), so they can come from
# the archives; TinyXML's own LoadFile/SaveFile would go straight to the disk.
xml=$(sources Core Bindings Game Platform | grep -v '^Core/ZvXmlFile\.cpp$' |
      xargs -r grep -l -E '(\.|->)(LoadFile|SaveFile) *\(' || true)
if [[ -n "$xml" ]]; then echo "TinyXML file functions used outside Core/ZvXmlFile.cpp:"; echo "$xml"; fail=1; fi

# Lua belongs to the script library and the game: only they (and their tests, and the bench
# that times the library's rows) include its headers or raise its errors, which jump over C++
# frames.
lua=$(sources Core Platform bench | grep -v '^bench/ZvBindingBench\.cpp$' | xargs -r grep -l -E '#include *[<"](lua\.h|lua\.hpp|lauxlib\.h|lualib\.h|luaconf\.h)' || true)
if [[ -n "$lua" ]]; then echo "Lua headers used outside Bindings, Game, tests and the binding bench:"; echo "$lua"; fail=1; fi
luaerr=$(sources Core Platform bench | xargs -r grep -l -E '\bluaL?_error *\(' || true)
if [[ -n "$luaerr" ]]; then echo "lua_error or luaL_error outside Bindings, Game and tests:"; echo "$luaerr"; fail=1; fi

# The Win32-shaped platform headers stay with the code that already speaks to the platform and
# with the game's entry point; everything else goes through the engine's classes.
# The UTF-8 encoder is plain code with no platform in it, shared with the engine's strings.
zvwin_headers=$(sources Platform | grep '\.h$' | grep -v '^Platform/ZvUtf8\.h$' | xargs -r -n1 basename | paste -sd'|' -)
zvwin_users='^(Platform/.*|tests/.*|Core/ZivuvuriView\.(h|cpp)|Core/ZvCoreServices\.cpp|Core/ZvGLSLShaderModule\.cpp|Core/ZvWinCore\.(h|cpp)|Core/ZvWinCoreInput\.cpp|Game/winmain\.cpp|Game/ZivuvuriTemplateApp\.(h|cpp))$'
zvwin=$(sources Core Bindings Game bench | grep -v -E "$zvwin_users" |
        xargs -r grep -l -E "#include *[<\"](${zvwin_headers//./\\.})[>\"]" || true)
if [[ -n "$zvwin" ]]; then echo "Platform headers used outside their present users and the game's entry point:"; echo "$zvwin"; fail=1; fi

exit $fail
