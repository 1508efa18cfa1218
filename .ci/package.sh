#!/usr/bin/env bash
# Packages. Builds and packages the last commit twice, as a user would
# (the README's commands), from two clones in different folders, one after
# the other and under different umasks: every package and executable must
# come out byte for byte the same. Then checks the packages as a user gets
# them: the manual page is clean for mandoc -Tlint; lintian finds no error
# and no warning in the .deb, which names its dependencies and holds the
# changelog, the copyright file and the compressed manual page; the .deb
# installs into a scratch root, and its program, the program of the
# .tar.gz and, under Wine, the .exe of the .zip each write the exact report
# of the example job; the manual page shows the version; every package
# holds both READMEs and no developer document.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
. .ci/wine.sh
need_test_build
need git git
need mandoc mandoc
need strip-nondeterminism strip-nondeterminism
need lintian lintian
need man-db man
need g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++
need_wine
install_needed

repo=$PWD
work=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-package.XXXXXX")
cleanup() {
  stop_wine
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- mandoc -Tlint"
# -Wstyle: the level "base" would hold the page to the conventions of the
# BSD systems' own pages, such as an empty .Os.
lint=$(mandoc -Tlint -Wstyle doc/wordfilter.1 2>&1) || true
if [ -n "$lint" ]; then
  echo "$lint" >&2
  exit 1
fi

version=$(sed -n 's/^project(wordfilter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build/release/wordfilter_${version}_$(dpkg --print-architecture).deb
tgz=build/release/wordfilter-$version-Linux.tar.gz
zip=build/windows/wordfilter-$version-win64.zip
built=(build/release/wordfilter "$deb" "$tgz" build/windows/wordfilter.exe "$zip")

# build_and_package FOLDER UMASK: a clone of the last commit in FOLDER,
# built and packaged with the release and the windows presets.
build_and_package() {
  local folder=$1
  timeout 120 git clone -q "$repo" "$folder"
  (
    cd "$folder"
    umask "$2"
    timeout 600 cmake --preset release >/dev/null
    timeout 900 cmake --build --preset release -j2 >/dev/null
    timeout 300 cpack --preset release >/dev/null
    timeout 600 cmake --preset windows >/dev/null
    timeout 900 cmake --build --preset windows -j2 >/dev/null
    timeout 300 cpack --preset windows >/dev/null
    sha256sum "${built[@]}"
  )
}

echo "-- build and package twice"
first=$work/first/wordfilter
second=$work/second-build/in-another-folder/wordfilter
build_and_package "$first" 022 >"$work/first.sha256"
build_and_package "$second" 077 >"$work/second.sha256"
echo "first clone ($first):"
cat "$work/first.sha256"
echo "second clone ($second):"
cat "$work/second.sha256"
if ! diff "$work/first.sha256" "$work/second.sha256"; then
  echo "the two builds differ" >&2
  exit 1
fi
echo "identical"

# run_example NAME INPUT PROGRAM [LAUNCHER]: INPUT, the example job as the
# package holds it, must be the repository's; PROGRAM must write its exact
# report, which the end-to-end table's "example job" case checks.
run_example() {
  local name=$1 input=$2 program=$3 launcher=()
  [ $# -lt 4 ] || launcher=(--launcher "$4")
  cmp "$input" examples/Input.txt
  timeout 900 python3 tests/e2e/run_cases.py "$program" "${launcher[@]}" --case "example job" \
    </dev/null
  echo "$name: exact report"
}

# check_manual NAME PAGE: the installed page renders to a manual, is
# clean for mandoc and shows the version.
check_manual() {
  local text
  text=$(mandoc -Tascii "$2" | sed 's/.\x08//g')
  if ! grep -q '^NAME' <<<"$text" || ! grep -q 'wordfilter - filter a list of words' <<<"$text"; then
    echo "$1: the manual page does not render" >&2
    exit 1
  fi
  python3 tests/docs/manual_page.py "$2" "$version"
  echo "$1: manual page renders"
}

# check_docs NAME FOLDER: FOLDER holds both READMEs as in the repository,
# and no developer document.
check_docs() {
  cmp "$2/README.md" README.md
  cmp "$2/README.ko.md" README.ko.md
  if [ -e "$2/DEVELOPING.md" ]; then
    echo "$1: holds DEVELOPING.md" >&2
    exit 1
  fi
  echo "$1: README.md and README.ko.md"
}

echo "-- the .deb"
dpkg-deb --info "$first/$deb"
for field in Package:wordfilter Version:$version Section:utils; do
  [ "$(dpkg-deb --field "$first/$deb" "${field%%:*}")" = "${field#*:}" ] ||
    { echo "deb: ${field%%:*} is not ${field#*:}" >&2; exit 1; }
done
if [ -z "$(dpkg-deb --field "$first/$deb" Description)" ]; then
  echo "deb: no description" >&2
  exit 1
fi
# The program is linked dynamically, and dpkg-shlibdeps names the C
# library among its dependencies.
if ! dpkg-deb --field "$first/$deb" Depends | grep -Eq '(^|, )libc6 \(>= [0-9.]+\)'; then
  echo "deb: Depends does not name libc6: $(dpkg-deb --field "$first/$deb" Depends)" >&2
  exit 1
fi
# This machine, where its program runs below, meets each dependency.
IFS=, read -ra depends <<<"$(dpkg-deb --field "$first/$deb" Depends)"
for depend in "${depends[@]}"; do
  read -r name relation wanted <<<"$(tr -d '()' <<<"$depend")"
  have=$(dpkg-query -W -f '${Version}\n' "$name:$(dpkg --print-architecture)" 2>/dev/null ||
    dpkg-query -W -f '${Version}\n' "$name" | head -n 1)
  if [ -n "${relation:-}" ] && ! dpkg --compare-versions "$have" "$relation" "$wanted"; then
    echo "deb: depends on $depend; this machine has $name $have" >&2
    exit 1
  fi
done
echo "-- lintian"
if ! lintian --fail-on error,warning "$first/$deb"; then
  echo "deb: lintian reports an error or a warning" >&2
  exit 1
fi
echo "deb: no error or warning from lintian"
root=$work/deb-root
if [ "$(id -u)" -eq 0 ]; then
  # Installed by dpkg, into a scratch root with its own package database.
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  # That database knows none of the libraries the .deb depends on, which
  # this machine has (checked below).
  timeout 120 dpkg --root="$root" --log=/dev/null --force-depends -i "$first/$deb"
else
  dpkg-deb -x "$first/$deb" "$root"
fi
run_example deb "$root/usr/share/doc/wordfilter/examples/Input.txt" "$root/usr/bin/wordfilter"
if ! readelf -d "$root/usr/bin/wordfilter" | grep -q '(NEEDED)'; then
  echo "deb: the program is not linked dynamically" >&2
  exit 1
fi
doc=$root/usr/share/doc/wordfilter
gzip -t "$root/usr/share/man/man1/wordfilter.1.gz" "$doc/changelog.gz"
if [ -e "$root/usr/share/man/man1/wordfilter.1" ]; then
  echo "deb: holds the manual page uncompressed" >&2
  exit 1
fi
zcat "$doc/changelog.gz" | cmp - changelog
cmp "$doc/copyright" copyright
check_manual deb "$root/usr/share/man/man1/wordfilter.1.gz"
check_docs deb "$doc"

echo "-- the .tar.gz"
mkdir "$work/tgz"
tar -xzf "$first/$tgz" -C "$work/tgz"
top=$work/tgz/wordfilter-$version-Linux
run_example tar.gz "$top/share/doc/wordfilter/examples/Input.txt" "$top/bin/wordfilter"
check_manual tar.gz "$top/share/man/man1/wordfilter.1"
check_docs tar.gz "$top/share/doc/wordfilter"

echo "-- the .zip"
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$first/$zip")
top=$work/zip/wordfilter-$version-win64
check_docs zip "$top"
grep -q '<title>WORDFILTER(1)</title>' "$top/wordfilter.html"
grep -q "wordfilter $version" "$top/wordfilter.html"
echo "zip: manual page wordfilter.html"
start_wine "$top/wordfilter.exe"
run_example zip "$top/examples/Input.txt" "$top/wordfilter.exe" "$wine"
