#!/usr/bin/env bash
# Each drop-in loader exports exactly what the system DLL of its name exports as Windows
# documents it, under the same names, and needs only system DLLs.
set -euo pipefail
build=$1
objdump=$(command -v i686-w64-mingw32-objdump || true)
[ -n "$objdump" ] || { echo "FAIL: i686-w64-mingw32-objdump is not installed"; exit 1; }

declare -A EXPORTS=(
    [dinput8]="DirectInput8Create DllCanUnloadNow DllGetClassObject DllRegisterServer
        DllUnregisterServer"
    [version]="GetFileVersionInfoA GetFileVersionInfoExA GetFileVersionInfoExW
        GetFileVersionInfoSizeA GetFileVersionInfoSizeExA GetFileVersionInfoSizeExW
        GetFileVersionInfoSizeW GetFileVersionInfoW VerFindFileA VerFindFileW VerInstallFileA
        VerInstallFileW VerLanguageNameA VerLanguageNameW VerQueryValueA VerQueryValueW"
)

for name in dinput8 version; do
    dll="$build/dropin/$name.dll"
    [ -f "$dll" ] || { echo "FAIL: no $dll"; exit 1; }
    table=$("$objdump" -p "$dll")
    # Each row of the name table ends with the name; binutils 2.44 puts the ordinal and
    # hint before it, older ones only the row's index.
    exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] \(.*\s\)\?\(\S\+\)$/\2/p' \
        <<<"$table" | LC_ALL=C sort | tr '\n' ' ')
    expected=$(tr -s ' \n' '\n' <<<"${EXPORTS[$name]}" | sed '/^$/d' | LC_ALL=C sort | tr '\n' ' ')
    [ "$exported" == "$expected" ] ||
        { echo "FAIL: $name.dll exports: $exported"$'\n'"expected: $expected"; exit 1; }
    # Named as the system DLL, so that a program importing it finds the names it asks for.
    grep -qxE "Name\s+[0-9a-f]+\s+$name\.dll" <<<"$table" ||
        { echo "FAIL: $name.dll's export table names it $(grep '^Name ' <<<"$table")"; exit 1; }
    imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$table" | tr 'A-Z' 'a-z' | LC_ALL=C sort | tr '\n' ' ')
    [ -n "$imports" ] || { echo "FAIL: $name.dll: no imports read"; exit 1; }
    other=$(tr ' ' '\n' <<<"$imports" | sed '/^$/d' | grep -vxE 'kernel32\.dll|user32\.dll|msvcrt\.dll' || true)
    [ -z "$other" ] || { echo "FAIL: $name.dll imports $other"; exit 1; }
    echo "PASS: $name.dll exports exactly: $exported; imports only: $imports"
done
