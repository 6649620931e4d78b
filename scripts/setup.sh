#!/usr/bin/env bash
# Installs the Debian dependencies, builds everything in Release and installs the plug-ins.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" build

# Where Linux hosts look for plug-ins; an older copy is replaced whole.
artefacts="$root/build/Aurelith4_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/Aurelith 4.vst3"
cp -R "$artefacts/VST3/Aurelith 4.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/Aurelith 4.so" "$HOME/.vst/Aurelith 4.so"
