# shellcheck shell=bash
# The Windows installer as the machines it will meet use it, under Wine.
# Sourced by .ci/package.sh, after .ci/wine.sh, for its function
#
#   check_installer NAME INSTALLER FOLDER VIEW ZIP_FOLDER
#
# which runs INSTALLER through a table of cases (installer_cases, below),
# each from a known machine state: a copy of one fresh Wine prefix made
# for the installer (its files hard links, its registry files copied,
# since Wine rewrites those), set up by the case (Path's text and type,
# an earlier install), then installed silently and uninstalled silently.
# FOLDER is the default folder of an install for all users (a Windows
# path), VIEW the view of the registry (32 or 64) that the installer
# registers its uninstaller in, ZIP_FOLDER the unpacked zip whose files
# an install must put in its folder. After each install and each
# uninstall, the case checks the status, the Path of all users and of the
# user byte for byte with its type (read through reg export by
# .ci/registry.py), the files, the Start-menu shortcuts and the
# registrations; the first case also runs wordfilter from a new cmd
# through Path. The 64-bit installer is also tried on 32-bit Windows (a
# WINEARCH=win32 prefix), which it must refuse. Needs fail from
# package.sh; works in start_wine's folder.

# The keys as reg export names them.
installer_system_key='HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
installer_user_key='HKEY_CURRENT_USER\Environment'
installer_registration='Software\Microsoft\Windows\CurrentVersion\Uninstall\wordfilter'

# The state of the table: the installer, its zip, its default folder and
# view, the pristine prefix, and the case being run, its prefix and its
# scratch folder.
installer_name=""
installer_exe=""
installer_zip=""
installer_default=""
installer_view=""
installer_pristine=""
installer_case_name=""
installer_case_folder=""
# The Path of all users in the fresh prefix: its type, a line end, its text.
installer_fresh=""

# installer_wine ARG...: runs "$wine" ARG... in the case's prefix, quietly,
# five minutes at most, and returns its status. Wine joins the arguments
# with spaces into the command line: a folder with spaces, which NSIS's
# /D= and _?= want unquoted and last, is passed split into its words.
installer_wine() {
  # shellcheck disable=SC2154 # start_wine (.ci/wine.sh) sets $wine
  timeout 300 "$wine" "$@" </dev/null >/dev/null 2>&1
}

# installer_windows_path FILE: FILE (a Linux path) as Wine's Z: drive names it.
installer_windows_path() {
  local path=${1//\//\\}
  echo "Z:$path"
}

# installer_linux_path FOLDER: the Windows path FOLDER on drive C: of the
# case's prefix, as a Linux path.
installer_linux_path() {
  local path=${1#[Cc]:\\}
  echo "$WINEPREFIX/drive_c/${path//\\//}"
}

# installer_export KEY VIEW: reg export of KEY in the VIEW (32 or 64) of
# the registry into the case's export.reg; fails if reg fails.
installer_export() {
  local file=$installer_case_folder/export.reg
  rm -f "$file"
  { installer_wine reg export "$1" "$(installer_windows_path "$file")" /y "/reg:$2" &&
    [ -s "$file" ]; } || fail "$installer_case_name: reg export $1 /reg:$2 failed"
}

# installer_path KEY: the Path of KEY (installer_system_key or
# installer_user_key): its type, a line end and its text, or "absent".
installer_path() {
  installer_export "$1" 64
  python3 .ci/registry.py value "$installer_case_folder/export.reg" "$1" Path ||
    fail "$installer_case_name: the export of $1 cannot be read"
}

# installer_registration_folder ROOT VIEW: the folder that the
# registration under ROOT (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER) in
# VIEW names, or "absent" if there is none. Exports the parent key, which
# always exists, so that a missing registration and a failing reg differ.
installer_registration_folder() {
  local parent='Software\Microsoft\Windows\CurrentVersion' found
  installer_export "$1\\$parent" "$2"
  found=$(python3 .ci/registry.py value "$installer_case_folder/export.reg" \
    "$1\\$installer_registration" InstallLocation) ||
    fail "$installer_case_name: the export of $1\\$parent cannot be read"
  if [ "$found" = absent ]; then
    echo absent
  else
    [ "${found%%$'\n'*}" = REG_SZ ] || fail "$installer_case_name: InstallLocation is $found"
    echo "${found#*$'\n'}"
  fi
}

# installer_set_path KEY TYPE TEXT: sets the Path of KEY to TEXT, of TYPE,
# through a .reg file (a command line holds 32,767 characters at most).
installer_set_path() {
  local file=$installer_case_folder/import.reg
  printf '%s' "$3" | python3 .ci/registry.py write "$1" Path "$2" "$file"
  installer_wine reg import "$(installer_windows_path "$file")" ||
    fail "$installer_case_name: reg import of Path failed"
}

# installer_long_path LENGTH: a Path of exactly LENGTH characters, two
# %SystemRoot% entries and then C:\Tools\tNNNNN ones.
installer_long_path() {
  python3 -c 'import sys
n = int(sys.argv[1])
path = "%SystemRoot%\\system32;%SystemRoot%"
i = 0
while len(path) < n:
    i += 1
    path += ";C:\\Tools\\t%05d" % i
path = path[:n]
sys.stdout.write(path[:-1] + "x" if path[-1] in ";\\" else path)' "$1"
}

# installer_start_case NAME: a fresh copy of the pristine prefix, its
# server started, and a scratch folder for the case.
installer_start_case() {
  installer_case_name=$1
  # shellcheck disable=SC2154 # start_wine (.ci/wine.sh) sets wine_folder
  installer_case_folder=$wine_folder/case
  rm -rf "$installer_case_folder"
  mkdir "$installer_case_folder"
  cp -al "$installer_pristine" "$installer_case_folder/prefix"
  rm "$installer_case_folder/prefix/"*.reg
  cp "$installer_pristine/"*.reg "$installer_case_folder/prefix/"
  export WINEPREFIX=$installer_case_folder/prefix
  # shellcheck disable=SC2154 # start_wine (.ci/wine.sh) sets wine_server
  timeout 60 "$wine_server" -p </dev/null >/dev/null 2>&1
}

# installer_end_case: stops the case's server and removes its prefix.
installer_end_case() {
  timeout 60 "$wine_server" -k >/dev/null 2>&1 || true
  timeout 60 "$wine_server" -w >/dev/null 2>&1 || true
  rm -rf "$installer_case_folder"
  echo "$installer_name: $installer_case_name: ok"
}

# installer_run STATUS ARG...: the installer, silently, with the words
# ARG...; it must end with STATUS (as Wine gives it: modulo 256).
installer_run() {
  local expected=$1 status=0
  shift
  installer_wine "$installer_exe" /S "$@" || status=$?
  [ "$status" -eq "$expected" ] ||
    fail "$installer_case_name: the install with $* ended with status $status, not $expected"
}

# installer_uninstall FOLDER STATUS: the uninstaller in FOLDER, silently,
# as it runs itself: copied out of FOLDER and run with _?=FOLDER, so that
# its status is seen; it must end with STATUS.
installer_uninstall() {
  local status=0 words
  mkdir -p "$installer_case_folder/uninstaller"
  cp "$(installer_linux_path "$1")/Uninstall.exe" "$installer_case_folder/uninstaller/" ||
    fail "$installer_case_name: no Uninstall.exe in $1"
  read -ra words <<<"_?=$1"
  installer_wine "$installer_case_folder/uninstaller/Uninstall.exe" /S "${words[@]}" || status=$?
  [ "$status" -eq "$2" ] ||
    fail "$installer_case_name: the uninstall ended with status $status, not $2"
}

# installer_start_menu SCOPE: the Start-menu folder of SCOPE (all or user).
installer_start_menu() {
  local programs='Microsoft/Windows/Start Menu/Programs'
  if [ "$1" = all ]; then
    echo "$WINEPREFIX/drive_c/ProgramData/$programs/wordfilter"
  else
    echo "$WINEPREFIX/drive_c/users/$(installer_user)/AppData/Roaming/$programs/wordfilter"
  fi
}

# installer_user: the name of Wine's user, whose profile is the one
# folder but Public in C:\users.
installer_user() {
  find "$installer_pristine/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public -printf '%f\n'
}

# installer_expect KEY WANTED: the Path of KEY is WANTED (a type, a line
# end and the text, or "absent"), byte for byte.
installer_expect() {
  local found
  found=$(installer_path "$1")
  [ "$found" = "$2" ] || {
    printf '%s\n' "$installer_case_name: Path of $1 is" "${found:0:300}" \
      "(${#found} characters), not" "${2:0:300}" "(${#2} characters)" >&2
    fail "$installer_case_name: Path differs"
  }
}

# installer_installed SCOPE FOLDER: FOLDER holds exactly the zip's files
# and Uninstall.exe, the Start menu of SCOPE the four shortcuts, and the
# only registration is that of SCOPE, naming FOLDER.
installer_installed() {
  local folder menu all user
  folder=$(installer_linux_path "$2")
  diff -r --exclude=Uninstall.exe "$installer_zip" "$folder" ||
    fail "$installer_case_name: $2 does not hold the zip's files"
  [ -f "$folder/Uninstall.exe" ] || fail "$installer_case_name: no Uninstall.exe in $2"
  menu=$(installer_start_menu "$1")
  [ "$(find "$menu" -name '*.lnk' | wc -l)" -eq 4 ] ||
    fail "$installer_case_name: the Start menu lacks the manuals and the guides"
  all=$(installer_registration_folder HKEY_LOCAL_MACHINE "$installer_view")
  user=$(installer_registration_folder HKEY_CURRENT_USER 64)
  if [ "$1" = all ]; then
    { [ "$all" = "$2" ] && [ "$user" = absent ]; } ||
      fail "$installer_case_name: registered for all users in \"$all\", for the user in \"$user\""
  else
    { [ "$user" = "$2" ] && [ "$all" = absent ]; } ||
      fail "$installer_case_name: registered for all users in \"$all\", for the user in \"$user\""
  fi
}

# installer_gone SCOPE FOLDER: nothing of the install in FOLDER (which
# may be left if it was there before) nor in the Start menu of SCOPE, and
# no registration in either view or for the user.
installer_gone() {
  local folder view file
  folder=$(installer_linux_path "$2")
  for file in wordfilter.exe Uninstall.exe README.md examples; do
    [ ! -e "$folder/$file" ] || fail "$installer_case_name: $2\\$file is left"
  done
  [ ! -e "$(installer_start_menu "$1")" ] || fail "$installer_case_name: its Start-menu folder is left"
  for view in 32 64; do
    [ "$(installer_registration_folder HKEY_LOCAL_MACHINE "$view")" = absent ] ||
      fail "$installer_case_name: a registration is left in the $view-bit view"
  done
  [ "$(installer_registration_folder HKEY_CURRENT_USER 64)" = absent ] ||
    fail "$installer_case_name: a registration for the user is left"
}

# installer_case NAME SCOPE TYPE BEFORE AFTER BETWEEN LEFT FOLDER INSTALL...:
# with Path of SCOPE (all or user) set to BEFORE, of TYPE (or left as the
# fresh prefix has it if TYPE is "fresh", or absent if "none"), each
# INSTALL (a string of the installer's arguments besides /S, with a last
# word ":STATUS" if it must end with another status than 0) is run; Path
# is then AFTER (its type, a line end, its text), FOLDER holds the
# install; BETWEEN, if not empty, is the text the user then gives Path
# (same type); the uninstall leaves LEFT. The Path of the other scope
# never changes.
installer_case() {
  local name=$1 scope=$2 type=$3 before=$4 after=$5 between=$6 left=$7 folder=$8 install
  local key other other_path status words
  shift 8
  installer_start_case "$name"
  key=$installer_system_key other=$installer_user_key
  [ "$scope" = all ] || key=$installer_user_key other=$installer_system_key
  case $type in
    fresh | none) ;;
    *) installer_set_path "$key" "$type" "$before" ;;
  esac
  other_path=$(installer_path "$other")
  for install in "$@"; do
    status=0
    if [[ $install == *:[0-9]* ]]; then
      status=${install##*:}
      install=${install%:*}
    fi
    read -ra words <<<"$install"
    installer_run "$status" "${words[@]}"
  done
  installer_expect "$key" "$after"
  installer_expect "$other" "$other_path"
  # One copy, in FOLDER, whatever the earlier installs.
  [ "$(find "$WINEPREFIX/drive_c" -name wordfilter.exe)" = \
    "$(installer_linux_path "$folder")/wordfilter.exe" ] ||
    fail "$installer_case_name: wordfilter.exe is not in $folder alone:" \
      "$(find "$WINEPREFIX/drive_c" -name wordfilter.exe)"
  installer_installed "$scope" "$folder"
  if [ -n "$between" ]; then
    installer_set_path "$key" "${after%%$'\n'*}" "$between"
  fi
  installer_uninstall "$folder" 0
  installer_expect "$key" "$left"
  installer_expect "$other" "$other_path"
  installer_gone "$scope" "$folder"
  installer_end_case
}

# installer_first_case: the default install for all users over the fresh
# prefix's Path, as a user does it: cmd then finds wordfilter through
# Path, which writes the exact report; the uninstaller, run as a user runs
# it (it copies itself and returns at once), leaves nothing.
installer_first_case() {
  local folder job path before
  installer_start_case "default, cmd finds it"
  folder=$(installer_linux_path "$installer_default")
  job=$installer_case_folder/job
  mkdir "$job"
  cp "$installer_zip/examples/Input.txt" "$job/"
  before=$(installer_path "$installer_system_key")
  installer_not_found "$job" "before the install"
  installer_run 0
  path=$(installer_path "$installer_system_key")
  [ "$path" = "$before;$installer_default" ] ||
    fail "$installer_case_name: Path is \"$path\", not the Path before and $installer_default"
  installer_installed all "$installer_default"
  installer_run_job "$job" || fail "$installer_case_name: cmd /c wordfilter ended with status $?"
  printf '2\r\nabc\r\nac\r\n' | cmp - "$job/Output.txt" ||
    fail "$installer_case_name: wrong Output.txt"
  python3 -c 'import sys; sys.path.insert(0, "tests/support")
from wordfilter_support import MESSAGE
sys.stdout.buffer.write(b"2\r\nabc\r\nac\r\n" + MESSAGE)' | cmp - "$job/stdout" ||
    fail "$installer_case_name: wrong report on standard output"
  # The uninstaller runs a copy of itself, which goes on after the command
  # has returned and removes the folder last: wait for that, a minute at
  # most.
  installer_wine "$folder/Uninstall.exe" /S ||
    fail "$installer_case_name: the silent uninstall ended with status $?"
  for _ in $(seq 60); do
    [ -e "$folder" ] || break
    sleep 1
  done
  [ ! -e "$folder" ] || fail "$installer_case_name: $installer_default is left"
  installer_gone all "$installer_default"
  installer_expect "$installer_system_key" "$before"
  installer_not_found "$job" "after the uninstall"
  installer_end_case
}

# installer_run_job FOLDER: in the scratch folder FOLDER holding the
# example job, a new cmd runs "wordfilter"; leaves its standard output in
# FOLDER/stdout and returns its status.
installer_run_job() {
  (cd "$1" && timeout 120 "$wine" cmd /c wordfilter </dev/null >stdout 2>stderr)
}

# installer_not_found FOLDER WHEN: a new cmd in FOLDER finds no wordfilter
# WHEN: it ends with 9009, cmd's "not recognized" (49 as Wine gives it,
# modulo 256). Any other status, a Wine that cannot start cmd among them,
# fails the case.
installer_not_found() {
  local status=0
  installer_run_job "$1" || status=$?
  [ "$status" -eq 49 ] ||
    fail "$installer_case_name: cmd /c wordfilter $2 ended with status $status, not 9009" \
      "(49), cmd's \"not recognized\": $(cat "$1/stderr")"
}

# installer_in_use_case: a window open in the folder during the
# uninstall: the folder is emptied, named and left for the next restart
# (PendingFileRenameOperations), and the uninstall ends with 3010 (Wine
# gives 3010 modulo 256, 194); Path is as before.
installer_in_use_case() {
  local before folder window pending
  installer_start_case "a window open in the folder at the uninstall"
  before=$(installer_path "$installer_system_key")
  installer_run 0
  folder=$(installer_linux_path "$installer_default")
  (cd "$folder" && sleep 30 | timeout 60 "$wine" cmd >/dev/null 2>&1) &
  window=$!
  sleep 3
  installer_uninstall "$installer_default" 194
  [ -z "$(ls -A "$folder")" ] || fail "$installer_case_name: $installer_default is not empty"
  installer_export 'HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Session Manager' 64
  pending=$(python3 .ci/registry.py value "$installer_case_folder/export.reg" \
    'HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Session Manager' \
    PendingFileRenameOperations)
  python3 -c 'import sys
raw = bytes(int(b, 16) for b in sys.argv[1].split(":", 1)[1].split(","))
names = [name.rstrip("\\") for name in raw.decode("utf-16-le").split("\0")]
sys.exit(0 if sys.argv[2] in names else 1)' "$pending" \
    "\\??\\$installer_default" ||
    fail "$installer_case_name: $installer_default is not to be removed at the restart: $pending"
  installer_expect "$installer_system_key" "$before"
  installer_gone all "$installer_default"
  kill "$window" 2>/dev/null || true
  wait "$window" || true
  installer_end_case
}

# installer_win32_case: the 64-bit installer on 32-bit Windows (a
# WINEARCH=win32 prefix, the 32-bit launcher) refuses with status 216 and
# installs nothing.
installer_win32_case() {
  local prefix=$wine_folder/win32 status=0 launcher
  launcher=$(find_wine_tool wine) || fail "no 32-bit Wine launcher"
  installer_case_name="the 64-bit installer on 32-bit Windows"
  mkdir "$prefix"
  export WINEPREFIX=$prefix WINEARCH=win32
  timeout 60 "$wine_server" -p </dev/null >/dev/null 2>&1
  timeout 600 "$launcher" wineboot -i </dev/null >/dev/null 2>&1
  timeout 300 "$launcher" "$installer_exe" /S </dev/null >/dev/null 2>&1 || status=$?
  [ "$status" -eq 216 ] || fail "$installer_case_name: ended with status $status, not 216"
  { [ -d "$prefix/drive_c/Program Files" ] &&
    [ ! -e "$prefix/drive_c/Program Files/wordfilter" ]; } ||
    fail "$installer_case_name: installed all the same, or Wine made no prefix"
  timeout 60 "$wine_server" -k >/dev/null 2>&1 || true
  timeout 60 "$wine_server" -w >/dev/null 2>&1 || true
  unset WINEARCH
  rm -rf "$prefix"
  echo "$installer_name: $installer_case_name: ok"
}

# installer_cases: the table.
installer_cases() {
  local f=$installer_default fresh=$installer_fresh user short limit length type path
  user="C:\\users\\$(installer_user)\\AppData\\Local\\Programs\\wordfilter"
  short='%SystemRoot%\system32;%SystemRoot%'
  limit=$((32767 - 1 - ${#f}))

  installer_first_case
  installer_case "the fresh prefix's Path, /AllUsers" all fresh "" "$fresh;$f" "" "$fresh" "$f" \
    "/AllUsers"
  for length in 1023 1024 1025 2047 2048 2049 5000 "$limit"; do
    type=REG_EXPAND_SZ
    case $length in 204?) type=REG_SZ ;; esac
    path=$(installer_long_path "$length")
    installer_case "$length characters, $type" all "$type" "$path" \
      "$type"$'\n'"$path;$f" "" "$type"$'\n'"$path" "$f" ""
  done
  path=$(installer_long_path $((limit + 1)))
  installer_case "$((limit + 1)) characters: no room, left as it is" all REG_EXPAND_SZ "$path" \
    $'REG_EXPAND_SZ\n'"$path" "" $'REG_EXPAND_SZ\n'"$path" "$f" ":3"
  installer_case "%SystemRoot% entries, REG_SZ" all REG_SZ "$short" \
    $'REG_SZ\n'"$short;$f" "" $'REG_SZ\n'"$short" "$f" ""
  installer_case "a trailing ';'" all REG_EXPAND_SZ "$short;" \
    $'REG_EXPAND_SZ\n'"$short;$f" "" $'REG_EXPAND_SZ\n'"$short;" "$f" ""
  installer_case "an empty entry" all REG_EXPAND_SZ "C:\\A;;C:\\B" \
    $'REG_EXPAND_SZ\n'"C:\\A;;C:\\B;$f" "" $'REG_EXPAND_SZ\n'"C:\\A;;C:\\B" "$f" ""
  installer_case "already on Path, other case, trailing '\\'" all REG_EXPAND_SZ \
    "$short;${f,,}\\;C:\\B" $'REG_EXPAND_SZ\n'"$short;${f,,}\\;C:\\B" "" \
    $'REG_EXPAND_SZ\n'"$short;${f,,}\\;C:\\B" "$f" ""
  installer_case "/D= a folder already on Path" all REG_EXPAND_SZ "$short;C:\\Tools" \
    $'REG_EXPAND_SZ\n'"$short;C:\\Tools" "" $'REG_EXPAND_SZ\n'"$short;C:\\Tools" 'C:\Tools' \
    '/D=C:\Tools'
  installer_case "a custom folder" all REG_EXPAND_SZ "$short" \
    $'REG_EXPAND_SZ\n'"$short;C:\\My Tools\\wordfilter" "" $'REG_EXPAND_SZ\n'"$short" \
    'C:\My Tools\wordfilter' '/D=C:\My Tools\wordfilter'
  installer_case "an entry added by the user after the install" all REG_EXPAND_SZ "$short" \
    $'REG_EXPAND_SZ\n'"$short;$f" "$short;$f;C:\\Later" $'REG_EXPAND_SZ\n'"$short;C:\\Later" \
    "$f" ""
  installer_case "the entry moved by the user" all REG_EXPAND_SZ "$short" \
    $'REG_EXPAND_SZ\n'"$short;$f" "$f;$short" $'REG_EXPAND_SZ\n'"$short" "$f" ""
  installer_case "reinstalled into the same folder" all REG_EXPAND_SZ "$short" \
    $'REG_EXPAND_SZ\n'"$short;$f" "" $'REG_EXPAND_SZ\n'"$short" "$f" "" ""
  installer_case "an earlier install elsewhere, then one without /D" all REG_EXPAND_SZ "$short" \
    $'REG_EXPAND_SZ\n'"$short;C:\\Old\\wordfilter" "" $'REG_EXPAND_SZ\n'"$short" \
    'C:\Old\wordfilter' '/D=C:\Old\wordfilter' ""
  installer_case "upgraded from another folder" all REG_EXPAND_SZ "$short" \
    $'REG_EXPAND_SZ\n'"$short;$f" "" $'REG_EXPAND_SZ\n'"$short" "$f" '/D=C:\Old\wordfilter' \
    "/D=$f"
  installer_case "/CurrentUser, no Path of the user" user none "" \
    $'REG_EXPAND_SZ\n'"$user" "" absent "$user" /CurrentUser
  installer_case "/CurrentUser, the user's Path REG_SZ" user REG_SZ 'C:\Mine' \
    $'REG_SZ\n'"C:\\Mine;$user" "" $'REG_SZ\n''C:\Mine' "$user" /CurrentUser
  installer_in_use_case
  [ "$installer_view" = 32 ] || installer_win32_case
}

check_installer() {
  installer_name=$1 installer_exe=$2 installer_default=$3 installer_view=$4 installer_zip=$5
  echo "-- the $installer_name, under Wine"
  start_wine "$installer_zip/wordfilter.exe"
  # The fresh prefix, its registry written out, is every case's start.
  timeout 60 "$wine_server" -k >/dev/null 2>&1 || true
  timeout 60 "$wine_server" -w >/dev/null 2>&1 || true
  installer_pristine=$WINEPREFIX
  installer_start_case "the fresh prefix"
  installer_fresh=$(installer_path "$installer_system_key")
  installer_end_case
  installer_cases
  export WINEPREFIX=$installer_pristine
  stop_wine
}
