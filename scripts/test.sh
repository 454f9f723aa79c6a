#!/bin/bash
# test.sh — install what the tests need, build, and run the whole suite inside a private
# headless desktop (Xvfb + openbox, session bus, keyring, notification server, tray, sound),
# which is torn down afterwards. Never touches the real user's data, keyring or settings.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/install-deps.sh" test
"$ROOT/scripts/build.sh" "$BUILD"

cd "$BUILD"
"$ROOT/scripts/headless/in-session.sh" ctest --output-on-failure -j"${TEST_JOBS:-2}" --timeout 300 "$@"
