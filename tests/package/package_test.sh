#!/usr/bin/env bash
# The Debian package as a user receives it: built from the build tree, its file
# list and control fields read back with dpkg-deb, its desktop entry and
# metadata validated, and the program unpacked into an empty root and started
# headless there, to its first frame and a clean quit, with a fresh home.
#
# Usage: package_test.sh BUILD_DIR SOURCE_DIR PROGRAM...
set -uo pipefail

build_dir=$1
source_dir=$2
shift 2
programs=("$@")

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarium-package.XXXXXX")
program_pid=
cleanup() {
    [[ -n "$program_pid" ]] && kill -KILL "$program_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# --- build ------------------------------------------------------------------

# Compressed with gzip rather than the package's xz: the same files and fields
# in a few seconds instead of most of a minute of compressing the program.
if ! (cd "$build_dir" && cpack -G DEB -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
    >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
debs=("$work"/out/kelvarium_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f "${debs[0]}" ]]; then
    echo "FAIL: expected one kelvarium_*.deb, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ "$(basename "$deb")" == kelvarium_*_"$arch".deb ]] || fail "file name $(basename "$deb")"

# --- file list ----------------------------------------------------------------

dpkg-deb -c "$deb" | awk '{print $1, $2, $NF}' | sed 's#\./#/#' >"$work/list"
listed() { awk '{print $3}' "$work/list"; }

expected=(
    /usr/share/kelvarium/config.json
    /usr/share/kelvarium/lang/eng.json
    /usr/share/kelvarium/lang/rus.json
    /usr/share/kelvarium/_internal/images/vorn_logo.jpg
    /usr/share/kelvarium/_internal/images/ferun_logo.jpg
    /usr/share/kelvarium/_internal/images/Maro_Brellin.jpg
    /usr/share/kelvarium/_internal/images/Ilva_Sorvena.png
    /usr/share/kelvarium/_internal/theory/theory_en.pdf
    /usr/share/kelvarium/_internal/theory/theory_ru.pdf
    /usr/share/applications/org.kelvarium.Kelvarium.desktop
    /usr/share/metainfo/org.kelvarium.Kelvarium.metainfo.xml
    /usr/share/icons/hicolor/48x48/apps/kelvarium.png
    /usr/share/icons/hicolor/128x128/apps/kelvarium.png
    /usr/share/icons/hicolor/256x256/apps/kelvarium.png
    /usr/share/icons/hicolor/scalable/apps/kelvarium.svg
    /usr/share/doc/kelvarium/copyright
    /usr/share/doc/kelvarium/changelog.gz
)
for p in "${programs[@]}"; do
    expected+=("/usr/bin/$p")
done
for page in "$source_dir"/docs/man/*.1; do
    expected+=("/usr/share/man/man1/$(basename "$page").gz")
done
for path in "${expected[@]}"; do
    listed | grep -qxF "$path" || fail "the package lacks $path"
done
# Everything lies under /usr; nothing of the build tree or the tests travels.
listed | grep -v -e '^/$' -e '^/usr/' | while read -r stray; do fail "stray path $stray"; done
listed | grep -E 'CMake|kelvarium_tests|\.o$|\.a$' | while read -r stray; do fail "build file $stray"; done
# Policy modes and ownership: programs 0755, other files 0644, all root's.
while read -r mode owner path; do
    [[ "$owner" == root/root ]] || fail "$path is owned by $owner"
    case "$mode" in
    d*) [[ "$mode" == drwxr-xr-x ]] || fail "directory $path has mode $mode" ;;
    -*)
        want=-rw-r--r--
        [[ "$path" == /usr/bin/* ]] && want=-rwxr-xr-x
        [[ "$mode" == "$want" ]] || fail "$path has mode $mode, not $want"
        ;;
    esac
done <"$work/list"

# --- control fields -------------------------------------------------------------

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == kelvarium ]] || fail "Package is '$(field Package)'"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n "$(field Version)" ]] || fail "no Version"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ "$(field Section)" == education ]] || fail "Section is '$(field Section)'"
[[ -n "$(field Installed-Size)" ]] || fail "no Installed-Size"
depends=$(field Depends)
# One package name a line, without versions or alternatives' bars.
tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/^ *//' -e 's/ *$//' | grep . >"$work/depends"
# Libraries found by dpkg-shlibdeps, the fonts the program looks up by name, and
# PLplot's Cairo devices, which the lab loads as a plugin.
for dep in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libcairo2 libfontconfig1 \
    libc6 libstdc++6 fonts-roboto-unhinted fonts-dejavu-core fonts-liberation2 \
    plplot-driver-cairo; do
    grep -qxF "$dep" "$work/depends" || fail "Depends lacks $dep: $depends"
done
if grep -q -- '-dev$' "$work/depends"; then
    fail "Depends names a development package: $depends"
fi

# Debian's own checks: warnings are allowed (listed in the log), errors are not.
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian: $(grep '^E:' "$work/lintian.log")"
else
    fail "lintian is not installed (make deps installs it)"
fi

# --- unpack and validate ------------------------------------------------------------

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
desktop=$root/usr/share/applications/org.kelvarium.Kelvarium.desktop
desktop-file-validate --no-hints "$desktop" >"$work/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/desktop.log")"
for key in 'Name' 'Name\[ru\]' 'Comment' 'Comment\[ru\]'; do
    grep -qE "^$key=." "$desktop" || fail "the desktop entry has no $key"
done
grep -qx 'Categories=Education;Science;Physics;' "$desktop" || fail "desktop categories"
exec_cmd=$(sed -n 's/^Exec=//p' "$desktop")
[[ -x "$root/usr/bin/${exec_cmd%% *}" ]] || fail "Exec=$exec_cmd is not a packaged program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "Icon=$icon not packaged"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kelvarium.Kelvarium.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream.log")"
# The packaged program must not point back at the tree it was built in.
for p in "${programs[@]}"; do
    if grep -qF -e "$source_dir" -e "$build_dir" "$root/usr/bin/$p"; then
        fail "/usr/bin/$p names the build or source tree"
    fi
done

# --- start the unpacked program -------------------------------------------------------

# A marker in the shipped configuration shows that the program took its data from
# the unpacked root: the user's first copy must carry it.
shipped=$root/usr/share/kelvarium/config.json
printf '\n' >>"$shipped"
(cd "$root" && find . -type f -exec md5sum {} + | sort) >"$work/root.before"

home=$work/home
frames=$work/frames
mkdir -p "$home" "$frames"
(
    cd "$frames" || exit 127
    exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 \
        "$root/usr/bin/kelvarium" >"$work/stdout" 2>"$work/stderr"
) &
program_pid=$!

# The dummy video driver writes every presented frame to a numbered file. A
# resting menu presents no second frame, so the first is taken as complete once
# its size has stopped changing for half a second.
second=
last_size=-1
for _ in $(seq 1 600); do
    shown=$(find "$frames" -name 'SDL_window*.bmp' -print -quit)
    if [[ -n "$shown" ]]; then
        size=$(stat -c %s "$shown")
        if [[ $size -gt 0 && $size -eq $last_size ]]; then
            second=$shown
            break
        fi
        last_size=$size
        sleep 0.4
    fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$program_pid" 2>/dev/null
wait "$program_pid"
status=$?
program_pid=
[[ -n "$second" ]] || fail "the program presented no frame within 60 s (status $status): $(cat "$work/stderr")"
[[ $status -eq 0 ]] || fail "the program ended with status $status"
[[ ! -s "$work/stdout" && ! -s "$work/stderr" ]] ||
    fail "the program printed: $(cat "$work/stdout" "$work/stderr")"

first=$(find "$frames" -name 'SDL_window*.bmp' -print | sort | head -n 1)
if [[ -n "$first" ]]; then
    # A drawn menu, not a blank window: many distinct byte values in the pixels.
    colours=$(tail -c +1025 "$first" | head -c 400000 | od -An -v -tu1 | tr -s ' ' '\n' | sort -u | wc -l)
    [[ $colours -gt 64 ]] || fail "the first frame looks blank ($colours distinct byte values)"
fi

# --- the unpacked lab tool ---------------------------------------------------------------

# A short run of the unpacked kelvarium-lab draws its four figures with the
# system's PLplot devices, from its own data under the root.
if [[ " ${programs[*]} " == *" kelvarium-lab "* ]]; then
    lab_out=$work/lab-run
    if ! (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" "$root/usr/bin/kelvarium-lab" run \
        --particles 40 --time 1 --warmup 0.2 --quiet -o "$lab_out" >"$work/lab.log" 2>&1); then
        fail "the unpacked kelvarium-lab run failed: $(cat "$work/lab.log")"
    fi
    for figure in profiles flux; do
        grep -q '</svg>' "$lab_out/$figure.svg" 2>/dev/null || fail "the lab drew no $figure.svg"
        [[ "$(head -c 4 "$lab_out/$figure.png" 2>/dev/null | tail -c 3)" == PNG ]] ||
            fail "the lab drew no $figure.png"
    done
fi

cmp -s "$shipped" "$home/.config/Kelvarium/config.json" ||
    fail "the user's configuration is not a copy of the unpacked one"
# The program wrote only into its folder of the user's configuration.
written=$(cd "$home" && find . -mindepth 1 ! -path './.config' ! -path './.config/Kelvarium' \
    ! -path './.config/Kelvarium/*')
[[ -z "$written" ]] || fail "the program wrote outside its configuration folder: $written"
(cd "$root" && find . -type f -exec md5sum {} + | sort) >"$work/root.after"
cmp -s "$work/root.before" "$work/root.after" || fail "the program changed its installed files"

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") passed"
