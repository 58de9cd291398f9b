# Sourced by the web build scripts: emscripten's cache lives in a writable folder of ours.
# Debian's emscripten ships its C and C++ runtimes prebuilt in a read-only cache; the folder
# starts as links to them, and what emscripten builds later (nothing, for these builds) is
# written beside them.
KELVARIUM_EM_CACHE=${KELVARIUM_EM_CACHE:-$HOME/.cache/kelvarium/emscripten}
if [[ ! -f $KELVARIUM_EM_CACHE/ready ]]; then
    rm -rf "$KELVARIUM_EM_CACHE"
    mkdir -p "$KELVARIUM_EM_CACHE"
    cp -rs /usr/share/emscripten/cache/sysroot "$KELVARIUM_EM_CACHE/sysroot"
    cp /usr/share/emscripten/cache/sysroot_install.stamp "$KELVARIUM_EM_CACHE/"
    mkdir -p "$KELVARIUM_EM_CACHE/build"
    touch "$KELVARIUM_EM_CACHE/ready"
fi
export EM_CACHE=$KELVARIUM_EM_CACHE
# Debian's configuration freezes the cache it ships; ours may grow.
export EM_FROZEN_CACHE=
# Emscripten's JavaScript tools load Debian's node modules (acorn), which a Node.js from
# outside Debian does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# What emscripten builds runs under Node.js (configure scripts run their test programs). Node's
# own fetch cannot read the file: URL that emscripten's loader asks it for the .wasm; without
# it the loader reads the file from the disk.
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
