#!/usr/bin/env bash
# Checks that every C++ source of the repository is formatted as the
# repository's .clang-format says. Prints the files that differ and fails;
# `clang-format -i FILE` formats one.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format-check: clang-format is not installed" >&2; exit 1; }
status=0
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "format-check: $file is not formatted (clang-format -i $file)" >&2
    status=1
  fi
done < <(git ls-files -z '*.cpp' '*.h')
[ "$status" -eq 0 ] && echo "format-check: every C++ source is formatted"
exit "$status"
