# Every third-party library, found through pkg-config (Chipmunk ships no .pc file).
# Each becomes an imported target zv::<name>; link it only where it is called.
find_package(PkgConfig REQUIRED)

# The interpreter built as C++ (same headers, same package): its errors are exceptions that
# unwind through the engine's frames, where the C build's long jumps would skip their
# destructors and leave a walk or a guard half done.
pkg_check_modules(ZV_LUA      REQUIRED IMPORTED_TARGET lua5.1-c++)
pkg_check_modules(ZV_PHYSFS   REQUIRED IMPORTED_TARGET physfs)
pkg_check_modules(ZV_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZV_PNG      REQUIRED IMPORTED_TARGET libpng16)
pkg_check_modules(ZV_ZLIB     REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(ZV_VORBIS   REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(ZV_TINYXML  REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(ZV_OPENAL   REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(ZV_GLEW     REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(ZV_GL       REQUIRED IMPORTED_TARGET gl glu)
pkg_check_modules(ZV_SDL2     REQUIRED IMPORTED_TARGET sdl2)
# The encoder writes the game's Ogg sound (tools/soundmaker) and the tests' Ogg fixtures.
pkg_check_modules(ZV_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)

foreach(dep LUA PHYSFS FREETYPE PNG ZLIB VORBIS TINYXML OPENAL GLEW GL SDL2 VORBISENC)
  string(TOLOWER ${dep} name)
  add_library(zv::${name} ALIAS PkgConfig::ZV_${dep})
endforeach()

find_path(ZV_CHIPMUNK_INCLUDE chipmunk/chipmunk.h REQUIRED)
find_library(ZV_CHIPMUNK_LIBRARY chipmunk REQUIRED)
add_library(zv_chipmunk INTERFACE)
# SYSTEM, as the pkg-config targets are: its headers' warnings are not the project's.
target_include_directories(zv_chipmunk SYSTEM INTERFACE ${ZV_CHIPMUNK_INCLUDE}/chipmunk)
target_link_libraries(zv_chipmunk INTERFACE ${ZV_CHIPMUNK_LIBRARY})
add_library(zv::chipmunk ALIAS zv_chipmunk)

# X11: the SDL backend asks the root window whether a window manager runs; the X11 tools
# (tools/) read the root window's pixels and send XTest input.
pkg_check_modules(ZV_X11  REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(ZV_XTST REQUIRED IMPORTED_TARGET xtst)
add_library(zv::x11 ALIAS PkgConfig::ZV_X11)
add_library(zv::xtst ALIAS PkgConfig::ZV_XTST)

find_program(ZV_XVFB_RUN xvfb-run REQUIRED)
