#!/usr/bin/env bash
# Sets up the machine and builds the plug-ins (the main job).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVN_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)"
