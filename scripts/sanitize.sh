#!/usr/bin/env bash
# Builds the Qt-free core with AddressSanitizer and UndefinedBehaviorSanitizer in its own
# build folder and runs the PNG reader's unit tests under them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_CORE_ONLY=ON -DQM_SANITIZE=ON >/dev/null
cmake --build build-sanitize --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)" --timeout 600
