#!/bin/bash
# desktop-down.sh DIR — stop what desktop-up.sh DIR started.
exec "$(dirname "$0")/harness-down.sh" "$1"
