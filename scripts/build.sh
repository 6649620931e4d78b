#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh DIR [cmake options...]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/aurelith-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

mkdir -p "$root/$dir"
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" > "$root/$dir/configure.log" || { cat "$root/$dir/configure.log"; exit 1; }
cmake --build "$root/$dir" --parallel "${AURELITH_JOBS:-$(nproc)}"
