#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for the given minutes on one core, from the checked-in inputs.
#   bash tools/fuzz.sh TARGET MINUTES [SEED]      TARGET: state, settings, code, package, or all
# SEED (or QVN_FUZZ_SEED) fixes libFuzzer's random seed, so that a run on the same commit
# explores the same inputs as far as its time allows: the test run passes one. Without it each
# run draws its own seed, which suits long runs by people; the log names it ("Seed:").
# "all" runs the four side by side, each on a core of its own with its output in
# build-fuzz/logs/TARGET.log; the test run calls it so with 1 minute. New inputs collect in
# build-fuzz/corpus/TARGET; a failing input is written to build-fuzz/artifacts/TARGET/ and
# stops the run. Check a failing input in under tests/fuzz/failures/TARGET/ once it is mended:
# the normal test run replays that folder and tests/fuzz/corpus/TARGET/.
# The seed corpus and the dictionaries are written by the product itself:
#   build/tests/fuzz/qvn_fuzz_seeds tests/fuzz
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-}
minutes=${2:-}
seed=${3:-${QVN_FUZZ_SEED:-}}

case "$target" in
    state | settings | code | package) targets=("$target") ;;
    all) targets=(state settings code package) ;;
    *)
        echo "usage: bash tools/fuzz.sh state|settings|code|package|all MINUTES [SEED]" >&2
        exit 1
        ;;
esac

if ! [[ "$minutes" =~ ^[0-9]+$ ]] || ((minutes < 1)); then
    echo "MINUTES must be a whole number of minutes, 1 or more" >&2
    exit 1
fi

# libFuzzer takes 0 as "draw one".
if [ -n "$seed" ] && { ! [[ "$seed" =~ ^[0-9]+$ ]] || ((seed < 1 || seed > 4294967295)); }; then
    echo "SEED must be a whole number from 1 to 4294967295" >&2
    exit 1
fi

bash tools/setup.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQVN_FUZZ=ON -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz -j "${QVN_FUZZ_BUILD_JOBS:-4}" --target "${targets[@]/#/qvn_fuzz_}"

# The targets write settings files for every input: keep them in memory where possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

fuzz()
{
    local t=$1
    local work=build-fuzz/corpus/$t
    local artifacts=build-fuzz/artifacts/$t
    mkdir -p "$work" "$artifacts"

    # A clone has no folder for a target that has never failed: libFuzzer refuses a missing one.
    local inputs=()
    for folder in "tests/fuzz/corpus/$t" "tests/fuzz/failures/$t"; do
        [ -d "$folder" ] && inputs+=("$folder")
    done

    "build-fuzz/tests/fuzz/qvn_fuzz_$t" "$work" "${inputs[@]}" \
        -dict="tests/fuzz/$([ "$t" = package ] && echo zip || echo xml).dict" \
        -max_total_time=$((minutes * 60)) \
        -max_len=16384 \
        -timeout=10 \
        -rss_limit_mb=4096 \
        -artifact_prefix="$artifacts/" \
        -print_final_stats=1 \
        ${seed:+-seed="$seed"}
}

if ((${#targets[@]} == 1)); then
    fuzz "${targets[0]}"
    exit
fi

# Side by side: a run costs one target's minutes of wall time, not four.
mkdir -p build-fuzz/logs
pids=()
for t in "${targets[@]}"; do
    echo "Fuzzing $t for $minutes minute(s): build-fuzz/logs/$t.log"
    fuzz "$t" > "build-fuzz/logs/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "Fuzzing $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$t.log" || echo done)"
    else
        echo "Fuzzing $t FAILED; the end of its log:"
        tail -n 60 "build-fuzz/logs/$t.log"
        failed=1
    fi
done
exit $failed
