#!/usr/bin/env bash
# Compiles sources as Visual Studio compiles them, with clang in MSVC mode (clang-cl),
# the mingw-w64 headers standing in for the Windows SDK's and the run-time's: any
# warning or error fails.
# Usage: compile_as_msvc.sh CLANG OBJECT_DIR "SYSTEM_DIR;..." [FLAG...] -- SOURCE...
set -euo pipefail
clang=$1 objects=$2 system_dirs=$3
shift 3
flags=()
while [ "$1" != "--" ]; do
    flags+=("$1")
    shift
done
shift
sources=("$@")
if ! command -v "$clang" >/dev/null; then
    echo "FAIL: $clang not found: the MSVC checks compile with clang; install it (apt-get install clang)"
    exit 1
fi

# Those headers read only for a compiler that says it is GCC (below). Code of ours that
# asks would take, here, a branch that Visual Studio never takes.
headers=()
for source in "${sources[@]}"; do
    headers+=("$(dirname "$source")"/*.h)
done
if grep -nE '__GNUC__|__clang__' "${sources[@]}" "${headers[@]}" 2>/dev/null; then
    echo "FAIL: the lines above ask for GCC or clang; the MSVC check cannot compile them as MSVC does"
    exit 1
fi

system=(
    --target=i686-pc-windows-msvc
    # Without these the mingw-w64 headers define __attribute__ away, clang's own
    # intrinsics headers' included.
    -D__GNUC__=12 -D__GNUC_MINOR__=2 -D__GNUC_PATCHLEVEL__=0
    # The mingw compiler's own word on its atomics (every size lock-free on x86), which
    # the C++ library's <atomic> reads where Visual Studio would use its own <atomic>.
    -D__GCC_ATOMIC_TEST_AND_SET_TRUEVAL=1
    -D__GCC_ATOMIC_BOOL_LOCK_FREE=2 -D__GCC_ATOMIC_CHAR_LOCK_FREE=2
    -D__GCC_ATOMIC_CHAR16_T_LOCK_FREE=2 -D__GCC_ATOMIC_CHAR32_T_LOCK_FREE=2
    -D__GCC_ATOMIC_WCHAR_T_LOCK_FREE=2 -D__GCC_ATOMIC_SHORT_LOCK_FREE=2
    -D__GCC_ATOMIC_INT_LOCK_FREE=2 -D__GCC_ATOMIC_LONG_LOCK_FREE=2
    -D__GCC_ATOMIC_LLONG_LOCK_FREE=2 -D__GCC_ATOMIC_POINTER_LOCK_FREE=2
    -D_X86_=1                        # the SDK's windows.h derives it from _M_IX86
    -D_UCRT                          # Visual Studio's run-time is the Universal CRT
    -DUSE_NO_MINGW_SETJMP_TWO_ARGS   # _setjmp(jmp_buf), as the x86 run-time declares it
    # clang-cl's /W4 leaves out the conversions that lose data, which MSVC's /W4
    # reports (C4244, C4267).
    -Wconversion
)
IFS=';' read -ra dirs <<<"$system_dirs"
for dir in "$(dirname "$0")/include" "${dirs[@]}"; do
    system+=(-imsvc "$dir")
done

rm -rf "$objects"
mkdir -p "$objects"
"$clang" --driver-mode=cl /nologo /c "/Fo$objects/" "${system[@]}" "${flags[@]}" -- "${sources[@]}"
echo "compiled ${#sources[@]} sources as MSVC would, without a warning: ${flags[*]}"
