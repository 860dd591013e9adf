#!/usr/bin/env bash
# Builds the two libraries and the exit probe with AddressSanitizer in a build
# directory of their own (only what the probe needs: the libraries with the
# layers they link, the engine and the mail library), then runs the probe:
# a process that loads the libraries and returns from main without unloading
# them. Without LibExit it must end as an unload without LibExit ends (the
# grid pack's "Need call dxFinalize before free library!" and exit status
# 217), after LibExit with status 0 and nothing written; AddressSanitizer
# finding any memory error makes it fail. Not part of the CI run: the
# instrumented build of the libraries takes about 20 minutes on 4 cores.
# Usage: scripts/asan-exit.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${OST_ASAN_BUILD_DIR:-build-asan}"
jobs="${OST_ASAN_JOBS:-4}"
flags="-fsanitize=address -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address \
  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address -DOST_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target Ostrivel Ostrivel_2 libraries_exit_probe
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:exitcode=99}"
probe="$build/bin/libraries_exit_probe"
ostrivel="$build/lib/Ostrivel.so"
ostrivel_2="$build/lib/Ostrivel_2.so"
status=0
check() {
  local want_status="$1" want_err="$2"
  shift 2
  local err got
  err=$("$probe" "$@" 2>&1 >/dev/null) && got=0 || got=$?
  if [ "$got" = "$want_status" ] && [ "$err" = "$want_err" ]; then
    echo "asan-exit: ok ($*): status $got"
  else
    echo "asan-exit: FAILED ($*): status $got, wanted $want_status; it wrote:" >&2
    printf '%s\n' "$err" >&2
    status=1
  fi
}
refused="Need call dxFinalize before free library!"
check 217 "$refused" "$ostrivel"
check 217 "$refused" "$ostrivel_2"
check 217 "$refused" "$ostrivel" "$ostrivel_2"
check 0 "" --libexit "$ostrivel"
check 0 "" --libexit "$ostrivel" "$ostrivel_2"
exit "$status"
