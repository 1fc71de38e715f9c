#!/usr/bin/env bash
# Sets up the machine, builds the plug-ins (the main job), installs them into ~/.vst3 and
# ~/.vst, and renders the built-in test programme through the VST3 build to render.wav.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVN_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)"

artefacts="build/plugin/QvnCorvantaKvo_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/QVN Corvanta KVO.vst3"
cp -r "$artefacts/VST3/QVN Corvanta KVO.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/libQVN Corvanta KVO.so" "$HOME/.vst/QVN Corvanta KVO.so"
echo "Installed into $HOME/.vst3 and $HOME/.vst"

build/tools/render/qvn_render --plugin "$HOME/.vst3/QVN Corvanta KVO.vst3" --out render.wav "$@"
