# Building for the browser with Debian's emscripten (WebAssembly). The libraries come from the
# prefix that tools/web/build-deps.sh fills; pass it as -DKELVARIUM_WEB_PREFIX=... or in the
# environment variable of the same name. Emscripten's cache (EM_CACHE) is set by the scripts
# that call CMake (tools/web/emscripten-env.sh).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT KELVARIUM_WEB_PREFIX AND DEFINED ENV{KELVARIUM_WEB_PREFIX})
  set(KELVARIUM_WEB_PREFIX $ENV{KELVARIUM_WEB_PREFIX})
endif()
# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVARIUM_WEB_PREFIX)
if(KELVARIUM_WEB_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KELVARIUM_WEB_PREFIX})
  # pkg-config reads only the prefix's .pc files, never the build machine's.
  set(ENV{PKG_CONFIG_LIBDIR} ${KELVARIUM_WEB_PREFIX}/lib/pkgconfig:${KELVARIUM_WEB_PREFIX}/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Programs built here run under Node.js. Node's own fetch cannot read the file: URL that
# emscripten's loader asks it for; without it the loader reads the .wasm from the disk.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node;--no-experimental-fetch CACHE FILEPATH
    "Runs the programs built for the browser")
