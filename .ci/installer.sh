# shellcheck shell=bash
# The Windows installer as its user meets it, under Wine. Sourced by
# .ci/package.sh, after .ci/wine.sh, for its function
#
#   check_installer NAME INSTALLER FOLDER VIEW ZIP_FOLDER
#
# which, in a Wine prefix of its own, installs INSTALLER silently (/S),
# twice, and checks that it put exactly the files of the unpacked zip ZIP_FOLDER and
# its uninstaller into FOLDER (a Windows path), added FOLDER to the Path
# of all users, made its Start-menu folder and registered its uninstaller
# in the VIEW (32 or 64) of the registry; that a new cmd, in a scratch
# folder holding the example job, runs wordfilter through Path with the
# exact report and status 0; then uninstalls it silently and finds
# nothing of it left. Needs fail and $work from package.sh.

# What an uninstaller is registered under, in either view of the registry.
installer_uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\wordfilter'
installer_environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'

# installer_reg VIEW KEY [VALUE]: what reg query prints of KEY (of its
# VALUE if given) in the VIEW of the registry, without CRs; fails if there
# is no such key or value.
installer_reg() {
  local value=()
  [ $# -lt 3 ] || value=(/v "$3")
  # shellcheck disable=SC2154 # start_wine (.ci/wine.sh) sets $wine
  "$wine" reg query "$2" "${value[@]}" "/reg:$1" </dev/null 2>/dev/null | tr -d '\r'
}

# installer_path: the Path of all users, as the registry holds it.
installer_path() {
  installer_reg 64 "$installer_environment_key" Path |
    sed -n 's/^ *Path *REG_[A-Z_]*SZ *//p'
}

# installer_run_job FOLDER: in the scratch folder FOLDER holding the
# example job, a new cmd runs "wordfilter"; leaves its standard output in
# FOLDER/stdout and returns its status.
installer_run_job() {
  (cd "$1" && timeout 120 "$wine" cmd /c wordfilter </dev/null >stdout 2>stderr)
}

# installer_nothing_left NAME WINDOWS_FOLDER FOLDER START_MENU: no file in
# FOLDER (WINDOWS_FOLDER seen from Linux) and in START_MENU, no Path entry
# naming WINDOWS_FOLDER, no uninstall entry in either view.
installer_nothing_left() {
  local view
  [ ! -e "$3" ] || fail "$1: $(find "$3" | head -n 5) left"
  [ ! -e "$4" ] || fail "$1: its Start-menu folder is left"
  ! installer_path | tr ';' '\n' | grep -Fxiq "$2" ||
    fail "$1: Path still names $2: $(installer_path)"
  for view in 32 64; do
    ! installer_reg "$view" "$installer_uninstall_key" >/dev/null ||
      fail "$1: an uninstall entry is left in the $view-bit view of the registry"
  done
}

check_installer() {
  local name=$1 installer=$2 windows_folder=$3 view=$4 zip_folder=$5 folder start_menu job path
  local before
  echo "-- the $name, under Wine"
  start_wine "$zip_folder/wordfilter.exe"
  folder=$WINEPREFIX/drive_c/${windows_folder#C:\\}
  folder=${folder//\\//}
  start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/wordfilter"
  # shellcheck disable=SC2154 # package.sh sets $work
  job=$work/$name-job
  mkdir "$job"
  cp "$zip_folder/examples/Input.txt" "$job/"

  # Before: nothing of it, and no wordfilter for cmd to find.
  installer_nothing_left "$name" "$windows_folder" "$folder" "$start_menu"
  before=$(installer_path)
  ! installer_run_job "$job" || fail "$name: cmd finds wordfilter before the install"

  # Installed twice, as over an older version: Path names it once.
  for _ in 1 2; do
    timeout 300 "$wine" "$installer" /S </dev/null >/dev/null 2>&1 ||
      fail "$name: the silent install ended with status $?"
  done
  diff -r --exclude=Uninstall.exe "$zip_folder" "$folder" ||
    fail "$name: $windows_folder does not hold the zip's files"
  [ -f "$folder/Uninstall.exe" ] || fail "$name: no Uninstall.exe in $windows_folder"
  path=$(installer_path)
  [ "$path" = "$before;$windows_folder" ] ||
    fail "$name: Path is \"$path\", not the Path before and $windows_folder"
  installer_reg "$view" "$installer_uninstall_key" InstallLocation |
    grep -Fq "REG_SZ    $windows_folder" ||
    fail "$name: no uninstaller registered for $windows_folder in the $view-bit registry"
  [ "$(find "$start_menu" -name '*.lnk' | wc -l)" -eq 4 ] ||
    fail "$name: the Start menu lacks the manuals and the guides"
  echo "$name: installed in $windows_folder, on Path, in the Start menu, registered"

  installer_run_job "$job" || fail "$name: cmd /c wordfilter ended with status $?"
  printf '2\r\nabc\r\nac\r\n' | cmp - "$job/Output.txt" ||
    fail "$name: wrong Output.txt"
  python3 -c 'import sys; sys.path.insert(0, "tests/support")
from wordfilter_support import MESSAGE
sys.stdout.buffer.write(b"2\r\nabc\r\nac\r\n" + MESSAGE)' | cmp - "$job/stdout" ||
    fail "$name: wrong report on standard output"
  echo "$name: wordfilter found through Path writes the exact report, status 0"

  # The uninstaller runs a copy of itself, which goes on after the command
  # has returned and removes the folder last: wait for that, a minute at
  # most.
  timeout 300 "$wine" "$folder/Uninstall.exe" /S </dev/null >/dev/null 2>&1 ||
    fail "$name: the silent uninstall ended with status $?"
  for _ in $(seq 60); do
    [ -e "$folder" ] || break
    sleep 1
  done
  installer_nothing_left "$name" "$windows_folder" "$folder" "$start_menu"
  [ "$(installer_path)" = "$before" ] || fail "$name: Path is not as it was: $(installer_path)"
  ! installer_run_job "$job" || fail "$name: cmd still finds wordfilter after the uninstall"
  echo "$name: uninstalled, nothing left"
  stop_wine
}
