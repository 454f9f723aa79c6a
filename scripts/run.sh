#!/bin/bash
# run.sh — install what Pocketwisp needs, build it, install it into a prefix of its own and
# start the installed program. On a machine without a display it first starts a private
# virtual desktop and prints how to look at it.
#   BUILD_DIR         build folder (default: build)
#   POCKETWISP_PREFIX where to install (default: the build folder's "prefix"; no root needed)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
PREFIX=${POCKETWISP_PREFIX:-$BUILD/prefix}

"$ROOT/scripts/install-deps.sh" run
"$ROOT/scripts/build.sh" "$BUILD"
# Installed, the program has its desktop entry beside it: reminders and notifications work
# only then (a binary in the build tree is a bare executable to the desktop).
cmake --install "$BUILD" --prefix "$PREFIX" --strip > "$BUILD.install.log" 2>&1 \
    || { cat "$BUILD.install.log"; exit 1; }
export XDG_DATA_DIRS="$PREFIX/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"

if [ -z "${DISPLAY:-}" ]; then
    SESSION=$(mktemp -d /tmp/pocketwisp-desktop.XXXXXX)
    trap '"$ROOT/scripts/headless/desktop-down.sh" "$SESSION"; rm -rf "$SESSION"' EXIT
    "$ROOT/scripts/headless/desktop-up.sh" "$SESSION"
    # shellcheck disable=SC1091
    source "$SESSION/env"
fi
exec_status=0
"$PREFIX/bin/pocketwisp" || exec_status=$?
exit $exec_status
