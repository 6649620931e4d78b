#!/usr/bin/env bash
# Runs every test: the Release build's suites, then the engine and processor suites again
# under AddressSanitizer + UBSan and under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/build.sh" build
bash "$root/scripts/with-xvfb.sh" ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

sanitizer_options=(-DAURELITH_BUILD_TOOLS=OFF -DAURELITH_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
bash "$root/scripts/build.sh" build-asan -DAURELITH_SANITIZER=address "${sanitizer_options[@]}"
bash "$root/scripts/with-xvfb.sh" ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$jobs" -LE nosanitize

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
bash "$root/scripts/build.sh" build-tsan -DAURELITH_SANITIZER=thread "${sanitizer_options[@]}"
bash "$root/scripts/with-xvfb.sh" ctest --test-dir "$root/build-tsan" --output-on-failure --parallel "$jobs" -LE nosanitize
