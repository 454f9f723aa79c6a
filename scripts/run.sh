#!/bin/bash
# run.sh — install what Pocketwisp needs, build it, and start it. On a machine without a
# display it first starts a private virtual desktop and prints how to look at it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/install-deps.sh" run
"$ROOT/scripts/build.sh" "$BUILD"

if [ -z "${DISPLAY:-}" ]; then
    SESSION=$(mktemp -d /tmp/pocketwisp-desktop.XXXXXX)
    trap '"$ROOT/scripts/headless/desktop-down.sh" "$SESSION"; rm -rf "$SESSION"' EXIT
    "$ROOT/scripts/headless/desktop-up.sh" "$SESSION"
    # shellcheck disable=SC1091
    source "$SESSION/env"
fi
exec_status=0
"$BUILD/src/app/pocketwisp" || exec_status=$?
exit $exec_status
