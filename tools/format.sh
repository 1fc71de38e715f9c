#!/usr/bin/env bash
# Formats every C++ source of ours with clang-format 14 and the repository's .clang-format.
# With --check it changes nothing and fails when a file is not formatted (the CI gate).
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp')

if [[ "${1:-}" == "--check" ]]; then
    "$format" --dry-run --Werror "${sources[@]}"
    echo "Format check: ${#sources[@]} files formatted"
else
    "$format" -i "${sources[@]}"
fi
