#!/usr/bin/env bash
# Another seller's files hold nothing of the default seller's.
#
#   bash tests/seller/other_seller.sh [TREE]
#
# TREE is a copy of the source tree whose seller.hpp names another seller,
# product, version, first-copy price and negotiable limit; without it, a
# copy of this tree is made in a temporary folder with such a seller.hpp.
# The script builds TREE/build-other-seller, runs its dist target, unpacks
# every file it made (the zip, the .deb, every gzip inside, the web page's
# WebAssembly module) and fails if any of them holds one of the default
# seller's strings, or lacks the new version.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/qdx-other-seller-XXXXXX)
trap 'rm -rf "$work"' EXIT

# What the default seller.hpp shows: its payee, its banner, its first
# copy's price, its negotiable limit, its street.
old=("Maplewick" "QDX 1.1" '$28' "Over 200" "Imaginary")

if [ $# -ge 1 ]; then
  tree=$(cd "$1" && pwd)
else
  tree=$work/tree
  mkdir -p "$tree"
  (cd "$here" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - .) |
    tar -xf - -C "$tree"
  sed -i -e 's/\.product = "[^"]*"/.product = "Zephyr"/' \
         -e 's/\.version = "[^"]*"/.version = "2.4"/' \
         -e 's/\.payee_name = "[^"]*"/.payee_name = "Rowanberry Tools"/' \
         -e 's/\.payee_street = "[^"]*"/.payee_street = "Unit 7, 52 Quarry Road"/' \
         -e 's/\.payee_town = "[^"]*"/.payee_town = "Brackenford, Manitoba"/' \
         -e 's/\.payee_postal = "[^"]*"/.payee_postal = "R0R 0R0  CANADA"/' \
         -e 's/\.first_copy_price = [0-9]*/.first_copy_price = 30/' \
         -e 's/\.negotiable_over = [0-9]*/.negotiable_over = 100/' "$tree/seller.hpp"
fi
seller="$tree/seller.hpp"
version=$(sed -n 's/^[[:space:]]*\.version = "\([^"]*\)".*/\1/p' "$seller")
product=$(sed -n 's/^[[:space:]]*\.product = "\([^"]*\)".*/\1/p' "$seller")
[ -n "$version" ] && [ -n "$product" ] || { echo "FAILED: $seller names no product or version"; exit 1; }
for s in "${old[@]}"; do
  if grep -qF -- "$s" "$seller"; then
    echo "FAILED: $seller still holds \"$s\": give it another seller first"
    exit 1
  fi
done

build=$tree/build-other-seller
echo "building $product $version in $build"
if ! { cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j 8 --target dist; } >"$work/build.log" 2>&1; then
  echo "FAILED: the dist target (the end of its log:)"
  tail -n 40 "$work/build.log"
  exit 1
fi
grep 'dist:' "$work/build.log"
dist=$build/dist
failed=0
fail() { echo "FAILED: $*"; failed=1; }

zip=$dist/qdx-$version-windows-x86_64.zip
debs=("$dist"/qdx_"$version"-*_*.deb)
for f in qdx qdx.com qdx.html; do [ -s "$dist/$f" ] || fail "dist made no $f"; done
[ -s "$zip" ] || fail "dist made no $(basename "$zip")"
[ -s "${debs[0]}" ] || fail "dist made no qdx_$version-*.deb"

# Everything unpacked into one folder to search.
look=$work/unpacked
mkdir -p "$look"
cp "$dist"/qdx "$dist"/qdx.com "$dist"/qdx.html "$look/" 2>/dev/null
[ ! -s "$zip" ] || { mkdir -p "$look/zip" && unzip -q "$zip" -d "$look/zip"; } ||
  fail "cannot unzip $zip"
if [ -s "${debs[0]}" ]; then
  dpkg-deb -x "${debs[0]}" "$look/deb" && dpkg-deb -e "${debs[0]}" "$look/deb-control" ||
    fail "cannot unpack ${debs[0]}"
  dpkg-deb -f "${debs[0]}" Version | grep -qx "$version-[0-9]*" ||
    fail "the package's version is not $version-N: $(dpkg-deb -f "${debs[0]}" Version)"
fi
find "$look" -name '*.gz' -exec gunzip -f {} +
# The web page's module is base64 in its script.
for page in $(find "$look" -name qdx.html); do
  python3 - "$page" <<'EOF' || fail "cannot decode the module of $page"
import base64, re, sys
page = sys.argv[1]
text = open(page, encoding="utf-8").read()
for n, blob in enumerate(re.findall(r"[A-Za-z0-9+/]{400,}={0,2}", text)):
    with open(f"{page}.module{n}.bin", "wb") as out:
        out.write(base64.b64decode(blob))
EOF
done

for s in "${old[@]}"; do
  found=$(grep -rlaF -- "$s" "$look" | sed "s|^$look/||")
  [ -z "$found" ] || fail "\"$s\" is still in: $(echo $found)"
done
man=$(find "$look/deb" -name qdx.1 2>/dev/null | head -n 1)
[ -z "$man" ] || grep -qF "$product $version" "$man" || fail "the man page does not name $product $version"
grep -qF "$product $version" "$look/zip/README.txt" 2>/dev/null ||
  fail "the zip's README.txt does not name $product $version"

if [ "$failed" -eq 0 ]; then
  echo "passed: nothing of the default seller in what $product $version ships"
fi
exit "$failed"
