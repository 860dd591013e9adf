#!/usr/bin/env bash
# The README's second command: set-up, then every test suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "${OST_BUILD_DIR:-build}" --output-on-failure -j "$jobs" "$@"
