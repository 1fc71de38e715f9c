#!/usr/bin/env bash
# Builds one fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs it for the given minutes on one core.
#   bash tools/fuzz.sh TARGET MINUTES      TARGET: state, settings, code or package
# New inputs collect in build-fuzz/corpus/TARGET; a failing input is written to
# build-fuzz/artifacts/TARGET/. Check a failing input in under tests/fuzz/failures/TARGET/ once
# it is mended: the normal test run replays that folder and tests/fuzz/corpus/TARGET/.
# The seed corpus and the dictionaries are written by the product itself:
#   build/tests/fuzz/qvn_fuzz_seeds tests/fuzz
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-}
minutes=${2:-}

case "$target" in
    state | settings | code | package) ;;
    *)
        echo "usage: bash tools/fuzz.sh state|settings|code|package MINUTES" >&2
        exit 1
        ;;
esac

if ! [[ "$minutes" =~ ^[0-9]+$ ]] || ((minutes < 1)); then
    echo "MINUTES must be a whole number of minutes, 1 or more" >&2
    exit 1
fi

bash tools/setup.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQVN_FUZZ=ON -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target "qvn_fuzz_$target" -j "${QVN_FUZZ_BUILD_JOBS:-4}"

work=build-fuzz/corpus/$target
artifacts=build-fuzz/artifacts/$target
mkdir -p "$work" "$artifacts"

# The targets write settings files for every input: keep them in memory where possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

exec "build-fuzz/tests/fuzz/qvn_fuzz_$target" "$work" "tests/fuzz/corpus/$target" "tests/fuzz/failures/$target" \
    -dict="tests/fuzz/$([ "$target" = package ] && echo zip || echo xml).dict" \
    -max_total_time=$((minutes * 60)) \
    -max_len=16384 \
    -timeout=10 \
    -rss_limit_mb=4096 \
    -artifact_prefix="$artifacts/" \
    -print_final_stats=1
