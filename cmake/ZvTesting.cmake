# zv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [DISPLAY [SCREEN <WxH>...]])
#
# One GoogleTest executable is one ctest entry. DISPLAY tests draw: each run gets a private
# Xvfb server (Mesa's llvmpipe) at 1280x1024, or at each size SCREEN names: one entry per
# size, named <name>_<WxH> when there are several. Those that link the engine (and so may draw
# through its OpenGL renderer) run once more, at the first size, as <name>_unbatched with
# ZV_GL_BATCHING=0, the renderer drawing each draw on its own, so both drawing paths stay
# tested. Every test starts with OpenAL Soft's null backend; tests that listen point
# ALSOFT_CONF at a wave-backend config of their own.
find_package(GTest REQUIRED)

set(ZV_TEST_ENV
  "ALSOFT_DRIVERS=null"
  "LIBGL_ALWAYS_SOFTWARE=1"
  "LC_ALL=C"
  # The interpreter's stock loaders would search the working folder and the system's module
  # folders before the game's content.
  "LUA_PATH="
  "LUA_CPATH="
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "ZV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")

function(zv_add_test name)
  cmake_parse_arguments(T "DISPLAY" "" "SOURCES;LIBS;SCREEN" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Fixture archives are zipped at test time by this CMake (Support/ArchiveSupport.h).
  target_compile_definitions(${name} PRIVATE ZV_CMAKE_COMMAND="${CMAKE_COMMAND}")
  set(env ${ZV_TEST_ENV})
  set(entries ${name})
  if(T_DISPLAY)
    # Drivers, fontconfig and the X libraries keep process-lifetime allocations: leak checks
    # belong to the headless tests.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
    if(NOT T_SCREEN)
      set(T_SCREEN 1280x1024)
    endif()
    list(LENGTH T_SCREEN sizes)
    set(entries "")
    foreach(size IN LISTS T_SCREEN)
      set(entry ${name})
      if(sizes GREATER 1)
        set(entry ${name}_${size})
      endif()
      list(APPEND entries ${entry})
      add_test(NAME ${entry}
               COMMAND ${ZV_XVFB_RUN} -a -s "-screen 0 ${size}x24 -nolisten tcp" $<TARGET_FILE:${name}>)
    endforeach()
  else()
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1")
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${entries} PROPERTIES
    ENVIRONMENT "${env}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TIMEOUT 300)
  set(engine OFF)
  foreach(library zivuvuri_core zivuvuri_bindings zivuvuri_game)
    if(library IN_LIST T_LIBS)
      set(engine ON)
    endif()
  endforeach()
  if(T_DISPLAY AND engine)
    list(GET T_SCREEN 0 size)
    add_test(NAME ${name}_unbatched
             COMMAND ${ZV_XVFB_RUN} -a -s "-screen 0 ${size}x24 -nolisten tcp" $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_unbatched PROPERTIES
      ENVIRONMENT "${env};ZV_GL_BATCHING=0"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TIMEOUT 300)
  endif()
endfunction()
