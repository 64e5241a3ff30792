#!/usr/bin/env bash
# Builds the PNG fuzz targets (clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from the PngSuite files as
# seeds. Any crash, leak or sanitizer report fails the script. FUZZ_SECONDS sets the time per
# target (60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds="${FUZZ_SECONDS:-60}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQM_CORE_ONLY=ON -DQM_BUILD_FUZZ=ON -DQM_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --parallel "$(nproc)" --target fuzz_openpng fuzz_inflate fuzz_inflate_corpus

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seeds=../shared/testdata/pngsuite

# The inflater is seeded with the image data streams of the suite.
mkdir -p "$work/inflate-seeds"
build-fuzz/fuzz/png/fuzz_inflate_corpus "$work/inflate-seeds" "$seeds"/*.png

# Sanitizer reports end the run (the targets are also built not to recover from UBSan's).
export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in fuzz_openpng fuzz_inflate; do
  seedDir="$seeds"
  [ "$target" = fuzz_inflate ] && seedDir="$work/inflate-seeds"
  mkdir -p "$work/$target-corpus"
  echo "== $target for ${seconds}s"
  if ! "build-fuzz/fuzz/png/$target" -max_total_time="$seconds" -rss_limit_mb=2560 -timeout=20 \
      -print_final_stats=1 -artifact_prefix="$work/" "$work/$target-corpus" "$seedDir" \
      >"$work/$target.log" 2>&1; then
    echo "$target found a fault:" >&2
    tail -n 60 "$work/$target.log" >&2
    mkdir -p fuzz-artifacts && cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* fuzz-artifacts/ 2>/dev/null || true
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$work/$target.log" | tail -n 2
  fi
done
exit $status
