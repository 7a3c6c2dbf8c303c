#!/usr/bin/env bash
# Both builds of the module, and the loader, carry the version resource Windows shows in
# a file's properties, with this build's version; read back under Wine by
# GetFileVersionInfo; and the loader's manifest asks for the player's own rights.
source "$(dirname "$0")/lib.sh" "$1"

version=${DVARCONSOLE_VERSION:?the build passes its version}
reader="$BUILD_DIR/tests/e2e/version-reader.exe"
files="DvarConsole.dll DvarConsole-ucrt.dll"
[ "${DVARCONSOLE_HAS_LOADER:-0}" == 1 ] && files+=" DvarConsoleLoader.exe"
for module in $files; do
    file_type=2  # a DLL
    case $module in
    DvarConsole.dll) description="Corvel's Console for MW3" ;;
    DvarConsole-ucrt.dll) description="Corvel's Console for MW3 (Universal CRT build)" ;;
    *) description="Loads Corvel's Console into a running game" file_type=1 ;;
    esac
    [ -f "$BUILD_DIR/$module" ] || fail "$module was not built"
    wine "$reader" "$(windows_path "$BUILD_DIR/$module")" 2>err.txt | tr -d '\r' >out.txt ||
        fail "$module: no version resource"
    expected="FixedFileVersion=$version.0
FileType=$file_type
ProductName=DvarConsole
FileDescription=$description
FileVersion=$version
ProductVersion=$version
OriginalFilename=$module"
    [ "$(cat out.txt)" == "$expected" ] ||
        fail "$module: version resource differs; expected:"$'\n'"$expected"
    pass "$module version $version"
done

# The loader's manifest asks for the player's own rights (asInvoker), so that Windows
# refuses its writes in a folder it may not write rather than redirecting them.
if [ "${DVARCONSOLE_HAS_LOADER:-0}" == 1 ]; then
    grep -q 'requestedExecutionLevel level="asInvoker"' "$BUILD_DIR/DvarConsoleLoader.exe" ||
        fail "the loader has no asInvoker manifest"
    pass "the loader's manifest: asInvoker"
fi
