#!/usr/bin/env bash
# The core's, the Linux program's and qdx.com's tests, built with
# tests/seller/small_seller.hpp in place of seller.hpp: a seller whose
# largest order is one copy. Every test passes, or says why these settings
# cannot make its case and is skipped; the last line counts both.
#   bash tests/seller/small_seller.sh [BUILD_DIR]   (build-small-seller by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-small-seller}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQDX_TESTS=ON -DQDX_WERROR=ON \
  -DQDX_SELLER="$PWD/tests/seller/small_seller.hpp"
cmake --build "$dir" -j "${QDX_JOBS:-4}" --target core_tests program_tests dos_tests
# Each program in as many parts at once as QDX_JOBS says (GoogleTest's
# shards): most of the Linux program's time is its waits.
parts=${QDX_JOBS:-4}
pids=()
for t in core_tests program_tests dos_tests; do
  for ((part = 0; part < parts; part++)); do
    (cd "$dir/tests" && GTEST_TOTAL_SHARDS=$parts GTEST_SHARD_INDEX=$part "./$t") \
      >"$dir/$t-part-$part.log" 2>&1 &
    pids+=("$!:$t-part-$part")
  done
done
bad=0
for p in "${pids[@]}"; do
  if ! wait "${p%%:*}"; then
    cat "$dir/${p#*:}.log"
    echo "FAILED: ${p#*:} with tests/seller/small_seller.hpp"
    bad=1
  fi
done
[ "$bad" -eq 0 ] || exit 1
ran=0 skipped=0
for log in "$dir"/*_tests-part-*.log; do
  # Each skipped test and why, as it said it.
  grep -B1 '^\[  SKIPPED \] [A-Za-z]' "$log" | grep -v '^--$' || true
  n=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$log")
  s=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:.*/\1/p' "$log")
  ran=$((ran + ${n:-0})) skipped=$((skipped + ${s:-0}))
done
echo "passed with tests/seller/small_seller.hpp: $((ran - skipped)) tests, $skipped skipped, each saying why"
