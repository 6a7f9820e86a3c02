#!/usr/bin/env bash
# Installs what the tests need when it is missing, builds from scratch and
# runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make googletest libgtest-dev cups cups-client cups-bsd libunicorn-dev
          dosbox clang libclang-rt-14-dev valgrind strace python3
          g++-mingw-w64-x86-64 wine wine64 xvfb xdotool ghostscript poppler-utils unzip
          build-essential dpkg-dev debhelper lintian groff man-db)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if ((${#missing[@]})); then
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)

# A real print spooler for the printing tests; stopped again at the end if
# this script started it.
started_cupsd=""
stop_cupsd() { [ -z "$started_cupsd" ] || kill "$started_cupsd" 2>/dev/null || true; }
stop_wine() { [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null || true; }
trap 'stop_wine; stop_cupsd' EXIT
if ! lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; then
  "${as_root[@]}" /usr/sbin/cupsd -f &
  started_cupsd=$!
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -qx 'scheduler is running' && break; sleep 0.2; done
fi

rm -rf build build-asan build-fuzz build-bench build-bench-windows build-windows

# 1. qdx.exe and its unit tests, cross-built, the tests run under wine. One
# wine prefix for the whole run, made here; wine's background processes are
# started once with their handles on /dev/null, since they keep the
# standard handles of the run that starts them.
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all
cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQDX_TESTS=ON -DQDX_REQUIRE_ALL_TESTS=ON
cmake --build build-windows -j "$jobs"
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --test-dir build-windows --output-on-failure --no-tests=error

# 2. The program and every test, built here and run last; its tests include
# qdx.exe against the Linux program and on the Windows printer path, the
# Windows zip, and the Debian package built, installed and removed.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQDX_TESTS=ON -DQDX_REQUIRE_ALL_TESTS=ON \
  -DQDX_WINDOWS_BUILD="$PWD/build-windows" -DQDX_PACKAGE_TESTS=ON
cmake --build build -j "$jobs"

# 3. The same suite under AddressSanitizer and UndefinedBehaviorSanitizer;
# any report fails it.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQDX_SANITIZE=ON -DQDX_TESTS=ON \
  -DQDX_REQUIRE_ALL_TESTS=ON \
  -DQDX_WINDOWS_BUILD="$PWD/build-windows"
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"

# 4. The fuzzers: replay the seeds and kept findings, then fuzz for a
# bounded time: the dialog on the core, and qdx.com (from step 2) against
# the core. A finding stops here; keep it in tests/fuzz/regressions.
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DQDX_FUZZ=ON \
  -DQDX_COM_IMAGE="$PWD/build/qdx.com"
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure --no-tests=error
for fuzzer in dialog_fuzzer dos_fuzzer; do
  mkdir -p "build-fuzz/corpus-$fuzzer" build-fuzz/findings
  "build-fuzz/tests/fuzz/$fuzzer" -max_total_time="${QDX_FUZZ_SECONDS:-60}" -max_len=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$fuzzer-" \
    "build-fuzz/corpus-$fuzzer" tests/fuzz/corpus tests/fuzz/regressions
done

# 5. What the program costs, against its targets.
python3 bench/run

# 6. Every test of the program as built in step 2.
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
