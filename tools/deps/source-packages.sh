# What the builds of the libraries for other platforms share (tools/windows/build-deps.sh,
# tools/web/build-deps.sh): Debian's source packages fetched once into a cache, each library
# built once into a prefix, with a log and a stamp. A script that sources this file sets
#
#   DEPS_NAME  the name its messages carry ("windows-deps")
#   PREFIX     the prefix the libraries go into
#   SOURCES    the folder that keeps the unpacked source packages
#
# and defines build_<library> for every library it hands to step.

LOGS=$PREFIX/logs
STAMPS=$PREFIX/stamps
WORK=$PREFIX/work
mkdir -p "$LOGS" "$STAMPS" "$WORK" "$SOURCES" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
NICE=(nice -n 10)

say() { printf '[%s] %s\n' "$DEPS_NAME" "$*"; }
die() {
    printf '[%s] %s\n' "$DEPS_NAME" "$*" >&2
    exit 1
}

# --- source packages -----------------------------------------------------------------------

# apt-get source needs deb-src lines. They are made from the machine's own apt configuration,
# one source line for each of its deb lines (the same archives, suites and keys), into files
# that nothing else uses; a machine whose apt has no deb lines is told so, and nothing is
# guessed. It runs inside source_dir, whose standard output is the folder it names: everything
# it says goes to stderr.
SRC_LIST=/etc/apt/sources.list.d/kelvarium-src.sources
SRC_LINES=/etc/apt/sources.list.d/kelvarium-src.list

# The deb822 stanzas of apt's .sources files that carry the "deb" type, as "deb-src" stanzas.
deb_src_stanzas() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file && $file != "$SRC_LIST" ]] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             {
                 n = split($0, lines, "\n"); binary = 0; out = ""
                 for (i = 1; i <= n; i++) {
                     if (lines[i] ~ /^Types:/) {
                         if (lines[i] ~ /[ \t]deb([ \t]|$)/) binary = 1
                         lines[i] = "Types: deb-src"
                     }
                     if (lines[i] ~ /^Enabled:[ \t]*no/) binary = 0
                     out = out lines[i] "\n"
                 }
                 if (binary) printf "%s\n", out
             }' "$file"
    done
}

# The one-line "deb" entries of sources.list and the .list files, as "deb-src" lines.
deb_src_lines() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file && $file != "$SRC_LINES" ]] || continue
        sed -n -e 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file"
    done
}

ensure_deb_src() {
    [[ -f $SRC_LIST || -f $SRC_LINES ]] && return 0
    local sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    local stanzas lines
    stanzas=$(deb_src_stanzas)
    lines=$(deb_src_lines)
    if [[ -z $stanzas && -z $lines ]]; then
        die "apt has no deb entries in /etc/apt/sources.list or /etc/apt/sources.list.d/ to take" \
            "source entries from; configure the Debian archive for apt (as for apt-get install)" \
            "and run this again"
    fi
    say "adding source entries for apt's own archives and updating apt's lists" >&2
    if [[ -n $stanzas ]]; then
        printf '%s\n' "$stanzas" | "${sudo_cmd[@]}" tee "$SRC_LIST.new" >/dev/null
        "${sudo_cmd[@]}" mv "$SRC_LIST.new" "$SRC_LIST"
    fi
    if [[ -n $lines ]]; then
        printf '%s\n' "$lines" | "${sudo_cmd[@]}" tee "$SRC_LINES.new" >/dev/null
        "${sudo_cmd[@]}" mv "$SRC_LINES.new" "$SRC_LINES"
    fi
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
}

# Prints the folder of the unpacked (and Debian-patched) source package $1, fetching it the
# first time.
source_dir() {
    local pkg=$1 dir=$SOURCES/$1
    if [[ ! -f $dir/unpacked ]]; then
        ensure_deb_src
        say "fetching the source package $pkg" >&2
        rm -rf "$dir" && mkdir -p "$dir"
        # The newest version first; when the archive cannot serve it (a security update whose
        # sources are out of reach, say), the one before it.
        local version versions
        versions=$(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2 }' | sort -u -V -r)
        [[ -n $versions ]] || die "apt knows no source package $pkg"
        for version in $versions; do
            if (cd "$dir" && apt-get source -qq "$pkg=$version" >>"$dir/fetch.log" 2>&1); then
                dirname "$(compgen -G "$dir/*/debian/control" | head -n 1)" |
                    xargs dirname >"$dir/unpacked"
                break
            fi
            say "$pkg $version could not be fetched whole; trying the version before it" >&2
            find "$dir" -mindepth 1 -maxdepth 1 ! -name fetch.log -exec rm -rf {} +
        done
        if [[ ! -f $dir/unpacked ]]; then
            # Some archives serve a package's upstream tarball but not Debian's diff: the
            # tarball, checked against the checksum in the package's .dsc, is built as it is.
            version=$(head -n 1 <<<"$versions")
            (cd "$dir" && apt-get source --download-only -qq "$pkg=$version" >>"$dir/fetch.log" 2>&1) || true
            local dsc orig
            dsc=$(compgen -G "$dir/*.dsc" | head -n 1) || true
            orig=$(compgen -G "$dir/*.orig.tar.*" | grep -v '\.asc$' | head -n 1) || true
            [[ -n $dsc && -n $orig ]] || die "apt-get source $pkg failed: see $dir/fetch.log"
            grep -q "$(sha256sum "$orig" | cut -d' ' -f1) .* $(basename "$orig")$" "$dsc" ||
                die "$orig does not match the checksum in $dsc"
            mkdir -p "$dir/upstream"
            tar -xf "$orig" -C "$dir/upstream"
            find "$dir/upstream" -mindepth 1 -maxdepth 1 -type d | head -n 1 >"$dir/unpacked"
            say "$pkg: Debian's changes could not be fetched; using the upstream tarball of $version" >&2
        fi
    fi
    cat "$dir/unpacked"
}

# A fresh copy of the source package's tree for the builds that work inside it.
fresh_copy() {
    local pkg=$1 name=$2
    rm -rf "${WORK:?}/$name"
    cp -a "$(source_dir "$pkg")" "$WORK/$name"
    echo "$WORK/$name"
}

# The upstream version of the unpacked source package $1 (2.20.1 of 2.20.1+dfsg-2).
upstream_version() {
    sed -n '1s/^[^(]*(\([0-9][0-9.]*\).*/\1/p' "$1/debian/changelog"
}

# Writes $PREFIX/lib/pkgconfig/$1.pc for a static library whose build writes none:
# write_pc NAME VERSION REQUIRES REQUIRES_PRIVATE LIBS CFLAGS
write_pc() {
    cat >"$PREFIX/lib/pkgconfig/$1.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 (static)
Version: $2
Requires: $3
Requires.private: $4
Libs: -L\${libdir} $5
Cflags: -I\${includedir} $6
PC
}

# Runs build_$1 once, with its output in the log; the stamp marks it done.
step() {
    local name=$1
    if [[ -f $STAMPS/$name ]]; then
        say "$name: already built"
        return 0
    fi
    local start=$SECONDS
    say "$name: building (log: $LOGS/$name.log)"
    # Not in a condition, so that the first failing command stops the build.
    local status=0
    set +e
    (
        set -e
        cd "$WORK"
        "build_$name"
    ) >"$LOGS/$name.log" 2>&1
    status=$?
    set -e
    if [[ $status -ne 0 ]]; then
        tail -n 30 "$LOGS/$name.log" >&2
        die "$name: the build failed; the whole log is $LOGS/$name.log"
    fi
    touch "$STAMPS/$name"
    say "$name: done in $((SECONDS - start)) s"
}

