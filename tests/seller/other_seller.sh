#!/usr/bin/env bash
# Another seller's files hold nothing of the default seller's.
#
#   bash tests/seller/other_seller.sh [TREE]
#
# TREE is a copy of the source tree whose seller.hpp names another seller;
# without it, a copy of this tree is made in a temporary folder with such a
# seller.hpp: a product's name of 52 characters, a payee's of 40, a price
# list of seven rows, a largest order of five digits, a contact of its
# own, a contact line for buyers and another home region. The
# script builds TREE/build-other-seller, runs its dist target, unpacks
# every file it made (the zip, the .deb, every gzip inside, the web page's
# WebAssembly module) and fails if any of them holds one of the default
# settings' values as the program, the package or the documents show it,
# or lacks the new product and version; and runs lintian --pedantic on the
# package. The default values are the compiler's reading of this tree's
# seller.hpp (cmake/seller_facts.cpp), not a list written here.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/qdx-other-seller-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The facts of a seller.hpp, as the build reads them, in shell variables.
facts() {
  local dir=$1 out=$2
  c++ -std=c++20 -I "$dir" -I "$here" "$here/cmake/seller_facts.cpp" -o "$out.bin" &&
    "$out.bin" "$dir/seller.hpp" >"$out.cmake" || return 1
  # set(NAME "text") and set(NAME 1 2 3) as NAME='text' and NAME='1 2 3'.
  sed -e 's/^set(\([A-Z_]*\) "\(.*\)")$/\1=\2/' -e 's/^set(\([A-Z_]*\) \(.*\))$/\1=\2/' \
      -e 's/\\\(.\)/\1/g' "$out.cmake" |
    while IFS='=' read -r name value; do printf '%s=%q\n' "$name" "$value"; done >"$out.sh"
}

ordinal() {
  local n=$1
  case $((n % 100)) in 11|12|13) echo "${n}th"; return;; esac
  case $((n % 10)) in 1) echo "${n}st";; 2) echo "${n}nd";; 3) echo "${n}rd";; *) echo "${n}th";; esac
}

# Every value of a seller's settings as what ships shows it, a line each,
# from the facts in FILE.
shown_values() (
  # shellcheck disable=SC1090
  . "$1"
  contact_address=${QDX_CONTACT##*<}
  printf '%s\n' \
    "$QDX_PRODUCT $QDX_VERSION" \
    "$QDX_PRODUCT REGISTRATION/ORDER FORM" \
    "ordering $QDX_PRODUCT." \
    "copies of $QDX_PRODUCT" \
    "$QDX_PRODUCT order form" \
    "$QDX_CONTACT" "<${contact_address}" \
    "$QDX_PAYEE_NAME" "$QDX_PAYEE_STREET" "$QDX_PAYEE_TOWN" "$QDX_PAYEE_POSTAL" \
    "1 copy   @ \$$QDX_FIRST_COPY_PRICE " \
    "first copy at $QDX_FIRST_COPY_PRICE dollars" "first copy costs $QDX_FIRST_COPY_PRICE dollars" \
    "Over $QDX_NEGOTIABLE_OVER copies" "$QDX_NEGOTIABLE_OVER copies is negotiable" \
    "(1-$QDX_MAX_COPIES)" "(1\\-$QDX_MAX_COPIES)" "from 1 to $QDX_MAX_COPIES" \
    "$QDX_OUTSIDE_DELIVERY_CHARGE dollars elsewhere" \
    "Deliver to $QDX_HOME_REGION?" "delivery is to $QDX_HOME_REGION" \
    "delivery to $QDX_HOME_REGION"
  [ -z "$QDX_BUYER_CONTACT" ] || echo "$QDX_BUYER_CONTACT"
  if [ "$QDX_ADDITIONAL_DISKETTE_PRICE" = 1 ]; then echo "1 dollar."
  else echo "$QDX_ADDITIONAL_DISKETTE_PRICE dollars."; fi
  # The price list's rows as the man page and the README name them.
  read -r -a rows <<<"$QDX_SCHEDULE"
  for ((i = 0; i < ${#rows[@]}; i++)); do
    from=${rows[i]%%:*} price=${rows[i]##*:}
    [ "$from" -le "$QDX_MAX_COPIES" ] || break
    if ((i + 1 < ${#rows[@]})) && [ "${rows[i + 1]%%:*}" -le "$QDX_MAX_COPIES" ]; then
      next=${rows[i + 1]%%:*}
      echo "the $(ordinal "$from") to $(ordinal $((next - 1))) at $price"
    else
      echo "from the $(ordinal "$from") on at $price"
    fi
  done
)

facts "$here" "$work/default" || { echo "FAILED: cannot read the default seller.hpp"; exit 1; }

if [ $# -ge 1 ]; then
  tree=$(cd "$1" && pwd)
else
  tree=$work/tree
  mkdir -p "$tree"
  (cd "$here" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - .) |
    tar -xf - -C "$tree"
  # A largest order of 750 copies at $34 for the first and rows down to
  # $11 comes to $9,245, its diskettes and delivery to $10,763.
  cat >"$tree/seller.hpp" <<'EOF'
#pragma once

#include "settings/settings.hpp"

namespace qdx {

inline constexpr Settings seller{
    .product = "Harbor Ledger Bookkeeping for Small Fleets and Yards",
    .version = "3",
    .contact = "Fenwick Data Works <orders@fenwick.example>",
    .buyer_contact = "Orders and questions: orders@fenwick.example, (902) 555-0187",
    .payee_name = "Fenwick Data Works Co-operative, Halifax",
    .payee_street = "Suite 4, 18 Chandlery Row",
    .payee_town = "Port Alder, Nova Scotia",
    .payee_postal = "B3B 4C4  CANADA",
    .first_copy_price = 34,
    .schedule = {{2, 30}, {5, 26}, {10, 22}, {25, 18}, {50, 15}, {100, 13}, {250, 11}},
    .negotiable_over = 300,
    .max_copies = 750,
    .home_region = "Nova Scotia, New Brunswick or P.E.I.",
    .outside_delivery_charge = 20,
    .additional_diskette_price = 2,
};

}  // namespace qdx
EOF
fi
facts "$tree" "$work/new" || { echo "FAILED: $tree/seller.hpp is refused"; exit 1; }
# The default values the new seller changed: a value the new seller shows
# too (999 copies kept, a price that is the default's) is theirs as well.
mapfile -t new_values < <(shown_values "$work/new.sh")
old=()
while IFS= read -r value; do
  printf '%s\n' "${new_values[@]}" | grep -qxF -- "$value" || old+=("$value")
done < <(shown_values "$work/default.sh")
product=$(. "$work/new.sh" && echo "$QDX_PRODUCT")
version=$(. "$work/new.sh" && echo "$QDX_VERSION")
for s in "${old[@]}"; do
  if grep -qF -- "$s" "$tree/seller.hpp"; then
    echo "FAILED: $tree/seller.hpp still holds \"$s\": give it another seller first"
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
  maintainer=$(dpkg-deb -f "${debs[0]}" Maintainer)
  new_contact=$(. "$work/new.sh" && echo "$QDX_CONTACT")
  [ "$maintainer" = "$new_contact" ] || fail "the package's Maintainer is \"$maintainer\""
  lint=$(lintian --pedantic --fail-on error,warning,info,pedantic "${debs[0]}" 2>&1) ||
    fail "lintian --pedantic: $lint"
  echo "lintian --pedantic: ${lint:-nothing to say}"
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

# Each value as a word of its own: "8 dollars" is not in "18 dollars".
for s in "${old[@]}"; do
  pattern=$(printf '%s' "$s" | sed 's/[][\.*^$(){}+?|/]/\\&/g')
  found=$(grep -rlaF -- "$s" "$look" | xargs -r grep -laE -- "(^|[^0-9A-Za-z])$pattern" |
            sed "s|^$look/||")
  [ -z "$found" ] || fail "\"$s\" is still in: $(echo $found)"
done
echo "looked for ${#old[@]} values of the default settings in $(find "$look" -type f | wc -l) files"

man=$(find "$look/deb" -name qdx.1 2>/dev/null | head -n 1)
[ -z "$man" ] || grep -qF "$product $version" "$man" || fail "the man page does not name $product $version"
grep -qF "$product $version" "$look/zip/README.txt" 2>/dev/null ||
  fail "the zip's README.txt does not name $product $version"
# The largest order, five digits wide, as the program prices it.
largest=$(printf '%s\n' 750 750 n N | "$dist/qdx" 2>&1 | tr -d '\r')
if [ $# -eq 0 ]; then
  grep -qF '                                     Total:   $10763.00 (taxes included)' <<<"$largest" ||
    fail "the largest order is not \$10,763 in five columns: $largest"
fi

if [ "$failed" -eq 0 ]; then
  echo "passed: nothing of the default seller in what $product $version ships"
fi
exit "$failed"
