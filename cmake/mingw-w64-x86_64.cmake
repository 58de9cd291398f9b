# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers (the posix-thread
# variants, which std::thread needs). The libraries come from the prefix that
# tools/windows/build-deps.sh fills; pass it as -DKELVARIUM_WINDOWS_PREFIX=... or in the
# environment variable of the same name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVARIUM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVARIUM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVARIUM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVARIUM_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${KELVARIUM_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KELVARIUM_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT KELVARIUM_WINDOWS_PREFIX AND DEFINED ENV{KELVARIUM_WINDOWS_PREFIX})
  set(KELVARIUM_WINDOWS_PREFIX $ENV{KELVARIUM_WINDOWS_PREFIX})
endif()
# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVARIUM_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVARIUM_MINGW_TRIPLET})
if(KELVARIUM_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KELVARIUM_WINDOWS_PREFIX})
  # pkg-config reads only the prefix's .pc files, never the build machine's.
  set(ENV{PKG_CONFIG_LIBDIR} ${KELVARIUM_WINDOWS_PREFIX}/lib/pkgconfig:${KELVARIUM_WINDOWS_PREFIX}/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run on this machine through wine.
find_program(KELVARIUM_WINE NAMES wine64 wine)
if(KELVARIUM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARIUM_WINE})
endif()
