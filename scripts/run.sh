#!/usr/bin/env bash
# The README's first command: set-up, building only what the main job runs
# (the host, library Ostrivel and the SQL shell the README names), then the
# main job on the embedded default database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh ostrivel-host Ostrivel ostrivel-sql
bin=${OST_BUILD_DIR:-build}/bin
if [ -x "$bin/ostrivel-host" ]; then
  exec "$bin/ostrivel-host" demo "$@"
fi
echo "run: the build did not produce $bin/ostrivel-host; see the build output above." >&2
exit 1
