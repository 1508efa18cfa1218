#!/usr/bin/env bash
# The program on four more platforms, each cross-built with the release
# flags by its preset: Linux on 64-bit ARM and on IBM Z (big-endian), each
# with its unit tests and the end-to-end table under qemu-user; 32-bit x86
# Linux, run by this machine itself, whose program .ci/hardening.sh checks
# (it has no package to be checked with); 32-bit Windows, whose tests run
# under Wine through ctest (.ci/windows.sh). Installs what a new machine
# lacks. Every platform is tried; the step fails, naming them, if any
# could not be installed, built or tested.
. "$(dirname "$0")/prelude.sh" || exit

. .ci/wine.sh
need cmake cmake
need python3 python3
need_manual_tools
need qemu-user-static qemu-aarch64-static
need g++-aarch64-linux-gnu aarch64-linux-gnu-g++
need libgtest-dev:arm64 /usr/lib/aarch64-linux-gnu/libgtest.a
need g++-s390x-linux-gnu s390x-linux-gnu-g++
need libgtest-dev:s390x /usr/lib/s390x-linux-gnu/libgtest.a
need g++-i686-linux-gnu i686-linux-gnu-g++
need libgtest-dev:i386 /usr/lib/i386-linux-gnu/libgtest.a
need g++-mingw-w64-i686 i686-w64-mingw32-g++
need_wine win32
if ! install_needed; then
  echo "platforms: FAILED: the packages above could not be installed, so the four" \
    "platforms cannot all be built and tested on this machine" >&2
  exit 1
fi

failed=()
for preset in linux-arm64 linux-s390x linux-i686 windows-i686; do
  echo "-- $preset"
  start=$SECONDS
  if [[ $preset == windows-* ]]; then
    bash .ci/windows.sh "$preset" && status=0 || status=$?
  else
    { timeout 600 cmake --preset "$preset" &&
      timeout 900 cmake --build --preset "$preset" -j2 &&
      timeout 900 ctest --preset "$preset" &&
      { [ "$preset" != linux-i686 ] || bash .ci/hardening.sh --build="build/$preset"; }; } &&
      status=0 || status=$?
  fi
  if [ "$status" -eq 0 ]; then
    echo "$preset: ok ($((SECONDS - start)) s)"
  else
    echo "$preset: FAILED with status $status ($((SECONDS - start)) s)" >&2
    failed+=("$preset")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "platforms: FAILED on ${failed[*]}" >&2
  exit 1
fi
echo "platforms: all four built and tested"
