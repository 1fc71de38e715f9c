#!/usr/bin/env bash
# Sets up the machine and runs every gate: the format check; the whole build, warnings as
# errors, and every test; then the framework, DSP and processor tests under ThreadSanitizer,
# and those with the GUI and plug-in tests under AddressSanitizer with
# UndefinedBehaviorSanitizer, each in a build folder of its own.
# QVN_SKIP_SANITIZERS=1 leaves out the sanitizer stage alone, for quick local runs; QVN_JOBS
# caps the build and test parallelism on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's wall time and CPU time (user + system of its finished processes), printed as
# the run ends, pass or fail: where a run's time goes, cold or warm.
ticks=$(getconf CLK_TCK)
stages=()
stage_wall=$SECONDS
children_cpu() {
    local fields
    read -ra fields </proc/$$/stat
    echo $((fields[15] + fields[16]))
}
stage_cpu=$(children_cpu)
record() {
    local cpu tenths
    cpu=$(children_cpu)
    tenths=$(((cpu - $3) * 10 / (ticks * 60)))
    stages+=("$(printf '%-10s %6d s wall %5d.%d CPU-min' "$1" $((SECONDS - $2)) \
        $((tenths / 10)) $((tenths % 10)))")
}
stage() {
    record "$1" "$stage_wall" "$stage_cpu"
    stage_wall=$SECONDS
    stage_cpu=$(children_cpu)
}
report() {
    local line
    record total 0 0
    for line in "${stages[@]}"; do
        echo "test.sh: $line"
    done
}
trap report EXIT

bash tools/setup.sh
jobs=${QVN_JOBS:-$(nproc)}

bash tools/format.sh --check
stage format

# Tests on explicitly: tools/run.sh turns them off in the same build folder. Each test program
# runs as a few shards, as in the sanitizer folders: a process per test cost more than half of
# this stage, most of it in starting a display server and JUCE's GUI for each case.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVN_BUILD_TESTS=ON -DQVN_WERROR=ON \
    -DQVN_TEST_SHARDS=4
cmake --build build -j "$jobs"
stage build
# The table of ways a host ends the plug-in (UnloadFamily) ends it twenty times in each of its
# cells when run alone: some 40 CPU-minutes. The gate ends it twice per cell, once under the
# AddressSanitizer, which tells a use after free the first time.
export QVN_UNLOAD_RUNS=${QVN_UNLOAD_RUNS:-2}
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" --timeout 600
stage ctest

bash tools/validate.sh build
stage validate

# The fuzz targets, built with clang in build-fuzz, each run for a minute on top of the
# checked-in inputs (tools/fuzz.sh). QVN_SKIP_FUZZ=1 leaves this stage out. A fixed seed
# (QVN_FUZZ_SEED to choose another) has a run on the same commit explore the same inputs.
if [ "${QVN_SKIP_FUZZ:-0}" = 1 ]; then
    echo "QVN_SKIP_FUZZ=1: fuzz stage skipped"
else
    QVN_FUZZ_BUILD_JOBS="$jobs" bash tools/fuzz.sh all 1 "${QVN_FUZZ_SEED:-1729}"
    stage fuzz
fi

if [ "${QVN_SKIP_SANITIZERS:-0}" = 1 ]; then
    echo "QVN_SKIP_SANITIZERS=1: sanitizer stage skipped"
    exit 0
fi

# The ThreadSanitizer folder configures only the three core suites and what they build on
# (QVN_CORE_ONLY). The AddressSanitizer folder runs those with the GUI and plug-in suites, and
# builds only their programs and what they need. Each test program runs as a few shards, one
# process each. The first report ends its process, and so fails the run.
suppressions="$PWD/tools/sanitizers"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$suppressions/tsan.supp"
# AddressSanitizer hands freed pages back to the system every few seconds by default: the
# madvise calls and the TLB flushes they send to every core cost a GUI test a sixth of its CPU
# time and check nothing. Freed blocks still wait in quarantine, so a use after free is caught.
# GCC 12's runtime takes a dynamic TLS block that malloc happened to place 16 bytes into a page
# for one with glibc 2.19's header, and reads a range from the words before it: the leak
# check's tracer then faults in it at exit ("Tracer caught signal 11", about one display test
# process in ten, no leak). Any other block it cannot size and leaves out: off, it loses none.
export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 allocator_release_to_os_interval_ms=-1 intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"

for sanitizer in tsan asan; do
    case "$sanitizer" in
        tsan)
            options=(-DQVN_TSAN=ON -DQVN_CORE_ONLY=ON)
            suites='framework|dsp|processor'
            ;;
        asan)
            options=(-DQVN_ASAN=ON -DQVN_UBSAN=ON -DQVN_CORE_ONLY=OFF -DQVN_BUILD_BENCHMARKS=OFF)
            export QVN_UNLOAD_RUNS=1
            suites='framework|dsp|processor|gui_[a-z_]+|plugin|plugin_display'
            ;;
    esac

    cmake -S . -B "build-$sanitizer" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVN_BUILD_TESTS=ON \
        -DQVN_WERROR=ON -DQVN_TEST_SHARDS=4 "${options[@]}"
    mapfile -t programs < <(cmake --build "build-$sanitizer" --target help | grep -oE "^($suites)_tests\b")
    cmake --build "build-$sanitizer" -j "$jobs" --target "${programs[@]}"
    stage "$sanitizer-build"
    ctest --test-dir "build-$sanitizer" --output-on-failure --no-tests=error -j "$jobs" \
        -R "^($suites)_tests\."
    stage "$sanitizer-test"
done
