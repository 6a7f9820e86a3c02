#!/usr/bin/env bash
# Installs what the tests need when it is missing, builds everything the
# tests use in build-tests/ (the user's own build trees are left alone) and
# runs every test. Every stage runs even when an earlier one failed; the
# last line counts the tests of all of them, and the exit code is non-zero
# on any failure.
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

echo "==== Installing what the tests need"
install_missing cmake g++ make googletest libgtest-dev cups cups-client cups-bsd libunicorn-dev \
  dosbox clang llvm binutils lld binaryen valgrind strace python3 g++-mingw-w64-x86-64 wine wine64 xvfb \
  xdotool ghostscript poppler-utils unzip build-essential dpkg-dev debhelper lintian groff \
  man-db chromium firefox-esr webkit2gtk-driver python3-gi gir1.2-webkit2-4.1 ||
  { echo "cannot install the packages the tests need"; echo "0 passed, 1 failed"; exit 1; }
# node and npm run the web tests; any recent ones will do.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  install_missing nodejs npm || { echo "cannot install node"; echo "0 passed, 1 failed"; exit 1; }
fi
# The fuzzers need the sanitizer runtime of the clang that is installed.
clang_major=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-$clang_major-dev" ||
  { echo "cannot install libclang-rt-$clang_major-dev"; echo "0 passed, 1 failed"; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
rm -rf "$out"
mkdir -p "$out/logs"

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

# Runs ctest and adds its count of passed and failed tests.
count_ctest() {
  local log
  log=$(mktemp)
  ctest --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log"
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  rm -f "$log"
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    echo "FAILED: ctest $* ran no test"
    failed=$((failed + 1))
  fi
}

# One check that passes or fails as a whole.
count_check() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# The printing tests start a CUPS scheduler of their own (tests/raw_queue.cpp)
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

echo
echo "==== 1. qdx.exe and its unit tests, cross-built, run under wine"
if quietly windows-configure cmake -S . -B "$out/windows" --toolchain cmake/mingw-w64.cmake \
     -DCMAKE_BUILD_TYPE=Release -DQDX_TESTS=ON -DQDX_REQUIRE_ALL_TESTS=ON -DQDX_WERROR=ON &&
   quietly windows-build cmake --build "$out/windows" -j "$jobs"; then
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  count_ctest --test-dir "$out/windows"
fi

echo
echo "==== 2. qdx.html, and the browser driver from its lock file"
quietly web-configure cmake -S . -B "$out/web" --toolchain cmake/wasm32.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQDX_WERROR=ON &&
  quietly web-build cmake --build "$out/web" && echo "built build-tests/web/qdx.html"
mkdir -p "$out/npm"
cp tests/web/package.json tests/web/package-lock.json "$out/npm/"
quietly npm-ci npm ci --prefix "$out/npm" --no-audit --no-fund &&
  echo "installed the browser driver in build-tests/npm"
export QDX_NODE_MODULES="$out/npm/node_modules"

echo
echo "==== 3. The programs and every test, built (run in stage 7)"
linux_built=""
quietly linux-configure cmake -S . -B "$out/linux" -DCMAKE_BUILD_TYPE=Release -DQDX_TESTS=ON \
  -DQDX_REQUIRE_ALL_TESTS=ON -DQDX_WERROR=ON -DQDX_WINDOWS_BUILD="$out/windows" \
  -DQDX_WEB_BUILD="$out/web" -DQDX_NODE_MODULES="$QDX_NODE_MODULES" -DQDX_PACKAGE_TESTS=ON &&
  quietly linux-build cmake --build "$out/linux" -j "$jobs" && linux_built=yes &&
  echo "built in build-tests/linux"

echo
echo "==== 4. The main suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# The core, the Linux program and qdx.com's harness; what runs under wine,
# in the browsers and in DOSBox, and the compile checks, are not built
# anew for this and run once, in stage 7.
if quietly asan-configure cmake -S . -B "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DQDX_SANITIZE=ON \
     -DQDX_TESTS=ON -DQDX_WERROR=ON &&
   quietly asan-build cmake --build "$out/asan" -j "$jobs"; then
  ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    count_ctest --test-dir "$out/asan" -j "$jobs" -E '^(DosBox|CompileChecks)\.'
fi

echo
echo "==== 5. The fuzzers: the seeds and kept findings, then ${fuzz_seconds} s of each"
# The dialog on the core, and qdx.com (from stage 3) against the core. A
# finding fails here; keep it in tests/fuzz/regressions. Their progress is
# in build-tests/fuzz/*.log.
if [ -n "$linux_built" ] &&
   quietly fuzz-configure env CXX=clang++ cmake -S . -B "$out/fuzz" -DCMAKE_BUILD_TYPE=Debug \
     -DQDX_FUZZ=ON -DQDX_COM_IMAGE="$out/linux/qdx.com" &&
   quietly fuzz-build cmake --build "$out/fuzz" -j "$jobs"; then
  count_ctest --test-dir "$out/fuzz"
  fuzz() {
    local fuzzer=$1
    mkdir -p "$out/fuzz/corpus-$fuzzer" "$out/fuzz/findings"
    if "$out/fuzz/tests/fuzz/$fuzzer" -max_total_time="$fuzz_seconds" -max_len=2048 \
         -print_final_stats=1 -artifact_prefix="$out/fuzz/findings/$fuzzer-" \
         "$out/fuzz/corpus-$fuzzer" tests/fuzz/corpus tests/fuzz/regressions \
         >"$out/fuzz/$fuzzer.log" 2>&1; then
      echo "$fuzzer: no finding; $(grep -E '^stat::number_of_executed_units' \
        "$out/fuzz/$fuzzer.log" | awk '{print $2}') runs," \
        "$(grep -E '^stat::new_units_added' "$out/fuzz/$fuzzer.log" | awk '{print $2}') new inputs"
    else
      echo "FAILED: $fuzzer found a fault (build-tests/fuzz/findings):"
      grep -E 'ERROR|SUMMARY|Test unit written|artifact' "$out/fuzz/$fuzzer.log" | head -n 20
      return 1
    fi
  }
  count_check fuzz dialog_fuzzer
  count_check fuzz dos_fuzzer
else
  [ -n "$linux_built" ] || { echo "FAILED: no qdx.com from stage 3 to fuzz"; failed=$((failed + 1)); }
fi

echo
echo "==== 6. What the program costs, against its targets"
# On the programs of stages 1 to 3, in their trees.
count_check env QDX_BENCH_DIR="$out" python3 bench/run

echo
echo "==== 7. Every test of the programs as built in stage 3"
[ -z "$linux_built" ] || count_ctest --test-dir "$out/linux" -j "$jobs"

echo
echo "==== 8. qdx.com from clang 19, and its DOS tests"
# The same sources through a newer clang than the default; stage 7 has
# already run the translator's programs through every installed clang.
if command -v clang++-19 >/dev/null || install_missing clang-19 llvm-19; then
  quietly clang19-configure cmake -S . -B "$out/clang19" -DCMAKE_BUILD_TYPE=Release -DQDX_TESTS=ON \
    -DQDX_WERROR=ON -DQDX_DOS_CLANG=clang++-19 &&
    quietly clang19-build cmake --build "$out/clang19" -j "$jobs" --target dos_tests translator_tests &&
    echo "qdx.com from clang 19: $(stat -c %s "$out/clang19/qdx.com") bytes" &&
    count_ctest --test-dir "$out/clang19" -j "$jobs" -R '^(DosMachine|DosProgram|Translator)\.'
else
  echo "clang-19 cannot be installed here: qdx.com is built by clang $clang_major alone"
fi

echo
echo "==== The system's own printing, as it was before the run"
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
