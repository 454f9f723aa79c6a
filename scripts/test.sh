#!/bin/bash
# test.sh — install what the tests need, build, and run the whole suite inside a private
# headless desktop (Xvfb + openbox, session bus, keyring, notification server, tray, sound),
# which is torn down afterwards. Never touches the real user's data, keyring or settings.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/install-deps.sh" test
"$ROOT/scripts/build.sh" "$BUILD"

SESSION=$(mktemp -d /tmp/pocketwisp-test.XXXXXX)
cleanup() { "$ROOT/scripts/headless/harness-down.sh" "$SESSION/desktop" || true; rm -rf "$SESSION"; }
trap cleanup EXIT
"$ROOT/scripts/headless/harness-up.sh" "$SESSION/desktop" > "$SESSION/harness.log" 2>&1 \
    || { cat "$SESSION/harness.log"; exit 1; }
# shellcheck disable=SC1091
source "$SESSION/desktop/env"

cd "$BUILD"
ctest --output-on-failure -j"${TEST_JOBS:-2}" --timeout 300 "$@"
