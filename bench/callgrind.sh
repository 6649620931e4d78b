#!/usr/bin/env bash
# Counts the instructions per stereo sample of the engine and of juce::dsp::Reverb under callgrind:
# one fixed workload each (48 kHz, blocks of 512, SECONDS of audio, default 2), and their ratio.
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
per_sample()
{
    local mode="$1" function="$2" frames instructions
    frames="$(valgrind --tool=callgrind --callgrind-out-file="$work/$mode.out" --collect-atstart=no \
        "--toggle-collect=*$function*" "$bench" "--callgrind-$mode" "$seconds" 2> "$work/$mode.log" \
        | sed -n 's/^stereo samples: //p')"
    instructions="$(sed -n 's/^summary: *//p' "$work/$mode.out" | awk '{ print $1 }')"

    if [ -z "$frames" ] || [ -z "$instructions" ]; then
        cat "$work/$mode.log" >&2
        echo "callgrind.sh: the $mode workload did not run" >&2
        exit 1
    fi
    awk -v i="$instructions" -v f="$frames" 'BEGIN { printf "%.1f", i / f }'
}

engine="$(per_sample engine callgrindEngine)"
juce="$(per_sample juce callgrindJuceReverb)"
ratio="$(awk -v e="$engine" -v j="$juce" 'BEGIN { printf "%.2f", e / j }')"

echo "| workload (48 kHz, block 512, ${seconds} s of audio) | instructions per stereo sample | ratio to juce::dsp::Reverb |"
echo "|---|---|---|"
echo "| ReverbEngine | $engine | $ratio |"
echo "| juce::dsp::Reverb | $juce | 1.00 |"
