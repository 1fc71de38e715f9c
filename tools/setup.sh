#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache lld
    juce-modules-source libfftw3-dev fst-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-gnutls-dev
    libpng-dev libjpeg-dev zlib1g-dev libexpat1-dev
    libx11-dev libxcb1-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    libgl1-mesa-dev libgl1-mesa-dri mesa-utils xvfb xauth openbox libxtst-dev
    fonts-open-sans fonts-font-awesome locales
    clang libclang-rt-14-dev clang-format
    chromium
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
