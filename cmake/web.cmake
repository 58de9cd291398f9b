# The browser build's libraries, from the prefix of tools/web/build-deps.sh: all static, with
# their dependencies from pkg-config's static link lines. None of emscripten's own library
# ports is used (-sUSE_SDL=0): SDL and the rest are those built from Debian's sources.

pkg_check_modules(KELVARIUM_WEB REQUIRED sdl2 SDL2_ttf SDL2_image cairo freetype2 harfbuzz mupdf)

# HarfBuzz's pkg-config file asks for threads, which the page does without (see below).
set(KELVARIUM_WEB_LINK ${KELVARIUM_WEB_STATIC_LDFLAGS})
list(REMOVE_ITEM KELVARIUM_WEB_LINK -lSDL2main -pthread)
set(KELVARIUM_WEB_CFLAGS ${KELVARIUM_WEB_STATIC_CFLAGS_OTHER})
list(REMOVE_ITEM KELVARIUM_WEB_CFLAGS -Dmain=SDL_main -pthread)

# The program reports its failures by exceptions: emscripten leaves catching them out unless
# asked. No threads: the page runs on the browser's main thread, with no cross-origin
# isolation, which shared memory would need from every server that hosts the page.
add_compile_options(-fexceptions)
# The stack of a Linux program's main thread (8 MiB) rather than emscripten's 5: MuPDF reads
# nested outlines recursively, and WebAssembly has no guard page to stop an overflow.
add_link_options(-fexceptions -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=8MB)

add_library(kelvarium_web_libraries INTERFACE)
target_include_directories(kelvarium_web_libraries SYSTEM INTERFACE
                           ${KELVARIUM_WEB_STATIC_INCLUDE_DIRS})
target_compile_options(kelvarium_web_libraries INTERFACE ${KELVARIUM_WEB_CFLAGS})
target_compile_definitions(kelvarium_web_libraries INTERFACE SDL_MAIN_HANDLED)
# CMake keeps one copy of each repeated library, which breaks the order a static link needs;
# in a group the linker searches the libraries until nothing more is found.
target_link_libraries(kelvarium_web_libraries INTERFACE -Wl,--start-group ${KELVARIUM_WEB_LINK}
                      -Wl,--end-group)

# The test sources that need a real operating system (processes, signals, permissions, an X
# server) are named in tools/web/linux-only-tests.txt; they are left out here, and the list's
# "test" lines are skipped by name when the suite runs (tools/web/test.sh).
include(cmake/skipped-tests.cmake)
function(kelvarium_web_test_sources sources_var)
  kelvarium_skip_test_sources(${sources_var} ${CMAKE_SOURCE_DIR}/tools/web/linux-only-tests.txt)
  set(${sources_var} ${${sources_var}} PARENT_SCOPE)
endfunction()

# The tests and the benchmarks run under Node.js on the machine's own file system (fixtures,
# temporary folders) with the process's environment, and end with the program's status.
function(kelvarium_web_test_options target)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                      -sINITIAL_MEMORY=256MB
                      "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/tools/web/node_environment.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_SOURCE_DIR}/tools/web/node_environment.js)
endfunction()
