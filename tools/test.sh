#!/usr/bin/env bash
# Sets up the machine and runs every gate: the format check; the whole build, warnings as
# errors, and every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)

bash tools/format.sh --check

# Tests on explicitly: tools/run.sh turns them off in the same build folder.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVN_BUILD_TESTS=ON -DQVN_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" --timeout 600
