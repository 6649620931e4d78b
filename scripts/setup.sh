#!/usr/bin/env bash
# Installs the Debian dependencies, builds everything in Release and installs the plug-ins.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" build
