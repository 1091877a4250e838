#!/usr/bin/env bash
# Keeps the layers honest: only Platform/sdl talks to SDL, and only the renderer family
# (renderer, textures, shaders, buffers, the platform core) makes OpenGL calls.
set -euo pipefail
cd "$(dirname "$0")/.."

fail=0
sources() { git ls-files -co --exclude-standard -- "$@" | grep -E '\.(h|cpp)$' || true; }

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

exit $fail
