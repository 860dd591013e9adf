#!/usr/bin/env bash
# Builds the engine's libFuzzer targets (the SQL parser; PL/SQL blocks and
# statements run on a connection) with clang and AddressSanitizer in a build
# directory of their own, then runs each for SECONDS (default 30). Fails when
# a target finds a crash; the input that crashed is kept under
# <build>/crashes/ and belongs, once fixed, in the engine's tests.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
build="${OST_FUZZ_BUILD_DIR:-build-fuzz}"
flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer"
# clang 16 (scripts/packages.txt): older ones lack C++20 parts the engine uses.
cc="${OST_FUZZ_CC:-clang-16}"
cxx="${OST_FUZZ_CXX:-clang++-16}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DOST_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_sql_parser fuzz_block
seeds=platform/engine/src/plsql/fuzz/seeds
mkdir -p "$build/crashes"
status=0
for target in sql_parser block; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seed="$seeds/block"
  [ "$target" = sql_parser ] && seed="$seeds/sql"
  echo "fuzz_$target: $seconds s" >&2
  if ! "$build/bin/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
      "$corpus" "$seed"; then
    echo "fuzz_$target found a crash: $build/crashes/" >&2
    status=1
  fi
done
exit "$status"
