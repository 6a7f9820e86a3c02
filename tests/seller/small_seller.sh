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
ran=0 skipped=0
for t in core_tests program_tests dos_tests; do
  log=$dir/$t.log
  if ! (cd "$dir/tests" && "./$t") >"$log" 2>&1; then
    cat "$log"
    echo "FAILED: $t with tests/seller/small_seller.hpp"
    exit 1
  fi
  # Each skipped test and why, as it said it.
  grep -B1 '^\[  SKIPPED \] [A-Za-z]' "$log" | grep -v '^--$' || true
  n=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$log")
  s=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:.*/\1/p' "$log")
  ran=$((ran + n)) skipped=$((skipped + ${s:-0}))
done
echo "passed with tests/seller/small_seller.hpp: $((ran - skipped)) tests, $skipped skipped, each saying why"
