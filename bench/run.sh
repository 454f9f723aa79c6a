#!/bin/bash
# run.sh [BUILD_DIR] — build the benchmarks and run them: the loadAll figures (with the device
# key in a Secret Service keyring inside a private headless session, never the user's own),
# the backup export/import figures and the dictation figures (their live part through the
# session's sound server). Results go to standard output; docs/performance.md
# records them.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}

"$ROOT/scripts/install-deps.sh" test
"$ROOT/scripts/build.sh" "$BUILD"

run_benchmarks() {
    echo "== loadAll =="
    POCKETWISP_BENCH_KEYRING=1 "$BUILD/bench/store/pocketwisp_bench_load_all" "$@"
    echo
    echo "== backup export and import =="
    "$BUILD/bench/backup/pocketwisp_bench_backup"
    echo
    echo "== on-device dictation =="
    "$BUILD/bench/speech/dictation_bench"
    echo; echo "== application: start-up, memory, shortcut =="; "$BUILD/bench/app/run-app-bench.sh"
}
export -f run_benchmarks
export BUILD
"$ROOT/scripts/headless/in-session.sh" bash -c 'run_benchmarks "$@"' run_benchmarks "${@:2}"
