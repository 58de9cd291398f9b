#!/usr/bin/env bash
# Cross-builds the Windows programs into BUILD_DIR (default build-win) and packs them:
#   BUILD_DIR/Kelvarium-<version>-portable.zip   the folder to unpack and run anywhere
#   BUILD_DIR/Kelvarium-<version>-setup.exe      the installer
# The libraries come from tools/windows/build-deps.sh (`make windows-deps`).
#
#   tools/windows/build.sh [BUILD_DIR] [TARGET...]   TARGET defaults to the programs
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${1:-build-win}
shift || true
TARGETS=("$@")
[[ ${#TARGETS[@]} -gt 0 ]] || TARGETS=(kelvarium_programs)
JOBS=${JOBS:-2}
PREFIX=$("$ROOT/tools/windows/build-deps.sh" --print-prefix)
[[ -f $PREFIX/stamps/licences ]] || {
    echo "The Windows libraries are not built yet: run make windows-deps" >&2
    exit 1
}
WERROR=OFF
[[ ${CI:-} == true ]] && WERROR=ON

say() { printf '[windows] %s\n' "$*"; }

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
    say "configuring $BUILD"
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DKELVARIUM_WINDOWS_PREFIX="$PREFIX" -DKELVARIUM_WERROR=$WERROR >/dev/null
fi
say "building ${TARGETS[*]}"
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

[[ ${TARGETS[*]} == kelvarium_programs ]] || exit 0

# The version of the Debian package, from the project's own line.
VERSION=$(sed -n 's/^project(kelvarium VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
[[ -n $VERSION ]] || { echo "no version on CMakeLists.txt's project line" >&2; exit 1; }
NAME=Kelvarium-$VERSION
STAGE=$BUILD/stage/$NAME
say "installing into $STAGE"
rm -rf "$BUILD/stage"
cmake --install "$BUILD" --prefix "$STAGE" --strip >/dev/null

say "packing $BUILD/$NAME-portable.zip"
rm -f "$BUILD/$NAME-portable.zip"
(cd "$BUILD/stage" && cmake -E tar cf "../$NAME-portable.zip" --format=zip "$NAME")

# The uninstaller removes exactly what the installer put there: files first, then the folders
# from the deepest up (a folder that holds anything else stays).
FILES=$BUILD/uninstall-files.nsh
{
    (cd "$STAGE" && find . -type f | sort) | sed -e 's|^\./||' -e 's|/|\\|g' |
        while IFS= read -r f; do printf 'Delete "$INSTDIR\\%s"\n' "$f"; done
    (cd "$STAGE" && find . -mindepth 1 -type d | sort -r) | sed -e 's|^\./||' -e 's|/|\\|g' |
        while IFS= read -r d; do printf 'RMDir "$INSTDIR\\%s"\n' "$d"; done
} >"$FILES"

say "writing $BUILD/$NAME-setup.exe"
makensis -V2 -DVERSION="$VERSION" -DSTAGE="$(cd "$STAGE" && pwd)" -DFILES="$(cd "$BUILD" && pwd)/uninstall-files.nsh" \
    -DOUTFILE="$(cd "$BUILD" && pwd)/$NAME-setup.exe" "$ROOT/packaging/windows/kelvarium.nsi"
ls -l "$BUILD/$NAME-portable.zip" "$BUILD/$NAME-setup.exe"
