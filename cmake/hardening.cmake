# Hardening: how the programs are built so that a fault that every test
# missed costs an attacker a crash, not control of the process. With
# WORDFILTER_HARDEN on (the release, program and packages presets, and so
# every preset that inherits one of them), every target that links
# wordfilter_hardening, the core library and through it the program and
# its tests, is built with:
#
# - fortified C library calls (_FORTIFY_SOURCE=3) and the C++ library's
#   bounds checks (_GLIBCXX_ASSERTIONS);
# - a canary on every stack frame that holds an array or takes an
#   address (-fstack-protector-strong), and automatic variables set to
#   zero before their first use (-ftrivial-auto-var-init=zero);
# - Linux: stack probes (-fstack-clash-protection), position-independent
#   code and program (-fPIE, -pie), relocations read-only after the start
#   (-z relro -z now), a stack that cannot execute (-z noexecstack), and
#   the control-flow marks of x86 (-fcf-protection=full) or 64-bit ARM
#   (-mbranch-protection=standard);
# - format strings checked (-Wformat=2), a non-literal one without
#   arguments an error.
#
# DEVELOPING.md ("Hardening") says which flags are left out, and why.
option(WORDFILTER_HARDEN "Build with the compiler's and the linker's hardening flags" OFF)

add_library(wordfilter_hardening INTERFACE)
set(wordfilter_static_pie OFF)
if(WORDFILTER_HARDEN AND NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(WARNING "WORDFILTER_HARDEN knows the flags of GCC and Clang only: this compiler "
    "builds with its own defaults")
elseif(WORDFILTER_HARDEN)
  # Some compilers define _FORTIFY_SOURCE themselves: -U, then -D, as
  # options, since CMake writes definitions before the options. The
  # fortified calls need the optimiser (the C library warns without it).
  target_compile_options(wordfilter_hardening INTERFACE
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>"
    -fstack-protector-strong -Wformat=2 -Werror=format-security)
  # Automatic variables that are read before any write read zeros, not
  # what an earlier call left there (GCC 12, Clang 16).
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-ftrivial-auto-var-init=zero WORDFILTER_HAVE_AUTO_VAR_INIT)
  if(WORDFILTER_HAVE_AUTO_VAR_INIT)
    target_compile_options(wordfilter_hardening INTERFACE -ftrivial-auto-var-init=zero)
  endif()
  # MinGW-w64 links its stack protector (libssp, statically) only when
  # the link too names the flag.
  target_link_options(wordfilter_hardening INTERFACE -fstack-protector-strong)
  target_compile_definitions(wordfilter_hardening INTERFACE _GLIBCXX_ASSERTIONS)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_compile_options(wordfilter_hardening INTERFACE -fstack-clash-protection -fPIE)
    # -pie, unless wordfilter_link_static links the program: a later
    # -pie would undo its -static-pie.
    target_link_options(wordfilter_hardening INTERFACE
      $<$<NOT:$<BOOL:$<TARGET_PROPERTY:WORDFILTER_LINK_STATIC>>>:-pie>
      LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
      target_compile_options(wordfilter_hardening INTERFACE -fcf-protection=full)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
      target_compile_options(wordfilter_hardening INTERFACE -mbranch-protection=standard)
    endif()

    # A static program starts itself: -static-pie needs the C library's
    # start file for it (rcrt1.o), which not every C library has.
    include(CheckLinkerFlag)
    check_linker_flag(CXX -static-pie WORDFILTER_HAVE_STATIC_PIE)
    set(wordfilter_static_pie ${WORDFILTER_HAVE_STATIC_PIE})
    if(NOT wordfilter_static_pie AND WORDFILTER_STATIC)
      message(STATUS "This C library cannot start a static position-independent program: "
        "the static programs are linked -static, at a fixed address")
    endif()
  endif()
endif()

# wordfilter_link_static(TARGET): links the program TARGET statically,
# position-independent (-static-pie) when hardened and the C library can
# start it so, so that it too loads at a random address.
function(wordfilter_link_static target)
  set_property(TARGET ${target} PROPERTY WORDFILTER_LINK_STATIC ON)
  if(wordfilter_static_pie)
    target_link_options(${target} PRIVATE -static-pie)
  else()
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()
