#!/usr/bin/env bash
# Set-up shared by the README's two commands: installs the Debian packages
# listed in scripts/packages.txt that are missing, configures the build tree
# (build/, Ninja) and builds the targets named as arguments (all of them when
# none is named). Incremental: a second run only rebuilds what changed. Prints
# one line per step and stops at the first failing step with its reason.
#
# OST_WERROR (ON or OFF), when set, is applied at every configure, so a tree
# configured earlier without it gets it too.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "setup: $*" >&2; exit 1; }

echo "setup: step 1/3: checking the Debian packages of scripts/packages.txt"
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' scripts/packages.txt)
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || fail "apt-get update failed"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || fail "apt-get install failed"
fi

build_dir=${OST_BUILD_DIR:-build}
first_build=0
[ -f "$build_dir/build.ninja" ] || first_build=1
options=()
if [ -n "${OST_WERROR:-}" ]; then
  options+=("-DOST_WERROR=$OST_WERROR")
elif [ "$first_build" = 1 ]; then
  options+=("-DOST_WERROR=OFF")
fi
if [ "$first_build" = 1 ] || [ ${#options[@]} -gt 0 ] || [ "${OST_RECONFIGURE:-0}" = 1 ]; then
  echo "setup: step 2/3: configuring $build_dir ${options[*]}"
  generator=()
  [ "$first_build" = 1 ] && generator=(-G Ninja)
  cmake -S . -B "$build_dir" "${generator[@]}" "${options[@]}" >/dev/null ||
    fail "cmake configure failed"
else
  echo "setup: step 2/3: $build_dir is configured"
fi

targets=("$@")
what=${targets[*]:-everything}
if [ "$first_build" = 1 ]; then
  echo "setup: step 3/3: building $what; a first build may take 10 to 25 minutes on 8 cores" \
    "(later runs rebuild only what changed); ninja prints one line per step"
else
  echo "setup: step 3/3: building $what"
fi
target_args=()
for t in "${targets[@]}"; do target_args+=(--target "$t"); done
cmake --build "$build_dir" "${target_args[@]}" || fail "build failed"
