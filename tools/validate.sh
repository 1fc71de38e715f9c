#!/usr/bin/env bash
# Runs the community validator pluginval at its strictest on the built VST3 and VST2, each on
# a display of its own: once in a fixed order, then QVN_VALIDATE_REPEAT times over (2 unless
# set) in a random order. Any failure fails the run, with the validator's log.
#     tools/validate.sh [BUILD_FOLDER]    (build unless given)
# The validator is looked for beside the repository, in ../shared/tools, where CI provides it
# (QVN_SHARED names another folder, for a work tree elsewhere). A clone without that folder
# says so and skips the step.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
repeat=${QVN_VALIDATE_REPEAT:-2}
shared=${QVN_SHARED:-../shared}
validator=$shared/tools/pluginval

if [ ! -d "$shared" ]; then
    echo "validate.sh: no $shared beside this clone: plug-in validation skipped"
    exit 0
fi

if [ ! -x "$validator" ]; then
    echo "validate.sh: no runnable validator at $validator" >&2
    exit 1
fi

artefacts="$build/plugin/QvnCorvantaKvo_artefacts/Release"
plugins=("$artefacts/VST3/QVN Corvanta KVO.vst3" "$artefacts/VST/libQVN Corvanta KVO.so")

for plugin in "${plugins[@]}"; do
    if [ ! -e "$plugin" ]; then
        echo "validate.sh: $plugin is not built" >&2
        exit 1
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Both orders of one plug-in, one after the other. The plug-in writes its settings under HOME:
# each run gets a home of its own.
validate() {
    local plugin=$1 name=$2 order options started
    for order in fixed random; do
        options=(--strictness-level 10 --validate-in-process --timeout-ms 120000)
        [ "$order" = random ] && options+=(--repeat "$repeat" --randomise)
        mkdir -p "$scratch/$name-$order"
        started=$SECONDS

        if HOME="$scratch/$name-$order" bash tools/display.sh "$validator" "${options[@]}" "$plugin" \
            >"$scratch/$name-$order.log" 2>&1; then
            echo "validate.sh: passed ${options[*]} $(basename "$plugin") ($((SECONDS - started)) s)"
        else
            cat "$scratch/$name-$order.log"
            echo "validate.sh: FAILED ${options[*]} $(basename "$plugin")" >&2
            return 1
        fi
    done
}

# The two formats side by side: the validator mostly waits on the plug-in's message thread.
validate "${plugins[0]}" vst3 >"$scratch/vst3.out" 2>&1 &
vst3=$!
validate "${plugins[1]}" vst2 >"$scratch/vst2.out" 2>&1 &
vst2=$!

status=0
wait "$vst3" || status=1
wait "$vst2" || status=1
cat "$scratch/vst3.out" "$scratch/vst2.out"
exit "$status"
