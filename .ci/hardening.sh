#!/usr/bin/env bash
# Checks the hardening of the programs that the packages ship, each read
# from its package and from the build folder that made it (paths from the
# top of the repository, or absolute):
#
#   bash .ci/hardening.sh --build=FOLDER [PACKAGE...] [--build=FOLDER [PACKAGE...]]...
#
# Each --build names the build folder of the packages after it (a
# workflow preset's build/PRESET-build, as cpack left it); a --build with
# no package after it is a build that makes none, whose program is
# checked as it lies there (the 32-bit x86 Linux build of the platforms
# step). Without an argument, or with a package before any --build, it
# says how to call it and exits with status 2.
#
# - a .deb's program, linked dynamically: hardening-check finds it
#   position-independent, stack-protected, with fortified calls,
#   read-only relocations and immediate binding;
# - a .tar.gz's program, static: readelf finds it static-pie (type DYN,
#   no interpreter, flagged PIE and NOW) with read-only relocations. The
#   shipped program keeps no symbols: the build's program, installed and
#   stripped as cpack does it, must be the shipped one byte for byte, and
#   in it (its symbols kept) functions of the program's own code must call
#   __stack_chk_fail and fortified calls (__memcpy_chk, __open_2...);
# - both: a stack that cannot execute, and the note of control-flow
#   protection (x86: IBT, SHSTK; 64-bit ARM: BTI, PAC) in every object of
#   the program's own code in the build folder. The program itself cannot
#   carry it: a program has the note only if every object linked into it
#   has it, and Debian 12's C library start files do not;
# - a .zip's wordfilter.exe: DYNAMIC_BASE and NX_COMPAT, HIGH_ENTROPY_VA
#   for a 64-bit one; the build's wordfilter.exe, stripped as cpack does
#   it, must be the shipped one byte for byte, and in it functions of the
#   program's own code must call __stack_chk_fail. (MinGW-w64 fortifies
#   inline, calling __chk_fail only where a size is too small: the
#   program's code has no such call, and the planted faults show it.)
# - a build alone: its program's own functions call __stack_chk_fail and
#   fortified calls, and its objects carry the control-flow note.
#
# Every finding is listed; the exit status is 1 if there was one. A tool
# that fails is a finding too: nothing passes unread.
. "$(dirname "$0")/prelude.sh" || exit

usage() {
  echo "usage: bash .ci/hardening.sh --build=FOLDER [PACKAGE...]" \
    "[--build=FOLDER [PACKAGE...]]..." >&2
  exit 2
}

# Every argument is read before anything is checked: a package follows a
# --build.
[ $# -gt 0 ] || usage
case $1 in --build=?*) ;; *) usage ;; esac
for argument in "$@"; do
  case $argument in
    --build=?*)
      [ -f "${argument#--build=}/CMakeCache.txt" ] || {
        echo "hardening.sh: ${argument#--build=} is not a build folder (no CMakeCache.txt)" >&2
        usage
      }
      ;;
    -*) usage ;;
  esac
done

need devscripts hardening-check
need binutils readelf
need cmake cmake
need python3 python3
install_needed

work=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-hardening.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=0

# finding NAME MESSAGE: says what NAME lacks.
finding() {
  echo "hardening: FAILED: $1: $2" >&2
  findings=$((findings + 1))
}

# cached BUILD VARIABLE: VARIABLE's value in BUILD's CMake cache; empty
# if the cache has none.
cached() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# machine PROGRAM: PROGRAM's processor, as readelf -h names it.
machine() {
  readelf -h "$1" | sed -n 's/^ *Machine: *//p'
}

# feature_note MACHINE: the note of control-flow protection that
# MACHINE's code must carry, as readelf -n shows it; none if it has none.
feature_note() {
  case $1 in
    *X86-64* | *80386*) echo "x86 feature: IBT, SHSTK" ;;
    *AArch64*) echo "AArch64 feature: BTI, PAC" ;;
  esac
}

# own_objects BUILD TARGET: the objects of TARGET's own code in BUILD, one
# a line: those of TARGET and of the core library it links. Fails if
# either has none.
own_objects() {
  local target objects
  for target in "$2" wordfilter_core; do
    objects=$(find "$1/CMakeFiles/$target.dir" -type f \( -name '*.o' -o -name '*.obj' \) | sort)
    [ -n "$objects" ] || return 1
    echo "$objects"
  done
}

# check_objects NAME BUILD TARGET MACHINE: every object of TARGET's own
# code in BUILD carries MACHINE's control-flow note. An empty MACHINE (a
# readelf that failed) is a finding.
check_objects() {
  local name=$1 note objects object notes count=0 lacking=0
  [ -n "$4" ] || {
    finding "$name" "the processor of its program could not be read"
    return 0
  }
  note=$(feature_note "$4")
  if [ -z "$note" ]; then
    echo "$name: no control-flow note on $4"
    return 0
  fi
  objects=$(own_objects "$2" "$3") || {
    finding "$name" "no objects of $3 in $2"
    return 0
  }
  while read -r object; do
    notes=$(readelf -n "$object") || {
      finding "$name" "readelf -n ${object#"$2"/} failed"
      continue
    }
    if grep -qF "$note" <<<"$notes"; then
      count=$((count + 1))
    else
      finding "$name" "${object#"$2"/} lacks the note '$note'"
      lacking=$((lacking + 1))
    fi
  done <<<"$objects"
  [ "$lacking" -gt 0 ] || echo "$name: '$note' in the $count object(s) of its own code"
}

# own_calls BUILD TARGET PROGRAM CALLEE: each function of TARGET's own
# code that calls (or jumps to) a function whose name matches the
# extended regular expression CALLEE in PROGRAM, an unstripped build of
# TARGET, as "function callee", demangled. The tools are BUILD's own
# (its objdump, nm and c++filt), for its processor.
own_calls() {
  local objdump nm filt objects
  objdump=$(cached "$1" CMAKE_OBJDUMP) nm=$(cached "$1" CMAKE_NM)
  filt=${objdump%objdump}c++filt
  objects=$(own_objects "$1" "$2") || return 1
  # shellcheck disable=SC2086 # one object a line, paths without spaces
  "$nm" --defined-only $objects >"$work/symbols" || return 1
  awk 'NF == 3 && $2 ~ /^[TtWw]$/ { print $3 }' "$work/symbols" | sort -u >"$work/own"
  "$objdump" -d --no-show-raw-insn "$3" >"$work/code" || return 1
  awk -v callee="$4" '
    NR == FNR { own[$0] = 1; next }
    /^[0-9a-f]+ <.*>:$/ { function_name = substr($2, 2, length($2) - 3); next }
    (function_name in own) && match($0, "<(" callee ")(@plt)?>$") {
      print function_name, substr($0, RSTART + 1, RLENGTH - 2)
    }' "$work/own" "$work/code" | sort -u >"$work/calls"
  awk '{ print $1 }' "$work/calls" | "$filt" -p | paste -d ' ' - <(awk '{ print $2 }' "$work/calls")
}

# expect_calls NAME BUILD TARGET PROGRAM CALLEE SHOWN LACKING: some
# function of TARGET's own code in PROGRAM calls CALLEE (own_calls); says
# which, after SHOWN, or finds that none LACKING.
expect_calls() {
  local calls
  calls=$(own_calls "$2" "$3" "$4" "$5") || {
    finding "$1" "the code of ${4#"$2"/} could not be read"
    return 0
  }
  if [ -n "$calls" ]; then
    echo "$1: $6: $(paste -sd ',' <<<"$calls" | sed 's/,/, /g')"
  else
    finding "$1" "no function of its own code $7"
  fi
}

# check_own_code NAME BUILD TARGET PROGRAM FORTIFIED: in PROGRAM,
# TARGET's unstripped build in BUILD, functions of its own code call the
# stack protector's __stack_chk_fail, and with FORTIFIED (yes or no)
# fortified calls.
check_own_code() {
  expect_calls "$1" "$2" "$3" "$4" '_*__stack_chk_fail' "stack protector" \
    "calls __stack_chk_fail: no stack protector"
  [ "$5" = yes ] || return 0
  expect_calls "$1" "$2" "$3" "$4" '_*__[a-z0-9_]+_chk|_*__open(64)?_2' "fortified calls" \
    "makes a fortified call: no _FORTIFY_SOURCE"
}

# shipped_build NAME BUILD SHIPPED FILE: BUILD's program, installed (the
# program component) and stripped as cpack installs it, is SHIPPED byte
# for byte; FILE is its path below the installed prefix. Returns 1 if
# not, after saying so.
shipped_build() {
  local source epoch prefix=$work/$1-installed
  source=$(cached "$2" wordfilter_SOURCE_DIR)
  # package_time.cmake: the strip of a Windows program writes this time.
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}
  env -u DESTDIR SOURCE_DATE_EPOCH="$epoch" cmake --install "$2" --component program \
    --prefix "$prefix" --strip >"$work/install.log" || {
    cat "$work/install.log" >&2
    finding "$1" "cmake --install --strip of $2 failed"
    return 1
  }
  cmp -s "$prefix/$4" "$3" || {
    finding "$1" "the program of $2, stripped, is not the shipped one: its symbols tell nothing"
    return 1
  }
  echo "$1: the program of $2, stripped as cpack strips it, is the shipped one"
}

# check_elf NAME PROGRAM: what both Linux programs must have: read-only
# relocations resolved at the start and a stack that cannot execute.
check_elf() {
  local name=$1 headers dynamic
  headers=$(readelf -lW "$2") || { finding "$name" "readelf -l failed"; return 0; }
  dynamic=$(readelf -dW "$2") || { finding "$name" "readelf -d failed"; return 0; }
  grep -q '^ *GNU_RELRO ' <<<"$headers" || finding "$name" "no read-only relocations"
  grep -Eq '\(FLAGS_1\).* NOW' <<<"$dynamic" || finding "$name" "no immediate binding"
  grep -Eq '^ *GNU_STACK .* RW +0x' <<<"$headers" ||
    finding "$name" "no stack, or an executable one"
}

# check_deb NAME DEB BUILD: its program, linked dynamically.
check_deb() {
  local name=$1 program report field target
  dpkg-deb -x "$2" "$work/$name"
  program=$work/$name/usr/bin/wordfilter
  report=$(hardening-check --nocfprotection "$program") || true
  echo "$report"
  for field in "Position Independent Executable" "Stack protected" \
    "Fortify Source functions" "Read-only relocations" "Immediate binding"; do
    grep -q "^ $field: yes" <<<"$report" || finding "$name" "hardening-check: $field is not yes"
  done
  check_elf "$name" "$program"
  # wordfilter_dynamic where the tar.gz's program is static.
  target=wordfilter_dynamic
  [ -d "$3/CMakeFiles/$target.dir" ] || target=wordfilter
  check_objects "$name" "$3" "$target" "$(machine "$program")"
}

# check_tgz NAME TGZ BUILD: its program, static-pie.
check_tgz() {
  local name=$1 program headers dynamic
  mkdir "$work/$name"
  tar -xzf "$2" -C "$work/$name"
  program=$work/$name/$(basename "$2" .tar.gz)/bin/wordfilter
  headers=$(readelf -hlW "$program") || { finding "$name" "readelf -hl failed"; return 0; }
  dynamic=$(readelf -dW "$program") || { finding "$name" "readelf -d failed"; return 0; }
  grep -Eq '^ *Type: +DYN ' <<<"$headers" || finding "$name" "not position-independent"
  if grep -q '^ *INTERP ' <<<"$headers"; then finding "$name" "not static: it names a loader"; fi
  grep -Eq '\(FLAGS_1\).* PIE' <<<"$dynamic" || finding "$name" "not flagged PIE"
  check_elf "$name" "$program"
  if shipped_build "$name" "$3" "$program" bin/wordfilter; then
    check_own_code "$name" "$3" wordfilter "$3/wordfilter" yes
  fi
  check_objects "$name" "$3" wordfilter "$(machine "$program")"
}

# check_zip NAME ZIP BUILD: its wordfilter.exe.
check_zip() {
  local name=$1 program objdump headers flag flags=(DYNAMIC_BASE NX_COMPAT)
  mkdir "$work/$name"
  python3 -m zipfile -e "$2" "$work/$name"
  program=$work/$name/$(basename "$2" .zip)/wordfilter.exe
  objdump=$(cached "$3" CMAKE_OBJDUMP)
  headers=$("$objdump" -p "$program") || { finding "$name" "objdump -p failed"; return 0; }
  grep -Eq '^Magic[[:space:]]+020b' <<<"$headers" && flags+=(HIGH_ENTROPY_VA)
  for flag in "${flags[@]}"; do
    grep -Eq "^[[:space:]]+$flag\$" <<<"$headers" || finding "$name" "no $flag"
  done
  if shipped_build "$name" "$3" "$program" wordfilter.exe; then
    check_own_code "$name" "$3" wordfilter "$3/wordfilter.exe" no
  fi
}

# check_build BUILD: the program of a build that makes no package.
check_build() {
  local name
  name=$(basename "$1")
  echo "-- hardening of the build $name"
  before=$findings
  check_own_code "$name" "$1" wordfilter "$1/wordfilter" yes
  check_objects "$name" "$1" wordfilter "$(machine "$1/wordfilter")"
  [ "$findings" -ne "$before" ] ||
    echo "$name: stack protector, fortified calls, control-flow note of its own code"
}

build="" packages=0
for argument in "$@" --build=; do
  case $argument in
    --build=*)
      # The build before this one made no package: its own program.
      [ -z "$build" ] || [ "$packages" -gt 0 ] || check_build "$build"
      build=${argument#--build=} packages=0
      continue
      ;;
  esac
  packages=$((packages + 1))
  name=$(basename "$argument")
  echo "-- hardening of $name"
  before=$findings
  case $argument in
    *.deb)
      check_deb "$name" "$argument" "$build"
      what="hardening-check's five, the control-flow note of its objects"
      ;;
    *.tar.gz)
      check_tgz "$name" "$argument" "$build"
      what="static-pie, stack protector and fortified calls, the control-flow note of its objects"
      ;;
    *.zip)
      check_zip "$name" "$argument" "$build"
      what="its PE flags and stack protector"
      ;;
    *) finding "$name" "not a .deb, .tar.gz or .zip" ;;
  esac
  [ "$findings" -ne "$before" ] || echo "$name: $what"
done
if [ "$findings" -gt 0 ]; then
  echo "hardening: $findings finding(s)" >&2
  exit 1
fi
echo "hardening: every program has its protections"
