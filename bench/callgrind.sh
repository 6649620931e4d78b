#!/usr/bin/env bash
# Counts the instructions per stereo sample of the engine and of juce::dsp::Reverb under callgrind:
# one fixed workload each (48 kHz, SECONDS of audio, default 2) at blocks of 512 and of 64, the
# engine on its AVX2 block loop and on its baseline loop, and the ratios to juce::dsp::Reverb.
# Builds nothing: run it on a built tree.  Usage: bench/callgrind.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-2}"
bench="$build/bench/aurelith-bench"

if [ ! -x "$bench" ]; then
    echo "callgrind.sh: $bench not found; build the tree first (scripts/build.sh)" >&2
    exit 1
fi
command -v valgrind > /dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints the instructions per stereo sample of one workload; only the named function is counted.
# Usage: per_sample MODE FUNCTION BLOCK [baseline]
per_sample()
{
    local mode="$1" function="$2" block="$3" loop="${4:-}" name frames instructions
    name="$mode-$block${loop:+-$loop}"
    frames="$(valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" --collect-atstart=no \
        "--toggle-collect=*$function*" "$bench" "--callgrind-$mode" "$seconds" "$block" $loop 2> "$work/$name.log" \
        | sed -n 's/^stereo samples: //p')"
    instructions="$(sed -n 's/^summary: *//p' "$work/$name.out" | awk '{ print $1 }')"

    if [ -z "$frames" ] || [ -z "$instructions" ]; then
        cat "$work/$name.log" >&2
        echo "callgrind.sh: the $name workload did not run" >&2
        exit 1
    fi
    awk -v i="$instructions" -v f="$frames" 'BEGIN { printf "%.1f", i / f }'
}

ratio() { awk -v e="$1" -v j="$2" 'BEGIN { printf "%.2f", e / j }'; }

declare -A cost
for block in 512 64; do
    cost[juce-$block]="$(per_sample juce callgrindJuceReverb "$block")"
    cost[wide-$block]="$(per_sample engine callgrindEngine "$block")"
    cost[baseline-$block]="$(per_sample engine callgrindEngine "$block" baseline)"
done

echo "| workload (48 kHz, ${seconds} s of audio) | block 512: instructions per stereo sample | ratio | block 64: instructions per stereo sample | ratio |"
echo "|---|---|---|---|---|"
echo "| ReverbEngine, AVX2 loop | ${cost[wide-512]} | $(ratio "${cost[wide-512]}" "${cost[juce-512]}") | ${cost[wide-64]} | $(ratio "${cost[wide-64]}" "${cost[juce-64]}") |"
echo "| ReverbEngine, baseline loop | ${cost[baseline-512]} | $(ratio "${cost[baseline-512]}" "${cost[juce-512]}") | ${cost[baseline-64]} | $(ratio "${cost[baseline-64]}" "${cost[juce-64]}") |"
echo "| juce::dsp::Reverb | ${cost[juce-512]} | 1.00 | ${cost[juce-64]} | 1.00 |"
