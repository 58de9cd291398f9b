#!/usr/bin/env bash
# Builds, for the browser (WebAssembly, with Debian's emscripten), the libraries that Kelvarium
# links, from Debian bookworm's source packages. Emscripten's own "ports" are not used (they
# download their sources from elsewhere): every library is built here as a static library into
# one prefix outside the tree:
#
#   ${KELVARIUM_WEB_CACHE:-~/.cache/kelvarium/web}/<hash of this script, the shared steps, the
#   toolchain file and the patches it applies>
#
# A library already in the prefix is skipped; the source packages are kept in the cache's
# sources/ folder and fetched only once.
#
#   tools/web/build-deps.sh                 builds what is missing, prints the prefix
#   tools/web/build-deps.sh --print-prefix  prints the prefix and builds nothing
#
# Each library's build log is kept in <prefix>/logs/<library>.log. JOBS (default 2) sets the
# parallel jobs; the builds run under `nice`. No library is built with threads: the page runs
# on the browser's main thread, without the cross-origin isolation that shared memory needs.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
TOOLCHAIN=$ROOT/cmake/emscripten.cmake
PATCHES=("$ROOT/tools/windows/mupdf-without-gumbo.patch" "$HERE/cairo-spline-callbacks.patch")
HASH=$(cat "${BASH_SOURCE[0]}" "$ROOT/tools/deps/source-packages.sh" "$HERE/emscripten-env.sh" \
    "$TOOLCHAIN" "${PATCHES[@]}" | sha256sum | cut -c1-16)
CACHE=${KELVARIUM_WEB_CACHE:-$HOME/.cache/kelvarium/web}
PREFIX=${KELVARIUM_WEB_PREFIX:-$CACHE/$HASH}
SOURCES=$CACHE/sources
JOBS=${JOBS:-2}
DEPS_NAME=web-deps

if [[ ${1:-} == --print-prefix ]]; then
    echo "$PREFIX"
    exit 0
fi

source "$HERE/emscripten-env.sh"
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig
export PKG_CONFIG_PATH=
# emconfigure and emmake point pkg-config at emscripten's own folders, and add this.
export EM_PKG_CONFIG_PATH=$PKG_CONFIG_LIBDIR
export CPPFLAGS="-I$PREFIX/include"
export LDFLAGS="-L$PREFIX/lib"
export CFLAGS="-O2" CXXFLAGS="-O2"

# The source packages, the logs, the stamps and the step that builds each library once.
source "$ROOT/tools/deps/source-packages.sh"

# --- build systems ---------------------------------------------------------------------------

cmake_build() {
    local src=$1 build=$2
    shift 2
    rm -rf "$build"
    "${NICE[@]}" emcmake cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DKELVARIUM_WEB_PREFIX="$PREFIX" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@"
    "${NICE[@]}" cmake --build "$build" -j "$JOBS"
    cmake --install "$build"
}

# Configures $1 with the rest of the arguments and builds and installs the folder
# ${AUTOTOOLS_SUBDIR:-.} of it (the library alone, without a project's tests).
autotools_build() {
    local src=$1
    shift
    (cd "$src" && "${NICE[@]}" emconfigure ./configure --prefix="$PREFIX" \
        --disable-shared --enable-static "$@")
    "${NICE[@]}" emmake make -C "$src/${AUTOTOOLS_SUBDIR:-.}" -j "$JOBS"
    emmake make -C "$src/${AUTOTOOLS_SUBDIR:-.}" install
}

# --- the libraries, in build order -------------------------------------------------------------

build_zlib() {
    local src
    src=$(fresh_copy zlib zlib)
    (cd "$src" && "${NICE[@]}" emconfigure ./configure --static --prefix="$PREFIX")
    "${NICE[@]}" emmake make -C "$src" -j "$JOBS" libz.a
    emmake make -C "$src" install
}

build_libpng() {
    cmake_build "$(source_dir libpng1.6)" "$WORK/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
}

build_libjpeg() {
    # Without the SIMD code, which is written for real processors. CMake's size probe cannot
    # read the sizes out of a WebAssembly object; they are those of wasm32.
    cmake_build "$(source_dir libjpeg-turbo)" "$WORK/libjpeg" -DENABLE_SHARED=OFF \
        -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
}

build_freetype() {
    # As Debian configures it: zlib and libpng, no bzip2, brotli or HarfBuzz.
    cmake_build "$(source_dir freetype)" "$WORK/freetype" -DFT_REQUIRE_ZLIB=ON \
        -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
        -DFT_DISABLE_HARFBUZZ=ON
}

build_harfbuzz() {
    # Its CMake build: the Meson one links threads (and so shared memory) into the library.
    cmake_build "$(source_dir harfbuzz)" "$WORK/harfbuzz" -DHB_HAVE_FREETYPE=ON \
        -DHB_HAVE_GLIB=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GRAPHITE2=OFF \
        -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF
    [[ -f $PREFIX/lib/pkgconfig/harfbuzz.pc ]] ||
        write_pc harfbuzz "$(upstream_version "$(source_dir harfbuzz)")" "" freetype2 -lharfbuzz \
            "-I\${includedir}/harfbuzz"
}

build_pixman() {
    # Thread-local storage without threads is an ordinary global here.
    local src
    src=$(fresh_copy pixman pixman)
    AUTOTOOLS_SUBDIR=pixman autotools_build "$src" --disable-gtk --disable-libpng --disable-openmp
    # The pkg-config file is installed from the top folder.
    make -C "$src" install-pkgconfigDATA
}

build_cairo() {
    # The image surface with PNG support, and the PDF surface that the tests draw their
    # documents with; no fontconfig, X11, scripting or threads (cairo's locks become no-ops,
    # which is what a single-threaded page needs).
    local src
    src=$(fresh_copy cairo cairo)
    # Debian's patches touch configure.ac and Makefile.am files (for its own build); the
    # tarball's generated configure and Makefile.in serve here, so make must not regenerate them.
    find "$src" -type f ! \( -name configure -o -name aclocal.m4 -o -name Makefile.in \
        -o -name config.h.in \) -exec touch -d 2000-01-01 {} +
    # Its paths hand the spline a two-argument line-to cast to the three-argument type, which
    # WebAssembly refuses to call.
    patch -d "$src" -p1 <"${PATCHES[1]}"
    # Its probe of the float word order reads the object file, which is WebAssembly here:
    # little-endian, as WebAssembly always is.
    CPPFLAGS="$CPPFLAGS -DCAIRO_NO_MUTEX=1" ax_cv_c_float_words_bigendian=no \
        AUTOTOOLS_SUBDIR=src autotools_build "$src" \
        --enable-png --enable-ft=no --enable-fc=no --enable-pthread=no \
        --enable-xlib=no --enable-xcb=no --enable-gobject=no --enable-script=no \
        --enable-ps=no --enable-pdf=yes --enable-svg=no --enable-interpreter=no \
        --enable-trace=no --enable-symbol-lookup=no --disable-gtk-doc
    sed -i -e 's/^Cflags: \(.*\)$/Cflags: \1 -DCAIRO_NO_MUTEX=1/' "$PREFIX/lib/pkgconfig/cairo.pc"
}

build_sdl2() {
    cmake_build "$(source_dir libsdl2)" "$WORK/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
        -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
}

build_sdl2_ttf() {
    # With HarfBuzz for shaping, as Debian builds it.
    local src
    src=$(source_dir libsdl2-ttf)
    cmake_build "$src" "$WORK/sdl2_ttf" -DSDL2TTF_VENDORED=OFF \
        -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
    write_pc SDL2_ttf "$(upstream_version "$src")" \
        sdl2 "freetype2 harfbuzz" -lSDL2_ttf "-I\${includedir}/SDL2"
}

build_sdl2_image() {
    # PNG and JPEG through libpng and libjpeg, as Debian builds it (not stb_image).
    cmake_build "$(source_dir libsdl2-image)" "$WORK/sdl2_image" -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
        -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
        -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF
    write_pc SDL2_image "$(upstream_version "$(source_dir libsdl2-image)")" sdl2 "libpng libjpeg" \
        -lSDL2_image "-I\${includedir}/SDL2"
}

build_jbig2dec() {
    # The library sources of jbig2dec's plain Makefile (Makefile.unix), compiled and archived
    # with emscripten's tools.
    local src
    src=$(fresh_copy jbig2dec jbig2dec)
    local objs=()
    for c in jbig2_arith jbig2_arith_int jbig2_arith_iaid jbig2_huffman jbig2_hufftab \
        jbig2_segment jbig2_page jbig2_symbol_dict jbig2_text jbig2_halftone jbig2_generic \
        jbig2_refinement jbig2_mmr jbig2_image jbig2; do
        "${NICE[@]}" emcc $CFLAGS -c "$src/$c.c" -o "$src/$c.o"
        objs+=("$src/$c.o")
    done
    rm -f "$src/libjbig2dec.a"
    emar rcs "$src/libjbig2dec.a" "${objs[@]}"
    install -m 644 "$src/libjbig2dec.a" "$PREFIX/lib/"
    install -m 644 "$src/jbig2.h" "$PREFIX/include/"
}

build_openjpeg() {
    cmake_build "$(source_dir openjpeg2)" "$WORK/openjpeg" -DBUILD_STATIC_LIBS=ON \
        -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF -DOPJ_USE_THREAD=OFF
}

build_mupdf() {
    # Only the libraries, and of them only what reading PDF needs, as for Windows: no
    # JavaScript, no colour management, no other document types, and no built-in fonts beyond
    # the PDF base 14 (the theory documents embed theirs).
    local src
    src=$(fresh_copy mupdf mupdf)
    patch -d "$src" -p1 <"${PATCHES[0]}"
    local features="-DFZ_ENABLE_JS=0 -DFZ_ENABLE_ICC=0 -DFZ_ENABLE_XPS=0 -DFZ_ENABLE_SVG=0
        -DFZ_ENABLE_CBZ=0 -DFZ_ENABLE_IMG=0 -DFZ_ENABLE_HTML=0 -DFZ_ENABLE_EPUB=0
        -DFZ_ENABLE_OCR_OUTPUT=0 -DFZ_ENABLE_DOCX_OUTPUT=0 -DFZ_ENABLE_ODT_OUTPUT=0
        -DTOFU -DTOFU_CJK -DTOFU_SIL -DNOTO_SMALL -DTOFU_BASE14"
    local flags=(OS=Linux build=release HAVE_X11=no HAVE_GLUT=no HAVE_CURL=no
        HAVE_OBJCOPY=no HAVE_LIBCRYPTO=no HAVE_PTHREAD=no USE_SYSTEM_LIBS=yes
        USE_SYSTEM_LCMS2=yes USE_SYSTEM_MUJS=yes USE_SYSTEM_GUMBO=yes USE_TESSERACT=no
        USE_EXTRACT=no CC=emcc CXX=em++ LD=emcc AR=emar RANLIB=emranlib PKG_CONFIG=pkg-config
        XCFLAGS="$CFLAGS $CPPFLAGS $(echo $features)" XLDFLAGS="$LDFLAGS"
        SYS_FREETYPE_CFLAGS="$(pkg-config --cflags freetype2)"
        SYS_HARFBUZZ_CFLAGS="$(pkg-config --cflags harfbuzz)"
        SYS_OPENJPEG_CFLAGS="$(pkg-config --cflags libopenjp2) -DOPJ_STATIC"
        prefix="$PREFIX" verbose=yes)
    "${NICE[@]}" make -C "$src" -j "$JOBS" "${flags[@]}" libs
    make -C "$src" "${flags[@]}" install-libs
    cat >"$PREFIX/lib/pkgconfig/mupdf.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: mupdf
Description: Library for rendering PDF documents
Version: $(sed -n 's/^#define FZ_VERSION "\(.*\)"/\1/p' "$src/include/mupdf/fitz/version.h")
Requires.private: freetype2 harfbuzz libopenjp2 libjpeg zlib
Libs: -L\${libdir} -lmupdf
Libs.private: -lmupdf-third -ljbig2dec
Cflags: -I\${includedir}
PC
}

build_googletest() {
    # With exceptions, as the tests are built: a test that throws fails alone.
    cmake_build "$(source_dir googletest)" "$WORK/googletest" -DBUILD_GMOCK=ON \
        -Dgtest_disable_pthreads=ON -DCMAKE_CXX_FLAGS="$CXXFLAGS -fexceptions"
}

build_benchmark() {
    # Google Benchmark, so that the demo's frame is measured under Node.js with the same
    # benchmark as the native one (tools/web/bench.sh).
    # Its version comes from git, or, as Debian builds it, from the package.
    local src
    src=$(source_dir benchmark)
    cmake_build "$src" "$WORK/benchmark" -DGIT_VERSION="$(upstream_version "$src")" \
        -DBENCHMARK_ENABLE_TESTING=OFF \
        -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
        -DBENCHMARK_ENABLE_INSTALL=ON -DCMAKE_CXX_FLAGS="$CXXFLAGS -fexceptions"
}

build_headers() {
    # nlohmann JSON is header-only; its CMake package is installed for find_package.
    local json
    json=$(source_dir nlohmann-json3)
    mkdir -p "$PREFIX/include/nlohmann"
    cp -r "$json/single_include/nlohmann/." "$PREFIX/include/nlohmann/"
    cmake_build "$json" "$WORK/nlohmann-json" -DJSON_BuildTests=OFF -DJSON_Install=ON \
        -DJSON_MultipleHeaders=OFF
}

build_licences() {
    # The copyright files of everything linked into the page (GoogleTest and Google Benchmark
    # are linked into the tests and the benchmark only), served with it in licences/.
    mkdir -p "$PREFIX/share/licences"
    local pkg src
    for pkg in "${PACKAGES[@]}"; do
        [[ $pkg == googletest || $pkg == benchmark ]] && continue
        src=$(source_dir "$pkg")
        if [[ -f $src/debian/copyright ]]; then
            cp "$src/debian/copyright" "$PREFIX/share/licences/$pkg.txt"
        else
            cp "$src/COPYING" "$PREFIX/share/licences/$pkg.txt"
        fi
    done
}

# --- main ------------------------------------------------------------------------------------

# The source packages, in the order the libraries are built.
PACKAGES=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz pixman cairo libsdl2 libsdl2-ttf
    libsdl2-image jbig2dec openjpeg2 mupdf googletest benchmark nlohmann-json3)
if [[ ${1:-} == --fetch ]]; then
    for pkg in "${PACKAGES[@]}"; do source_dir "$pkg" >/dev/null; done
    exit 0
fi

LIBRARIES=(zlib libpng libjpeg freetype harfbuzz pixman cairo sdl2 sdl2_ttf sdl2_image jbig2dec
    openjpeg mupdf googletest benchmark headers licences)
start=$SECONDS
say "prefix: $PREFIX"
for library in "${LIBRARIES[@]}"; do step "$library"; done
say "all libraries are in $PREFIX ($((SECONDS - start)) s)"
