#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows, the libraries that Kelvarium links, from Debian bookworm's
# source packages, with Debian's MinGW-w64 compilers. Everything is built as static libraries
# into one prefix outside the tree:
#
#   ${KELVARIUM_WINDOWS_CACHE:-~/.cache/kelvarium/mingw64}/<hash of this script, the toolchain
#   files and the patches beside it>
#
# so that a change of either builds a fresh prefix. A library already in the prefix is skipped;
# the source packages are kept in the cache's sources/ folder and fetched only once.
#
#   tools/windows/build-deps.sh                 builds what is missing, prints the prefix
#   tools/windows/build-deps.sh --print-prefix  prints the prefix and builds nothing
#
# Each library's build log is kept in <prefix>/logs/<library>.log. JOBS (default 2) sets the
# parallel jobs; the builds run under `nice`.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
MESON_CROSS=$HERE/meson-cross.ini
HASH=$(cat "${BASH_SOURCE[0]}" "$ROOT/tools/deps/source-packages.sh" "$TOOLCHAIN" "$MESON_CROSS" "$HERE"/*.patch | sha256sum | cut -c1-16)
CACHE=${KELVARIUM_WINDOWS_CACHE:-$HOME/.cache/kelvarium/mingw64}
PREFIX=${KELVARIUM_WINDOWS_PREFIX:-$CACHE/$HASH}
SOURCES=$CACHE/sources
JOBS=${JOBS:-2}
DEPS_NAME=windows-deps
HOST=x86_64-w64-mingw32

if [[ ${1:-} == --print-prefix ]]; then
    echo "$PREFIX"
    exit 0
fi

export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-gcc-ar-posix RANLIB=$HOST-gcc-ranlib-posix
export WINDRES=$HOST-windres RC=$HOST-windres STRIP=$HOST-strip
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig
export PKG_CONFIG_PATH=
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
    "${NICE[@]}" cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DKELVARIUM_WINDOWS_PREFIX="$PREFIX" \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@"
    "${NICE[@]}" cmake --build "$build" -j "$JOBS"
    cmake --install "$build"
}

meson_build() {
    local src=$1 build=$2
    shift 2
    rm -rf "$build"
    "${NICE[@]}" meson setup "$build" "$src" --cross-file "$MESON_CROSS" \
        --prefix "$PREFIX" --libdir lib --buildtype release \
        --default-library static --wrap-mode nodownload "$@"
    "${NICE[@]}" ninja -C "$build" -j "$JOBS"
    ninja -C "$build" install
}

# Configures $1 with the rest of the arguments and builds and installs the folder
# ${AUTOTOOLS_SUBDIR:-.} of it (the library alone, without a project's tests).
autotools_build() {
    local src=$1
    shift
    (cd "$src" && "${NICE[@]}" ./configure --host=$HOST --prefix="$PREFIX" \
        --disable-shared --enable-static "$@")
    "${NICE[@]}" make -C "$src/${AUTOTOOLS_SUBDIR:-.}" -j "$JOBS"
    make -C "$src/${AUTOTOOLS_SUBDIR:-.}" install
}

# --- the libraries, in build order -------------------------------------------------------------


build_zlib() {
    # zlib's own configure script, for the static library only.
    local src
    src=$(fresh_copy zlib zlib)
    (cd "$src" && CHOST=$HOST "${NICE[@]}" ./configure --static --prefix="$PREFIX")
    "${NICE[@]}" make -C "$src" -j "$JOBS" libz.a
    make -C "$src" install
}

build_libpng() {
    autotools_build "$(fresh_copy libpng1.6 libpng)"
}

build_libjpeg() {
    # Without the SIMD code, which would need the nasm assembler.
    cmake_build "$(source_dir libjpeg-turbo)" "$WORK/libjpeg" -DENABLE_SHARED=OFF \
        -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib"
}

build_freetype() {
    # As Debian configures it: zlib and libpng, no bzip2, brotli or HarfBuzz.
    cmake_build "$(source_dir freetype)" "$WORK/freetype" -DFT_REQUIRE_ZLIB=ON \
        -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
        -DFT_DISABLE_HARFBUZZ=ON
}

build_harfbuzz() {
    meson_build "$(source_dir harfbuzz)" "$WORK/harfbuzz" -Dfreetype=enabled -Dglib=disabled \
        -Dgobject=disabled -Dcairo=disabled -Dicu=disabled -Dgraphite=disabled \
        -Dchafa=disabled -Dtests=disabled -Ddocs=disabled -Dintrospection=disabled \
        -Dbenchmark=disabled
}

build_pixman() {
    meson_build "$(source_dir pixman)" "$WORK/pixman" -Dtests=disabled \
        -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled
}

build_cairo() {
    # The image and Win32 surfaces with PNG support; no fontconfig, X11 or scripting.
    # CAIRO_WIN32_STATIC_BUILD keeps cairo's DLL entry point (which would set up its locks)
    # out of the static library; users of the library define it too (see its .pc file).
    local src
    src=$(fresh_copy cairo cairo)
    # Debian's patches touch configure.ac and Makefile.am files (for its own build); the
    # tarball's generated configure and Makefile.in serve here, so make must not regenerate them.
    find "$src" -type f ! \( -name configure -o -name aclocal.m4 -o -name Makefile.in \
        -o -name config.h.in \) -exec touch -d 2000-01-01 {} +
    CPPFLAGS="$CPPFLAGS -DCAIRO_WIN32_STATIC_BUILD" AUTOTOOLS_SUBDIR=src autotools_build "$src" \
        --enable-win32 --enable-win32-font --enable-png --enable-ft=no --enable-fc=no \
        --enable-xlib=no --enable-xcb=no --enable-gobject=no --enable-script=no \
        --enable-ps=no --enable-pdf=no --enable-svg=no --enable-interpreter=no \
        --enable-trace=no --enable-symbol-lookup=no --disable-gtk-doc
    # The Win32 surface and fonts need GDI (and AlphaBlend), and cairo's own build hardens
    # it with _FORTIFY_SOURCE, whose checked functions are in GCC's libssp: the file names
    # none of them.
    sed -i -e 's/^Cflags: \(.*\)$/Cflags: \1 -DCAIRO_WIN32_STATIC_BUILD/' \
        -e 's/^Libs.private:.*$/Libs.private: -lgdi32 -lmsimg32 -lssp/' "$PREFIX/lib/pkgconfig/cairo.pc"
}

build_sdl2() {
    cmake_build "$(source_dir libsdl2)" "$WORK/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
        -DSDL_TEST=OFF -DSDL_TESTS=OFF
}

build_sdl2_ttf() {
    # With HarfBuzz for shaping, as Debian builds it.
    local src
    src=$(source_dir libsdl2-ttf)
    cmake_build "$src" "$WORK/sdl2_ttf" -DSDL2TTF_VENDORED=OFF \
        -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
    # Its CMake build writes a pkg-config file for the shared library only.
    write_pc SDL2_ttf "$(upstream_version "$src")" \
        sdl2 "freetype2 harfbuzz" -lSDL2_ttf "-I\${includedir}/SDL2"
}

build_sdl2_image() {
    # PNG and JPEG through libpng and libjpeg, as Debian builds it (not stb_image).
    cmake_build "$(source_dir libsdl2-image)" "$WORK/sdl2_image" -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_BACKEND_WIC=OFF \
        -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
        -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF
    write_pc SDL2_image "$(upstream_version "$(source_dir libsdl2-image)")" sdl2 "libpng libjpeg" -lSDL2_image "-I\${includedir}/SDL2"
}

build_jbig2dec() {
    # The library sources of jbig2dec's plain Makefile (Makefile.unix), compiled and archived
    # with the cross tools (that Makefile calls the build machine's ar).
    local src
    src=$(fresh_copy jbig2dec jbig2dec)
    local objs=()
    for c in jbig2_arith jbig2_arith_int jbig2_arith_iaid jbig2_huffman jbig2_hufftab \
        jbig2_segment jbig2_page jbig2_symbol_dict jbig2_text jbig2_halftone jbig2_generic \
        jbig2_refinement jbig2_mmr jbig2_image jbig2; do
        # jbig2.h defines inline away when it is no macro, which turns the C runtime's
        # inline functions into definitions in every object; as a macro it stays.
        "${NICE[@]}" "$CC" $CFLAGS -Dinline=inline -c "$src/$c.c" -o "$src/$c.o"
        objs+=("$src/$c.o")
    done
    rm -f "$src/libjbig2dec.a"
    "$AR" rcs "$src/libjbig2dec.a" "${objs[@]}"
    install -m 644 "$src/libjbig2dec.a" "$PREFIX/lib/"
    install -m 644 "$src/jbig2.h" "$PREFIX/include/"
}

build_openjpeg() {
    cmake_build "$(source_dir openjpeg2)" "$WORK/openjpeg" -DBUILD_STATIC_LIBS=ON \
        -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF
}

build_mupdf() {
    # Only the libraries, and of them only what reading PDF needs: no JavaScript, no colour
    # management, no other document types, and no built-in fonts beyond the PDF base 14
    # (the theory documents embed theirs). The helper libraries come from the prefix.
    local src
    src=$(fresh_copy mupdf mupdf)
    # Without the HTML reader MuPDF needs no HTML5 parser (Gumbo, whose source package this
    # archive does not serve); the patch leaves its one use out.
    patch -d "$src" -p1 <"$HERE/mupdf-without-gumbo.patch"
    local features="-DFZ_ENABLE_JS=0 -DFZ_ENABLE_ICC=0 -DFZ_ENABLE_XPS=0 -DFZ_ENABLE_SVG=0
        -DFZ_ENABLE_CBZ=0 -DFZ_ENABLE_IMG=0 -DFZ_ENABLE_HTML=0 -DFZ_ENABLE_EPUB=0
        -DFZ_ENABLE_OCR_OUTPUT=0 -DFZ_ENABLE_DOCX_OUTPUT=0 -DFZ_ENABLE_ODT_OUTPUT=0
        -DTOFU -DTOFU_CJK -DTOFU_SIL -DNOTO_SMALL -DTOFU_BASE14"
    local flags=(OS=mingw64-cross build=release HAVE_X11=no HAVE_GLUT=no HAVE_CURL=no
        HAVE_OBJCOPY=no HAVE_LIBCRYPTO=no USE_SYSTEM_LIBS=yes USE_SYSTEM_LCMS2=yes
        USE_SYSTEM_MUJS=yes USE_SYSTEM_GUMBO=yes USE_TESSERACT=no USE_EXTRACT=no
        CC="$CC" CXX="$CXX" LD="$CC" AR="$AR" WINDRES="$WINDRES" PKG_CONFIG=pkg-config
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
    cmake_build "$(source_dir googletest)" "$WORK/googletest" -DBUILD_GMOCK=ON \
        -Dgtest_disable_pthreads=OFF
}

build_headers() {
    # nlohmann JSON and CLI11 are header-only.
    local json cli
    json=$(source_dir nlohmann-json3)
    cli=$(source_dir cli11)
    mkdir -p "$PREFIX/include/nlohmann" "$PREFIX/include/CLI"
    cp -r "$json/single_include/nlohmann/." "$PREFIX/include/nlohmann/"
    cp -r "$cli/include/CLI/." "$PREFIX/include/CLI/"
    cmake_build "$json" "$WORK/nlohmann-json" -DJSON_BuildTests=OFF -DJSON_Install=ON \
        -DJSON_MultipleHeaders=OFF
}
build_licences() {
    # The copyright files of everything linked into the programs (GoogleTest is linked into the
    # tests only), shipped with them in licences\.
    mkdir -p "$PREFIX/share/licences"
    local pkg src
    for pkg in "${PACKAGES[@]}"; do
        [[ $pkg == googletest ]] && continue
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
    libsdl2-image jbig2dec openjpeg2 mupdf googletest nlohmann-json3 cli11)
if [[ ${1:-} == --fetch ]]; then
    for pkg in "${PACKAGES[@]}"; do source_dir "$pkg" >/dev/null; done
    exit 0
fi

LIBRARIES=(zlib libpng libjpeg freetype harfbuzz pixman cairo sdl2 sdl2_ttf sdl2_image jbig2dec
    openjpeg mupdf googletest headers licences)
start=$SECONDS
say "prefix: $PREFIX"
for library in "${LIBRARIES[@]}"; do step "$library"; done
say "all libraries are in $PREFIX ($((SECONDS - start)) s)"
