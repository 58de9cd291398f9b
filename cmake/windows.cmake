# The Windows build's libraries, from the prefix of tools/windows/build-deps.sh: all static,
# with their dependencies from pkg-config's static link lines, so that the programs are single
# executables that need no DLL beside the system's own.

pkg_check_modules(KELVARIUM_WINDOWS REQUIRED sdl2 SDL2_ttf SDL2_image cairo freetype2 harfbuzz
                  mupdf)

# SDL's own entry point (SDL2main) is not used: every program has a plain main(), and the GUI
# program is made a Windows program with -mwindows below, so no console window opens with it.
set(KELVARIUM_WINDOWS_LINK ${KELVARIUM_WINDOWS_STATIC_LDFLAGS})
list(REMOVE_ITEM KELVARIUM_WINDOWS_LINK -lSDL2main -mwindows)
set(KELVARIUM_WINDOWS_CFLAGS ${KELVARIUM_WINDOWS_STATIC_CFLAGS_OTHER})
list(REMOVE_ITEM KELVARIUM_WINDOWS_CFLAGS -Dmain=SDL_main)

add_library(kelvarium_windows_libraries INTERFACE)
target_include_directories(kelvarium_windows_libraries SYSTEM INTERFACE
                           ${KELVARIUM_WINDOWS_STATIC_INCLUDE_DIRS})
target_compile_options(kelvarium_windows_libraries INTERFACE ${KELVARIUM_WINDOWS_CFLAGS})
# The C runtime's M_PI and gmtime_r, which glibc offers by default, are asked for by name.
target_compile_definitions(kelvarium_windows_libraries INTERFACE SDL_MAIN_HANDLED
                           CAIRO_WIN32_STATIC_BUILD UNICODE _UNICODE _USE_MATH_DEFINES
                           _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# CMake keeps one copy of each repeated library, which breaks the order a static link needs;
# in a group the linker searches the libraries until nothing more is found.
target_link_libraries(kelvarium_windows_libraries INTERFACE -Wl,--start-group
                      ${KELVARIUM_WINDOWS_LINK} -lshell32 -lole32 -Wl,--end-group)
# The C and C++ runtimes and the threads library go into each program too.
target_link_options(kelvarium_windows_libraries INTERFACE -static)

# The version, as the Debian package has it.
set(KELVARIUM_VERSION ${PROJECT_VERSION})
string(REPLACE "." "," KELVARIUM_VERSION_COMMAS "${KELVARIUM_VERSION},0")

# The program's icon, its version information and its manifest (per-monitor DPI awareness, so
# that the monitor's size is reported in real pixels at any display scaling).
enable_language(RC)
set(KELVARIUM_WINDOWS_PACKAGING ${CMAKE_SOURCE_DIR}/packaging/windows)
configure_file(${KELVARIUM_WINDOWS_PACKAGING}/kelvarium.rc.in ${CMAKE_BINARY_DIR}/kelvarium.rc @ONLY)
set(KELVARIUM_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/kelvarium.rc)
set_source_files_properties(${KELVARIUM_WINDOWS_RESOURCES} PROPERTIES OBJECT_DEPENDS
  "${KELVARIUM_WINDOWS_PACKAGING}/kelvarium.ico;${KELVARIUM_WINDOWS_PACKAGING}/kelvarium.manifest")

# The test sources that cannot be built for Windows are named in
# tools/windows/linux-only-tests.txt; they are left out here.
include(cmake/skipped-tests.cmake)
function(kelvarium_windows_test_sources sources_var)
  kelvarium_skip_test_sources(${sources_var} ${CMAKE_SOURCE_DIR}/tools/windows/linux-only-tests.txt)
  set(${sources_var} ${${sources_var}} PARENT_SCOPE)
endfunction()

# The tests' own set-up (a temporary configuration folder through setenv, say) uses a few POSIX
# calls, given to them in Windows' terms.
set(KELVARIUM_WINDOWS_TEST_OPTIONS -include ${CMAKE_SOURCE_DIR}/tools/windows/test_compat.h)
