#!/usr/bin/env bash
# Both builds of the module carry the version resource Windows shows in a file's
# properties, with this build's version; read back under Wine by GetFileVersionInfo.
source "$(dirname "$0")/lib.sh" "$1"

version=${DVARCONSOLE_VERSION:?the build passes its version}
reader="$BUILD_DIR/tests/e2e/version-reader.exe"
for module in DvarConsole.dll DvarConsole-ucrt.dll; do
    description="Corvel's Console for MW3"
    [ "$module" == DvarConsole.dll ] || description+=" (Universal CRT build)"
    [ -f "$BUILD_DIR/$module" ] || fail "$module was not built"
    wine "$reader" "$(windows_path "$BUILD_DIR/$module")" 2>err.txt | tr -d '\r' >out.txt ||
        fail "$module: no version resource"
    expected="FixedFileVersion=$version.0
FileType=2
ProductName=DvarConsole
FileDescription=$description
FileVersion=$version
ProductVersion=$version
OriginalFilename=$module"
    [ "$(cat out.txt)" == "$expected" ] ||
        fail "$module: version resource differs; expected:"$'\n'"$expected"
    pass "$module version $version"
done
