#!/usr/bin/env bash
# Checks the hardening of the programs that the packages ship, each taken
# out of its package (paths from the top of the repository, or absolute):
#
#   bash .ci/hardening.sh PACKAGE...
#
# - a .deb's program, linked dynamically: hardening-check finds it
#   position-independent, stack-protected, with fortified calls,
#   read-only relocations and immediate binding;
# - a .tar.gz's program, static: readelf finds it static-pie (type DYN,
#   no interpreter, flagged PIE and NOW) with read-only relocations. A
#   static program carries no symbols that show the stack protector or
#   the fortified calls; its objects are built with the same flags as the
#   .deb's program, where hardening-check sees both;
# - both: a stack that cannot execute, and the note of control-flow
#   protection (x86: IBT, SHSTK; 64-bit ARM: BTI, PAC) wherever the C
#   library's start files carry it: a program has the note only if every
#   object linked into it has it. Debian 12's do not, so there the check
#   says it was passed over;
# - a .zip's wordfilter.exe: DYNAMIC_BASE and NX_COMPAT, HIGH_ENTROPY_VA
#   for a 64-bit one, and the stack protector (libssp's message).
#
# Every finding is listed; the exit status is 1 if there was one.
. "$(dirname "$0")/prelude.sh" || exit

need devscripts hardening-check
need binutils readelf
need binutils-mingw-w64-x86-64 x86_64-w64-mingw32-objdump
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

# elf_feature_note PROGRAM: the note of control-flow protection that
# PROGRAM's processor has, as readelf -n shows it; none if it has none.
elf_feature_note() {
  case $(readelf -h "$1" | sed -n 's/^ *Machine: *//p') in
    *X86-64* | *80386*) echo "x86 feature: IBT, SHSTK" ;;
    *AArch64*) echo "AArch64 feature: BTI, PAC" ;;
  esac
}

# start_file_of PROGRAM FILE: the path of the C library's start FILE
# (Scrt1.o, rcrt1.o) for PROGRAM's processor, as its compiler finds it;
# empty if there is no such compiler here.
start_file_of() {
  local compiler
  case $(readelf -h "$1" | sed -n 's/^ *Machine: *//p') in
    *X86-64*) compiler=x86_64-linux-gnu-gcc ;;
    *AArch64*) compiler=aarch64-linux-gnu-gcc ;;
    *) return 0 ;;
  esac
  command -v "$compiler" >/dev/null || return 0
  "$compiler" -print-file-name="$2"
}

# check_elf NAME PROGRAM START_FILE: what both Linux programs must have:
# read-only relocations resolved at the start, a stack that cannot
# execute, and the control-flow note if START_FILE has it.
check_elf() {
  local name=$1 program=$2 note start
  readelf -lW "$program" | grep -q '^ *GNU_RELRO ' || finding "$name" "no read-only relocations"
  readelf -dW "$program" | grep -Eq '\(FLAGS_1\).* NOW' || finding "$name" "no immediate binding"
  readelf -lW "$program" | grep -Eq '^ *GNU_STACK .* RW +0x' ||
    finding "$name" "no stack, or an executable one"
  note=$(elf_feature_note "$program")
  [ -n "$note" ] || return 0
  start=$(start_file_of "$program" "$3")
  if [ -n "$start" ] && [ -f "$start" ] && readelf -n "$start" | grep -qF "$note"; then
    readelf -n "$program" | grep -qF "$note" || finding "$name" "no '$note' note"
    echo "$name: $note"
  else
    echo "$name: '$note' not checked: the C library's $3 does not carry it"
  fi
}

# check_deb DEB: its program, linked dynamically.
check_deb() {
  local name program report field
  name=$(basename "$1")
  dpkg-deb -x "$1" "$work/$name"
  program=$work/$name/usr/bin/wordfilter
  report=$(hardening-check --nocfprotection "$program" || true)
  echo "$report"
  for field in "Position Independent Executable" "Stack protected" \
    "Fortify Source functions" "Read-only relocations" "Immediate binding"; do
    grep -q "^ $field: yes" <<<"$report" || finding "$name" "hardening-check: $field is not yes"
  done
  check_elf "$name" "$program" Scrt1.o
}

# check_tgz TGZ: its program, static-pie.
check_tgz() {
  local name program
  name=$(basename "$1")
  mkdir "$work/$name"
  tar -xzf "$1" -C "$work/$name"
  program=$work/$name/$(basename "$1" .tar.gz)/bin/wordfilter
  readelf -h "$program" | grep -Eq '^ *Type: +DYN ' || finding "$name" "not position-independent"
  ! readelf -lW "$program" | grep -q '^ *INTERP ' || finding "$name" "not static: it names a loader"
  readelf -dW "$program" | grep -Eq '\(FLAGS_1\).* PIE' || finding "$name" "not flagged PIE"
  check_elf "$name" "$program" rcrt1.o
}

# check_zip ZIP: its wordfilter.exe.
check_zip() {
  local name program headers flag flags=(DYNAMIC_BASE NX_COMPAT)
  name=$(basename "$1")
  mkdir "$work/$name"
  python3 -m zipfile -e "$1" "$work/$name"
  program=$work/$name/$(basename "$1" .zip)/wordfilter.exe
  headers=$(x86_64-w64-mingw32-objdump -p "$program")
  grep -Eq '^Magic[[:space:]]+020b' <<<"$headers" && flags+=(HIGH_ENTROPY_VA)
  for flag in "${flags[@]}"; do
    grep -Eq "^[[:space:]]+$flag\$" <<<"$headers" || finding "$name" "no $flag"
  done
  grep -aqF '*** stack smashing detected ***' "$program" || finding "$name" "no stack protector"
}

for package in "$@"; do
  echo "-- hardening of $(basename "$package")"
  before=$findings
  case $package in
    *.deb)
      check_deb "$package"
      what="hardening-check's five"
      ;;
    *.tar.gz)
      check_tgz "$package"
      what=static-pie
      ;;
    *.zip)
      check_zip "$package"
      what="its PE flags and stack protector"
      ;;
    *) finding "$package" "not a .deb, .tar.gz or .zip" ;;
  esac
  [ "$findings" -ne "$before" ] || echo "$(basename "$package"): $what"
done
if [ "$findings" -gt 0 ]; then
  echo "hardening: $findings finding(s)" >&2
  exit 1
fi
echo "hardening: every program has its protections"
