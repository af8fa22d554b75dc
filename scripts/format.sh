#!/usr/bin/env bash
# Formats every C++ source the repository tracks with the project's style
# (.clang-format), or with --check lists the files that differ and fails.
#   bash scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
if [[ "${1:-}" == "--check" ]]; then
    differ=0
    for f in "${files[@]}"; do
        if ! clang-format "$f" | cmp -s - "$f"; then
            echo "$f"
            differ=1
        fi
    done
    exit "$differ"
fi
clang-format -i "${files[@]}"
