#!/bin/bash
# screenshots.sh [BUILD_DIR] — pictures of every window and panel of the installed program in
# the light and the dark appearance, into docs/screenshots/ (NAME-light.png, NAME-dark.png).
# Runs inside a private headless desktop with a compositor (for the translucent creature), with
# a store of demo threads in temporary folders: the user's own data is never touched.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${SCREENSHOTS_DIR:-$ROOT/docs/screenshots}

"$ROOT/scripts/install-deps.sh" test
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" > "$BUILD.configure.log" 2>&1 \
        || { cat "$BUILD.configure.log"; exit 1; }
fi
cmake --build "$BUILD" --target pocketwisp pocketwisp_seed_threads pw_test_window -- -j"$(nproc)"

WORK=$(mktemp -d /tmp/pocketwisp-screenshots.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# Installed, so the program runs as it does for its users (notifications wired, no developer notice).
cmake --install "$BUILD" --prefix "$WORK/prefix" > "$WORK/install.log"

shoot() {
    xsetroot -solid '#5d6b7e'
    xcompmgr > /dev/null 2>&1 &
    local compositor=$!
    local status=0
    /usr/bin/python3 "$ROOT/scripts/screenshots.py" --program "$WORK/prefix/bin/pocketwisp" \
        --seed "$BUILD/bench/app/pocketwisp_seed_threads" \
        --front-app "$BUILD/tests/context/pw_test_window" --out "$OUT" "$@" || status=$?
    kill "$compositor" 2>/dev/null || true
    return $status
}
export -f shoot
export ROOT BUILD OUT WORK
"$ROOT/scripts/headless/in-session.sh" bash -c 'shoot "$@"' shoot "${@:2}"
