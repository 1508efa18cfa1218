#!/usr/bin/env bash
# Packages. Makes the packages of the last commit twice, with the
# README's commands (one workflow preset a platform), from two clones in
# different folders, one after the other and under different umasks:
# every package, program and SHA256SUMS must come out byte for byte the
# same, and each SHA256SUMS must check. Then checks the packages as a user
# gets them: lintian -I --pedantic finds nothing in the .deb, which
# names its dependencies and holds the changelog, the copyright file and
# both compressed manual pages; each .deb installs into a scratch root,
# and its program, the program of each .tar.gz and, under Wine, the .exe
# of each .zip write the exact report of the example job; both manual
# pages are clean and show the version, and man -L ko shows the Korean
# one; each zip holds both pages rendered as HTML; every package holds
# both READMEs and no developer document. The packages for x86-64 Linux
# and Windows come with siblings that hold the same files: a .deb and a
# .tar.gz for 64-bit ARM Linux, whose program runs under qemu-user, and a
# .zip for 32-bit Windows. Each Windows installer, beside its zip, is
# installed, run through Path and uninstalled under Wine (.ci/installer.sh).
# Last, .ci/hardening.sh checks the hardening of every package's program,
# from the package and from the build folder that made it.
. "$(dirname "$0")/prelude.sh" || exit

. .ci/wine.sh
. .ci/installer.sh
# The packages build no test: no GoogleTest. Python runs the checks.
need cmake cmake
need g++ g++
need python3 python3
need git git
need_manual_tools
need strip-nondeterminism strip-nondeterminism
need lintian lintian
need nsis makensis
need g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++
need g++-mingw-w64-i686 i686-w64-mingw32-g++
need_wine win32
need g++-aarch64-linux-gnu aarch64-linux-gnu-g++
need qemu-user-static qemu-aarch64-static
# The arm64 C library: dpkg-shlibdeps names it, and the arm64 .deb's
# program runs on it under qemu-user.
need libc6:arm64 /lib/ld-linux-aarch64.so.1
install_needed

repo=$PWD
work=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-package.XXXXXX")
# cleanup stops Wine and removes the scratch folder, each whatever the
# other did.
cleanup() {
  stop_wine || echo "package: Wine could not be stopped" >&2
  rm -rf "$work"
}
trap cleanup EXIT
# The temporary files of the tools below go into the scratch folder too:
# lintian leaves some behind.
mkdir "$work/tmp"
export TMPDIR=$work/tmp

# fail MESSAGE: says what is wrong and ends the step.
fail() {
  echo "$*" >&2
  exit 1
}

# The packages are made by the README's commands, one workflow preset
# each (configure, build, cpack), into build/PRESET, beside their
# SHA256SUMS: the .deb and the .tar.gz of this machine, the two zips and
# the 64-bit ARM .deb and .tar.gz.
version=$(sed -n 's/^project(wordfilter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build/packages/wordfilter_${version}_$(dpkg --print-architecture).deb
tgz=build/packages/wordfilter-$version-Linux.tar.gz
zip=build/packages-windows/wordfilter-$version-win64.zip
exe=build/packages-windows/wordfilter-$version-win64.exe
arm64_deb=build/packages-linux-arm64/wordfilter_${version}_arm64.deb
arm64_tgz=build/packages-linux-arm64/wordfilter-$version-Linux-aarch64.tar.gz
win32_zip=build/packages-windows-i686/wordfilter-$version-win32.zip
win32_exe=build/packages-windows-i686/wordfilter-$version-win32.exe
presets=(packages packages-windows packages-linux-arm64 packages-windows-i686)
# Each preset builds in build/PRESET-build.
built=(build/packages-build/wordfilter "$deb" "$tgz" build/packages/SHA256SUMS
  build/packages-windows-build/wordfilter.exe "$zip" "$exe" build/packages-windows/SHA256SUMS
  build/packages-linux-arm64-build/wordfilter "$arm64_deb" "$arm64_tgz"
  build/packages-linux-arm64/SHA256SUMS
  build/packages-windows-i686-build/wordfilter.exe "$win32_zip" "$win32_exe"
  build/packages-windows-i686/SHA256SUMS)

# build_and_package FOLDER UMASK: a clone of the last commit in FOLDER,
# its packages made with each workflow preset.
build_and_package() {
  local folder=$1 preset
  timeout 120 git clone -q "$repo" "$folder"
  (
    cd "$folder" || exit
    umask "$2"
    export CMAKE_BUILD_PARALLEL_LEVEL=2
    for preset in "${presets[@]}"; do
      timeout 1800 cmake --workflow --preset "$preset" >/dev/null
    done
    sha256sum "${built[@]}"
  )
}

echo "-- build and package twice"
first=$work/first/wordfilter
second=$work/second-build/in-another-folder/wordfilter
build_and_package "$first" 022 >"$work/first.sha256"
build_and_package "$second" 077 >"$work/second.sha256"
# A clone of a worktree takes what its HEAD names: it must be this commit.
for clone in "$first" "$second"; do
  [ "$(git -C "$clone" rev-parse HEAD)" = "$(git rev-parse HEAD)" ] ||
    fail "$clone does not hold the last commit $(git rev-parse HEAD)"
done
echo "first clone ($first):"
cat "$work/first.sha256"
echo "second clone ($second):"
cat "$work/second.sha256"
diff "$work/first.sha256" "$work/second.sha256" || fail "the two builds differ"
echo "identical"

# check_sums FOLDER PACKAGE...: FOLDER holds the PACKAGEs and SHA256SUMS
# and nothing else; its SHA256SUMS names exactly the PACKAGEs, by their
# bare names, and sha256sum -c passes there. The CMake cache of its build
# folder, FOLDER-build, shows that the build never looked for GoogleTest.
check_sums() {
  local folder=$1 cache
  shift
  (cd "$folder" && sha256sum --check --strict SHA256SUMS) ||
    fail "$folder: sha256sum -c SHA256SUMS fails"
  diff <(printf '%s\n' "$@" | LC_ALL=C sort) \
    <(sed 's/^[0-9a-f]\{64\}  //' "$folder/SHA256SUMS" | LC_ALL=C sort) ||
    fail "$folder/SHA256SUMS does not name exactly the packages"
  diff <(printf '%s\n' "$@" SHA256SUMS | LC_ALL=C sort) \
    <(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort) ||
    fail "$folder holds more than the packages and SHA256SUMS"
  # Read first: a cache that cannot be read is no sign of a build that
  # never looked.
  cache=$(cat "$folder-build/CMakeCache.txt") ||
    fail "$folder: $folder-build/CMakeCache.txt cannot be read"
  if grep -Ei '^(GTest|GTEST)' <<<"$cache"; then
    fail "$folder: the package build looked for GoogleTest"
  fi
}

echo "-- SHA256SUMS"
check_sums "$first/build/packages" "$(basename "$deb")" "$(basename "$tgz")"
check_sums "$first/build/packages-windows" "$(basename "$zip")" "$(basename "$exe")"
check_sums "$first/build/packages-linux-arm64" "$(basename "$arm64_deb")" "$(basename "$arm64_tgz")"
check_sums "$first/build/packages-windows-i686" "$(basename "$win32_zip")" \
  "$(basename "$win32_exe")"

# run_example NAME INPUT PROGRAM [LAUNCHER...]: INPUT, the example job as
# the package holds it, must be the repository's; PROGRAM, run through
# LAUNCHER if given (a command and its arguments), must write its exact
# report, which the end-to-end table's "example job" case checks.
run_example() {
  local name=$1 input=$2 program=$3 word launcher=()
  shift 3
  for word in "$@"; do
    launcher+=("--launcher=$word")
  done
  cmp "$input" examples/Input.txt
  timeout 900 python3 tests/e2e/run_cases.py "$program" "${launcher[@]}" --case "example job" \
    </dev/null
  echo "$name: exact report"
}

# check_manual NAME PAGE SUMMARY: the installed page renders to a manual
# whose NAME line is "wordfilter", a dash and a summary that matches
# SUMMARY (a Perl regular expression); it is clean for mandoc and shows
# the version.
check_manual() {
  local text
  text=$(LC_ALL=C.UTF-8 mandoc -Tutf8 "$2" | LC_ALL=C.UTF-8 col -bx)
  { grep -q '^NAME' <<<"$text" && LC_ALL=C.UTF-8 grep -qP "^ +wordfilter . $3" <<<"$text"; } ||
    fail "$1: the manual page ${2#"$work"/} does not render"
  python3 tests/docs/manual_page.py "$2" "$version"
  echo "$1: manual page ${2#"$work"/} renders"
}

# The English and the Korean page, as check_manual wants them.
english_summary='filter a list of words'
korean_summary='.*\p{Hangul}'

# shown_by_man ARG...: what man shows, as plain text 80 columns wide.
shown_by_man() {
  env -u MANOPT MANWIDTH=80 LC_ALL=C.UTF-8 MANPAGER=cat PAGER=cat man "$@"
}

# check_korean_man NAME MAN_DIR: with MAN_DIR (an installed share/man) as
# its only folder, `man -L ko wordfilter` shows the page in MAN_DIR/ko/man1,
# whose NAME line is in Korean.
check_korean_man() {
  local name=$1 page korean
  page=$(compgen -G "$2/ko/man1/wordfilter.1*") || fail "$name: no Korean manual page in $2"
  korean=$(MANPATH=$2 shown_by_man -L ko wordfilter)
  [ "$korean" = "$(shown_by_man -l "$page")" ] ||
    fail "$name: man -L ko wordfilter does not show ${page#"$work"/}"
  LC_ALL=C.UTF-8 grep -qP "^ +wordfilter . $korean_summary" <<<"$korean" ||
    fail "$name: man -L ko wordfilter shows a page whose NAME line is not in Korean"
  echo "$name: man -L ko wordfilter shows the Korean page"
}

# check_docs NAME FOLDER: FOLDER holds both READMEs as in the repository,
# and no developer document.
check_docs() {
  cmp "$2/README.md" README.md
  cmp "$2/README.ko.md" README.ko.md
  [ ! -e "$2/DEVELOPING.md" ] || fail "$1: holds DEVELOPING.md"
  echo "$1: README.md and README.ko.md"
}

# members PACKAGE: the names of the files and folders in PACKAGE, below
# its top folder (a .tar.gz and a .zip hold one named after the package).
members() {
  case $1 in
    *.deb) dpkg-deb --contents "$1" | awk '{print $NF}' ;;
    *) cmake -E tar tf "$1" | sed 's|^[^/]*/*||' ;;
  esac | sed '/^$/d' | sort
}

# same_members NAME PACKAGE SIBLING: both packages hold the same files.
# The lists go through files: a process substitution would hide a failure
# to read a package.
same_members() {
  members "$2" >"$work/$1.members"
  members "$3" >"$work/$1.sibling-members"
  diff "$work/$1.members" "$work/$1.sibling-members" ||
    fail "$1: does not hold the same files as $(basename "$3")"
  echo "$1: the same files as $(basename "$3")"
}

# check_deb NAME DEB [LAUNCHER...]: DEB's fields and lintian's verdict,
# then, installed, its program run through LAUNCHER, its manual page and
# its documents.
check_deb() {
  local name=$1 deb=$2 root=$work/$1-root doc man field arch depend depends package relation wanted
  local have tags depends_field dynamic
  shift 2
  echo "-- the $name"
  dpkg-deb --info "$deb"
  for field in Package:wordfilter Version:$version Section:utils; do
    [ "$(dpkg-deb --field "$deb" "${field%%:*}")" = "${field#*:}" ] ||
      fail "$name: ${field%%:*} is not ${field#*:}"
  done
  [ -n "$(dpkg-deb --field "$deb" Description)" ] || fail "$name: no description"
  # The program is linked dynamically, and dpkg-shlibdeps names the C
  # library among its dependencies.
  depends_field=$(dpkg-deb --field "$deb" Depends) || fail "$name: dpkg-deb cannot read Depends"
  grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends_field" ||
    fail "$name: Depends does not name libc6: $depends_field"
  echo "-- lintian"
  tags=$(lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb") ||
    fail "$name: lintian -I --pedantic reports: $tags"
  [ -z "$tags" ] || fail "$name: lintian -I --pedantic reports: $tags"
  echo "$name: no tag from lintian -I --pedantic"
  # This machine, where its program runs below, meets each dependency
  # with its packages of the .deb's architecture.
  arch=$(dpkg-deb --field "$deb" Architecture)
  IFS=, read -ra depends <<<"$depends_field"
  for depend in "${depends[@]}"; do
    read -r package relation wanted <<<"$(tr -d '()' <<<"$depend")"
    have=$(dpkg-query -W -f '${Version}\n' "$package:$arch" 2>/dev/null ||
      dpkg-query -W -f '${Version}\n' "$package" | head -n 1)
    [ -z "${relation:-}" ] || dpkg --compare-versions "$have" "$relation" "$wanted" ||
      fail "$name: depends on $depend; this machine has $package $have"
  done
  if [ "$(id -u)" -eq 0 ]; then
    # Installed by dpkg, into a scratch root with its own package database,
    # which takes the package's architecture. That database knows none of
    # the libraries the .deb depends on, which this machine has (checked
    # above).
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    [ "$arch" = "$(dpkg --print-architecture)" ] || dpkg --root="$root" --add-architecture "$arch"
    timeout 120 dpkg --root="$root" --log="$work/dpkg.log" --force-depends -i "$deb"
  else
    dpkg-deb -x "$deb" "$root"
  fi
  run_example "$name" "$root/usr/share/doc/wordfilter/examples/Input.txt" \
    "$root/usr/bin/wordfilter" "$@"
  dynamic=$(readelf -d "$root/usr/bin/wordfilter") ||
    fail "$name: readelf cannot read the program"
  grep -q '(NEEDED)' <<<"$dynamic" || fail "$name: the program is not linked dynamically"
  doc=$root/usr/share/doc/wordfilter
  man=$root/usr/share/man
  gzip -t "$man/man1/wordfilter.1.gz" "$man/ko/man1/wordfilter.1.gz" "$doc/changelog.gz"
  { [ ! -e "$man/man1/wordfilter.1" ] && [ ! -e "$man/ko/man1/wordfilter.1" ]; } ||
    fail "$name: holds a manual page uncompressed"
  zcat "$doc/changelog.gz" | cmp - changelog
  cmp "$doc/copyright" copyright
  check_manual "$name" "$man/man1/wordfilter.1.gz" "$english_summary"
  check_manual "$name" "$man/ko/man1/wordfilter.1.gz" "$korean_summary"
  check_korean_man "$name" "$man"
  check_docs "$name" "$doc"
}

# check_tgz NAME TGZ [LAUNCHER...]: unpacked, TGZ's program run through
# LAUNCHER, its manual page and its documents.
check_tgz() {
  local name=$1 tgz=$2 top
  shift 2
  echo "-- the $name"
  mkdir "$work/$name"
  tar -xzf "$tgz" -C "$work/$name"
  top=$work/$name/$(basename "$tgz" .tar.gz)
  run_example "$name" "$top/share/doc/wordfilter/examples/Input.txt" "$top/bin/wordfilter" "$@"
  check_manual "$name" "$top/share/man/man1/wordfilter.1" "$english_summary"
  check_manual "$name" "$top/share/man/ko/man1/wordfilter.1" "$korean_summary"
  check_korean_man "$name" "$top/share/man"
  check_docs "$name" "$top/share/doc/wordfilter"
  cmp "$top/share/doc/wordfilter/copyright" copyright
  cmp "$top/share/doc/wordfilter/changelog" changelog
}

# check_html NAME HTML SOURCE LANGUAGE: HTML is the manual page SOURCE, with
# this version, rendered by cmake/manual_html.cmake, in LANGUAGE; its
# internal links resolve (tests/docs/html_manual.py).
check_html() {
  local page
  page=$work/$1-$(basename "$3")
  { grep -q '<title>WORDFILTER(1)</title>' "$2" && grep -q "wordfilter $version" "$2"; } ||
    fail "$1: $(basename "$2") is not the manual page of wordfilter $version"
  sed "s/@PROJECT_VERSION@/$version/" "$3" >"$page"
  cmake -DMANDOC=mandoc "-DPAGE=$page" "-DLANGUAGE=$4" "-DOUTPUT=$page.html" \
    -P cmake/manual_html.cmake
  cmp "$page.html" "$2" || fail "$1: $(basename "$2") is not $3 rendered"
  python3 tests/docs/html_manual.py "$2" "$4"
  echo "$1: manual page $(basename "$2")"
}

# check_zip NAME ZIP: unpacked, ZIP's documents, its manual pages and its
# program under Wine.
check_zip() {
  local name=$1 zip=$2 top
  echo "-- the $name"
  mkdir "$work/$name"
  (cd "$work/$name" && cmake -E tar xf "$zip")
  top=$work/$name/$(basename "$zip" .zip)
  check_docs "$name" "$top"
  cmp "$top/copyright.txt" copyright
  cmp "$top/changelog.txt" changelog
  check_html "$name" "$top/wordfilter.html" doc/wordfilter.1 en
  check_html "$name" "$top/wordfilter.ko.html" doc/wordfilter.ko.1 ko
  start_wine "$top/wordfilter.exe"
  run_example "$name" "$top/examples/Input.txt" "$top/wordfilter.exe" "$wine"
  stop_wine
}

check_deb deb "$first/$deb"
check_tgz tar.gz "$first/$tgz"
check_zip zip "$first/$zip"
# The installers are 32-bit programs: the 64-bit one installs the 64-bit
# program under the 64-bit Program Files and registers it in the 64-bit
# registry, the 32-bit one under Program Files (x86) and in the 32-bit
# registry.
check_installer installer "$first/$exe" 'C:\Program Files\wordfilter' 64 \
  "$work/zip/$(basename "$zip" .zip)"

check_deb arm64.deb "$first/$arm64_deb" qemu-aarch64-static
same_members arm64.deb "$first/$arm64_deb" "$first/$deb"
check_tgz arm64.tar.gz "$first/$arm64_tgz" qemu-aarch64-static
same_members arm64.tar.gz "$first/$arm64_tgz" "$first/$tgz"
check_zip win32.zip "$first/$win32_zip"
same_members win32.zip "$first/$win32_zip" "$first/$zip"
check_installer win32.installer "$first/$win32_exe" 'C:\Program Files (x86)\wordfilter' 32 \
  "$work/win32.zip/$(basename "$win32_zip" .zip)"

# Each package beside the build folder that made it, whose unstripped
# program and objects show what the shipped program keeps no trace of.
bash .ci/hardening.sh --build="$first/build/packages-build" "$first/$deb" "$first/$tgz" \
  --build="$first/build/packages-windows-build" "$first/$zip" \
  --build="$first/build/packages-windows-i686-build" "$first/$win32_zip" \
  --build="$first/build/packages-linux-arm64-build" "$first/$arm64_deb" "$first/$arm64_tgz"
