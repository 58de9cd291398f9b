#!/usr/bin/env bash
# Installs the package on a fresh, minimal Debian 12 as a new user would, and
# removes it again: debootstrap into a folder, `apt install ./kelvarium_*.deb`
# in a chroot, start the program as a new user with the command of its menu
# entry under a private X server until the menu shows (saved as a picture),
# then `apt remove` and list what the package left behind.
#
# Usage, as root, after `make package`:
#     tools/check_fresh_install.sh [DISPLAY_NUMBER] [WORK_DIR]
# Needs debootstrap, xvfb and python3-pil, and the network for Debian's mirror.
# The minimal system is kept in WORK_DIR (default /tmp/kelvarium-fresh) and
# reused by a later run.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
display=:${1:-99}
work=${2:-/tmp/kelvarium-fresh}
root=$work/root
deb=$(ls "$repo"/build/package/kelvarium_*.deb | tail -n 1)
[[ $(id -u) -eq 0 ]] || { echo "run as root (debootstrap and chroot)" >&2; exit 1; }

mounted=()
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[$i]}" || true; done
}
trap cleanup EXIT
bind() {
    mkdir -p "$root$1"
    mount --bind "$1" "$root$1"
    mounted+=("$root$1")
}

if [[ ! -x "$root/usr/bin/apt" ]]; then
    mkdir -p "$work"
    debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
# The updates a freshly installed Debian 12 receives.
cat >"$root/etc/apt/sources.list" <<'EOF'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
bind /dev
bind /tmp/.X11-unix
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

in_root apt-get -qq update
in_root useradd --create-home student 2>/dev/null || true
snapshot() {
    in_root find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /var/cache \
        -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log -o -path /home \) -prune \
        -o -print | sort
}
snapshot >"$work/before.txt"

cp "$deb" "$root/tmp/"
echo "== apt install ./$(basename "$deb")"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" \
    >"$work/install.log" 2>&1 || { tail -20 "$work/install.log"; exit 1; }
grep -E '^(The following NEW|Setting up kelvarium)' -A0 "$work/install.log"
in_root dpkg-query -W -f '${Package} ${Version} ${db:Status-Abbrev}\n' kelvarium

exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.kelvarium.Kelvarium.desktop")
echo "== starting Exec=$exec_line as the new user 'student' on $display"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
sleep 1
chroot "$root" su - student -c "DISPLAY=$display $exec_line" >"$work/program.log" 2>&1 &
/usr/bin/python3 - "$display" "$work/menu.png" <<'PY'
import sys, time
from PIL import ImageGrab
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    if len(ImageGrab.grab(xdisplay=sys.argv[1]).getcolors(1 << 24)) > 1:
        time.sleep(2)
        ImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])
        print("the window shows; picture in", sys.argv[2])
        sys.exit(0)
    time.sleep(0.5)
sys.exit("nothing was drawn within 120 s")
PY
in_root pkill -TERM -u student -x kelvarium || true
sleep 2
echo "program output: $(cat "$work/program.log")"
echo "user's folder: $(in_root find /home/student/.config -type f | tr '\n' ' ')"

echo "== apt remove kelvarium"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q kelvarium >"$work/remove.log" 2>&1
in_root dpkg-query -W -f '${Package} ${db:Status-Abbrev}\n' kelvarium || true
snapshot >"$work/after.txt"
new_paths() { comm -13 "$work/before.txt" "$1"; }
echo "== paths of the package left after removal:"
new_paths "$work/after.txt" | grep -i kelvarium || echo "(none)"
echo "== other new paths: $(new_paths "$work/after.txt" | grep -vic kelvarium) (the libraries and fonts apt brought in)"
in_root env DEBIAN_FRONTEND=noninteractive apt-get autoremove -y -q >"$work/autoremove.log" 2>&1
snapshot >"$work/autoremoved.txt"
echo "== new paths left after apt autoremove as well:"
new_paths "$work/autoremoved.txt" || true
echo "== the user's folder, kept:"
in_root find /home/student/.config/Kelvarium -type f
