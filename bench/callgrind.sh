#!/usr/bin/env bash
# Counts the instructions per stereo sample of the engine and of juce::dsp::Reverb under callgrind:
# one fixed workload each (48 kHz, SECONDS of audio, default 2) at blocks of 512 and of 64, the
# engine on its AVX2 block loop and on its baseline loop, and the ratios to juce::dsp::Reverb.
# Where the tree has aurelith-bench-hosted, also the built VST3 plug-in loaded through JUCE's
# plug-in hosting: its own process call (the plug-in's VST3 wrapper, the processor and the
# engine), and the same with JUCE's host-side wrapper around it (VST3PluginInstance::processBlock,
# which maps the host's buffer and MIDI to the VST3 call).
# Builds nothing: run it on a built tree.  Usage: bench/callgrind.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-2}"
bench="$build/bench/aurelith-bench"
hosted="$build/bench/aurelith-bench-hosted"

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

# Prints the instructions per stereo sample of the hosted plug-in's process call and of JUCE's
# host-side call around it, separated by a space. The loop is counted, and each figure is a
# function's inclusive cost in it. Usage: hosted_per_sample BLOCK
hosted_per_sample()
{
    local block="$1" name="hosted-$block" frames
    frames="$(valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" --collect-atstart=no \
        "--toggle-collect=*callgrindHosted*" "$hosted" --callgrind-hosted "$seconds" "$block" 2> "$work/$name.log" \
        | sed -n 's/^stereo samples: //p')"
    callgrind_annotate --inclusive=yes --threshold=100 "$work/$name.out" > "$work/$name.txt" 2> /dev/null || true

    # Lines read "COUNT (PERCENT)  FILE:FUNCTION [OBJECT]"; a thunk's line names "non-virtual thunk to ...".
    inclusive() { awk -v f=":$1 [" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$work/$name.txt"; }
    local plugin host
    plugin="$(inclusive 'juce::JuceVST3Component::process(Steinberg::Vst::ProcessData&)')"
    host="$(inclusive 'juce::VST3PluginInstance::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&)')"

    if [ -z "$frames" ] || [ -z "$plugin" ] || [ -z "$host" ]; then
        cat "$work/$name.log" >&2
        echo "callgrind.sh: the $name workload did not run, or its profile lacks the process calls" >&2
        exit 1
    fi
    awk -v p="$plugin" -v h="$host" -v f="$frames" 'BEGIN { printf "%.1f %.1f", p / f, h / f }'
}

ratio() { awk -v e="$1" -v j="$2" 'BEGIN { printf "%.2f", e / j }'; }

declare -A cost
for block in 512 64; do
    cost[juce-$block]="$(per_sample juce callgrindJuceReverb "$block")"
    cost[wide-$block]="$(per_sample engine callgrindEngine "$block")"
    cost[baseline-$block]="$(per_sample engine callgrindEngine "$block" baseline)"

    if [ -x "$hosted" ]; then
        read -r "cost[plugin-$block]" "cost[host-$block]" <<< "$(hosted_per_sample "$block")"
    fi
done

echo "| workload (48 kHz, ${seconds} s of audio) | block 512: instructions per stereo sample | ratio | block 64: instructions per stereo sample | ratio |"
echo "|---|---|---|---|---|"
echo "| ReverbEngine, AVX2 loop | ${cost[wide-512]} | $(ratio "${cost[wide-512]}" "${cost[juce-512]}") | ${cost[wide-64]} | $(ratio "${cost[wide-64]}" "${cost[juce-64]}") |"
echo "| ReverbEngine, baseline loop | ${cost[baseline-512]} | $(ratio "${cost[baseline-512]}" "${cost[juce-512]}") | ${cost[baseline-64]} | $(ratio "${cost[baseline-64]}" "${cost[juce-64]}") |"
if [ -x "$hosted" ]; then
    echo "| Aurelith 4 VST3, hosted: the plug-in's process call | ${cost[plugin-512]} | $(ratio "${cost[plugin-512]}" "${cost[juce-512]}") | ${cost[plugin-64]} | $(ratio "${cost[plugin-64]}" "${cost[juce-64]}") |"
    echo "| Aurelith 4 VST3, hosted: with JUCE's host-side call | ${cost[host-512]} | $(ratio "${cost[host-512]}" "${cost[juce-512]}") | ${cost[host-64]} | $(ratio "${cost[host-64]}" "${cost[juce-64]}") |"
else
    echo "callgrind.sh: $hosted not built (a sanitizer tree?); no hosted rows" >&2
fi
echo "| juce::dsp::Reverb | ${cost[juce-512]} | 1.00 | ${cost[juce-64]} | 1.00 |"
