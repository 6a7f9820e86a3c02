#!/usr/bin/env bash
# Installs what the tests need when it is missing, builds everything the
# tests use in build-tests/ (the user's own build trees are left alone) and
# runs every test. Every stage runs even when an earlier one failed; the
# last line counts the tests of all of them, and the exit code is non-zero
# on any failure.
#
# It says little when all is well: each stage's header and a line for what
# it did. Everything a stage printed is in build-tests/logs/; what fails is
# shown here, the failing tests' own output or the end of a build's log.
#
# QDX_FUZZ_SECONDS: how long each fuzzer runs (default 60).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-tests
fuzz_seconds=${QDX_FUZZ_SECONDS:-60}

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
updated=""
install_missing() {
  local missing=()
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  ((${#missing[@]})) || return 0
  if [ -z "$updated" ]; then
    "${as_root[@]}" apt-get update || return 1
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
rm -rf "$out"
mkdir -p "$out/logs"

# ---- How a stage runs: quietly, each command's output in logs/NAME.log.
#
# A new stage is a header, then builds and tests by these, e.g.
#   stage "8. qdx.com from clang 19"
#   build_tree clang19 -DCMAKE_CXX_COMPILER=clang++-19 -DQDX_TESTS=ON &&
#     run_tests clang19 "$out/clang19" -R '^DosProgram[./]'

# Prints a stage's header and starts its clock.
stage() {
  echo
  echo "==== $*"
  stage_started=$SECONDS
}

# How long the stage has taken so far.
took() { echo "stage: $((SECONDS - stage_started)) s"; }

# Runs a command with its output in logs/NAME.log; shows the end of it when
# the command fails, which counts as one failed test.
quietly() {
  local name=$1
  shift
  if "$@" >"$out/logs/$name.log" 2>&1; then return 0; fi
  echo "FAILED: $* (the end of build-tests/logs/$name.log:)"
  tail -n 40 "$out/logs/$name.log"
  failed=$((failed + 1))
  return 1
}

# Configures build-tests/NAME from this tree with the cmake options given,
# and builds it; quietly, each a failed test when it fails.
build_tree() {
  local name=$1
  shift
  quietly "$name-configure" cmake -S . -B "$out/$name" "$@" &&
    quietly "$name-build" cmake --build "$out/$name" -j "$jobs"
}

# Runs ctest in the tree DIR (more ctest options may follow), its output in
# logs/NAME.log, and adds its count of passed and failed tests. Prints one
# line; when tests fail, their own output and ctest's list of them too.
run_tests() {
  local name=$1 dir=$2
  shift 2
  local log=$out/logs/$name.log
  ctest --test-dir "$dir" --output-on-failure --no-tests=error "$@" >"$log" 2>&1
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    local bad=${BASH_REMATCH[1]} all=${BASH_REMATCH[2]}
    failed=$((failed + bad))
    passed=$((passed + all - bad))
    if [ "$bad" -eq 0 ]; then
      echo "$name: $all tests passed ($(took))"
    else
      echo "FAILED: $name: $bad of $all tests failed (all of it in build-tests/logs/$name.log):"
      failing_output "$log"
    fi
  else
    echo "FAILED: $name: ctest ran no test (the end of build-tests/logs/$name.log:)"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
}

# What ctest --output-on-failure printed of the tests that did not pass:
# from each one's result line to the next test's line, and ctest's list.
failing_output() {
  awk '
    /^ *Start +[0-9]+: / { showing = 0; next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { showing = ($0 !~ / Passed +[0-9.]+ sec$/) }
    /^The following tests FAILED:/ { showing = 1 }
    /^([0-9]+% tests passed|Errors while running CTest|Total Test time)/ { showing = 0 }
    showing' "$1"
}

# One check that passes or fails as a whole: its output in logs/NAME.log, and
# `summary`, a command run on that log, gives the line to print when it
# passes (the end of the log is shown when it fails).
run_check() {
  local name=$1 summary=$2
  shift 2
  if quietly "$name" "$@"; then
    passed=$((passed + 1))
    echo "$name: $($summary "$out/logs/$name.log") ($(took))"
  fi
}

# Everything the tests need, installed where it is missing.
install_all() {
  install_missing cmake g++ make googletest libgtest-dev cups cups-client cups-bsd libunicorn-dev \
    dosbox clang llvm binutils lld binaryen esbuild valgrind strace python3 g++-mingw-w64-x86-64 wine \
    wine64 xvfb xdotool orca at-spi2-core dbus-x11 speech-dispatcher ghostscript poppler-utils unzip build-essential dpkg-dev debhelper lintian \
    groff man-db chromium firefox-esr webkit2gtk-driver python3-gi gir1.2-webkit2-4.1 ||
    { echo "cannot install the packages the tests need"; return 1; }
  # node and npm run the web tests; any recent ones will do.
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    install_missing nodejs npm || { echo "cannot install node"; return 1; }
  fi
  # The fuzzers need the sanitizer runtime of the clang that is installed.
  local clang_major
  clang_major=$(clang -dumpversion | cut -d. -f1)
  install_missing "libclang-rt-$clang_major-dev" ||
    { echo "cannot install libclang-rt-$clang_major-dev"; return 1; }
}

stage "Installing what the tests need"
quietly install install_all || { echo "0 passed, 1 failed"; exit 1; }
if [ -n "$updated" ]; then echo "installed what was missing; the list in build-tests/logs/install.log"
else echo "all there"; fi

# The printing tests start a CUPS scheduler of their own (tests/support/raw_queue.cpp)
# and point CUPS_SERVER at it; nothing here may reach the system's own, so
# every program the run starts gets an unreachable one unless a test gives
# it the tests' own. The system's printing is the same before and after.
system_printing() { env -u CUPS_SERVER lpstat -v -d -o 2>&1; }
printing_before=$(system_printing)
export CUPS_SERVER=/nonexistent/qdx-tests-use-their-own-cupsd.sock
stop_wine() { [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null || true; }
trap 'stop_wine' EXIT

# One wine prefix for the whole run, made here; wine's background processes
# are started once with their handles on /dev/null, since they keep the
# standard handles of the run that starts them.
export WINEPREFIX="$out/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"

stage "1. qdx.exe and its unit tests, cross-built, run under wine"
if build_tree windows --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
     -DQDX_TESTS=ON -DQDX_REQUIRE_ALL_TESTS=ON -DQDX_WERROR=ON; then
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  run_tests windows "$out/windows"
fi

stage "2. qdx.html, and the browser driver from its lock file"
web_built=""
build_tree web --toolchain cmake/wasm32.cmake -DCMAKE_BUILD_TYPE=Release -DQDX_WERROR=ON &&
  web_built="built build-tests/web/qdx.html"
mkdir -p "$out/npm"
cp tests/web/package.json tests/web/package-lock.json "$out/npm/"
quietly npm-ci npm ci --prefix "$out/npm" --no-audit --no-fund &&
  echo "${web_built:-no qdx.html}; installed the browser driver in build-tests/npm ($(took))"
export QDX_NODE_MODULES="$out/npm/node_modules"

stage "3. The programs and every test, built (run in stage 7)"
linux_built=""
build_tree linux -DCMAKE_BUILD_TYPE=Release -DQDX_TESTS=ON \
  -DQDX_REQUIRE_ALL_TESTS=ON -DQDX_WERROR=ON -DQDX_WINDOWS_BUILD="$out/windows" \
  -DQDX_WEB_BUILD="$out/web" -DQDX_NODE_MODULES="$QDX_NODE_MODULES" -DQDX_PACKAGE_TESTS=ON &&
  linux_built=yes && echo "built in build-tests/linux ($(took))"

stage "3b. Another seller's settings: the core, the Linux program and qdx.com"
# Built from tests/seller/other_seller.hpp in place of seller.hpp: every text,
# price and limit the tests expect follows the settings, so they must pass
# for any seller, not only the shipped one.
other_line() { echo "passed with tests/seller/other_seller.hpp"; }
if quietly other-configure cmake -S . -B "$out/other-seller" -DCMAKE_BUILD_TYPE=Release \
     -DQDX_TESTS=ON -DQDX_WERROR=ON -DQDX_SELLER="$root/tests/seller/other_seller.hpp" &&
   quietly other-build cmake --build "$out/other-seller" -j "$jobs" --target core_tests \
     program_tests dos_tests; then
  for t in core_tests program_tests dos_tests; do
    run_check "other-$t" other_line env -C "$out/other-seller/tests" "./$t"
  done
  run_tests other-compile-checks "$out/other-seller" -R '^CompileChecks\.'
fi
# Every file a seller with a 52-character product, seven rows and a
# five-digit total ships, made by dist from a copy of the tree, searched
# for each value of the default settings; lintian --pedantic on its package.
last_line() { tail -n 1 "$1"; }
run_check other-seller-ships last_line bash tests/seller/other_seller.sh

stage "4. The main suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# The core, the Linux program, qdx.com's harness, and the translator with
# the C++ library's own checks (_GLIBCXX_ASSERTIONS) besides, as its tests
# and qdx.com's build run it; what runs under wine, in the browsers and in
# DOSBox, and the compile checks, are not built anew for this and run
# once, in stage 7.
if build_tree asan -DCMAKE_BUILD_TYPE=Debug -DQDX_SANITIZE=ON -DQDX_TESTS=ON -DQDX_WERROR=ON; then
  ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_tests asan "$out/asan" -j "$jobs" -E '^(DosBox|CompileChecks)\.'
fi

stage "5. The fuzzers: the seeds and kept findings, then ${fuzz_seconds} s of each"
# The dialog on the core, and qdx.com (from stage 3) against the core. A
# finding fails here; keep it in tests/fuzz/regressions. Their progress is
# in build-tests/fuzz/*.log.
if [ -n "$linux_built" ] &&
   CXX=clang++ build_tree fuzz -DCMAKE_BUILD_TYPE=Debug -DQDX_FUZZ=ON \
     -DQDX_COM_IMAGE="$out/linux/qdx.com"; then
  run_tests fuzz-replay "$out/fuzz"
  fuzz() {
    local fuzzer=$1
    mkdir -p "$out/fuzz/corpus-$fuzzer" "$out/fuzz/findings"
    if "$out/fuzz/tests/fuzz/$fuzzer" -max_total_time="$fuzz_seconds" -max_len=2048 \
         -print_final_stats=1 -artifact_prefix="$out/fuzz/findings/$fuzzer-" \
         "$out/fuzz/corpus-$fuzzer" tests/fuzz/corpus tests/fuzz/regressions \
         >"$out/fuzz/$fuzzer.log" 2>&1; then
      passed=$((passed + 1))
      echo "$fuzzer: no finding; $(grep -E '^stat::number_of_executed_units' \
        "$out/fuzz/$fuzzer.log" | awk '{print $2}') runs," \
        "$(grep -E '^stat::new_units_added' "$out/fuzz/$fuzzer.log" | awk '{print $2}') new inputs"
    else
      failed=$((failed + 1))
      echo "FAILED: $fuzzer found a fault (build-tests/fuzz/findings):"
      grep -E 'ERROR|SUMMARY|Test unit written|artifact' "$out/fuzz/$fuzzer.log" | head -n 20
    fi
  }
  fuzz dialog_fuzzer
  fuzz dos_fuzzer
else
  [ -n "$linux_built" ] || { echo "FAILED: no qdx.com from stage 3 to fuzz"; failed=$((failed + 1)); }
fi

stage "6. What the program costs, against its targets"
# On the programs of stages 1 to 3, in their trees; the table is in
# build-tests/logs/bench.log.
bench_line() {
  echo "every figure within its target, qdx.com" \
    "$(awk '/^qdx\.com size, bytes/ {print $4}' "$1") bytes; the table in build-tests/logs/bench.log"
}
run_check bench bench_line env QDX_BENCH_DIR="$out" python3 bench/run

stage "7. Every test of the programs as built in stage 3"
[ -z "$linux_built" ] || run_tests linux "$out/linux" -j "$jobs"

stage "8. qdx.com from clang 19, and its DOS tests"
# The same sources through a newer clang than the default; stage 7 has
# already run the translator's programs through every installed clang.
if command -v clang++-19 >/dev/null ||
   install_missing clang-19 llvm-19 >"$out/logs/install-clang19.log" 2>&1; then
  if quietly clang19-configure cmake -S . -B "$out/clang19" -DCMAKE_BUILD_TYPE=Release \
       -DQDX_TESTS=ON -DQDX_WERROR=ON -DQDX_DOS_CLANG=clang++-19 &&
     quietly clang19-build cmake --build "$out/clang19" -j "$jobs" --target dos_tests \
       translator_tests; then
    echo "qdx.com from clang 19: $(stat -c %s "$out/clang19/qdx.com") bytes"
    run_tests clang19 "$out/clang19" -j "$jobs" -R '(^|/)(DosMachine|DosProgram|Translator[A-Za-z]*)\.'
  fi
else
  echo "clang-19 cannot be installed here: qdx.com is built by the default clang alone"
fi

stage "The system's own printing, as it was before the run"
if [ "$(system_printing)" = "$printing_before" ]; then
  echo "unchanged"
  passed=$((passed + 1))
else
  echo "FAILED: the system's printing changed during the run:"
  system_printing
  failed=$((failed + 1))
fi

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
