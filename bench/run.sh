#!/bin/bash
# run.sh [BUILD_DIR] — build the benchmarks and run them: the loadAll figures (with the device
# key in a Secret Service keyring inside a private headless session, never the user's own) and
# the backup export/import figures. Results go to standard output; docs/performance.md
# records them.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}

"$ROOT/scripts/install-deps.sh" test
"$ROOT/scripts/build.sh" "$BUILD"

SESSION=$(mktemp -d /tmp/pocketwisp-bench.XXXXXX)
cleanup() { "$ROOT/scripts/headless/harness-down.sh" "$SESSION/desktop" || true; rm -rf "$SESSION"; }
trap cleanup EXIT
"$ROOT/scripts/headless/harness-up.sh" "$SESSION/desktop" > "$SESSION/harness.log" 2>&1 \
    || { cat "$SESSION/harness.log"; exit 1; }
# shellcheck disable=SC1091
source "$SESSION/desktop/env"

echo "== loadAll =="
POCKETWISP_BENCH_KEYRING=1 "$BUILD/bench/store/pocketwisp_bench_load_all" "${@:2}"
echo
echo "== backup export and import =="
"$BUILD/bench/backup/pocketwisp_bench_backup"
