#!/usr/bin/env bash
# Set-up shared by the README's two commands: installs the Debian packages
# listed in scripts/packages.txt that are missing, configures the build tree
# (build/, Ninja) and builds. Incremental: a second run only rebuilds what
# changed. Stops at the first failing step with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "setup: $*" >&2; exit 1; }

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
werror=${OST_WERROR:-OFF}
if [ ! -f "$build_dir/build.ninja" ] || [ "${OST_RECONFIGURE:-0}" = 1 ]; then
  cmake -S . -B "$build_dir" -G Ninja -DOST_WERROR="$werror" || fail "cmake configure failed"
fi
cmake --build "$build_dir" || fail "build failed"
