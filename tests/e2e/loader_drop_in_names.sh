#!/usr/bin/env bash
# The loader's --drop-in-for, from a terminal, on fixture games that import some of the
# drop-in names, one by delay load, and none; then on files that are no 32-bit program
# or whose headers and tables were broken on purpose: each gets its one line and exit
# code, and the loader never crashes on them.
source "$(dirname "$0")/lib.sh" "$1"
fixtures="$BUILD_DIR/fixtures"

# expect_names GAME CODE OUTPUT [ERRORS]: --drop-in-for GAME (a Unix path, as a
# terminal gives it, or a Z: one) ends with that code and writes exactly that.
expect_names() {
    local rc=0
    run_loader --drop-in-for "$1" || rc=$?
    [ "$rc" == "$2" ] || fail "--drop-in-for $1: exit code $rc, not $2: $(cat loader.out loader.err)"
    [ "$(cat loader.out)" == "$3" ] ||
        fail "--drop-in-for $1 wrote:"$'\n'"$(cat loader.out)"$'\n'"not:"$'\n'"$3"
    [ "$(without_wine_lines loader.err)" == "${4:-}" ] ||
        fail "--drop-in-for $1 said:"$'\n'"$(cat loader.err)"$'\n'"not:"$'\n'"${4:-}"
}

cp "$fixtures/imports-d3d9-version.exe" "$fixtures/imports-winmm-delays-dinput8.exe" \
    "$fixtures/imports-nothing.exe" .
expect_names "$(windows_path "$GAME_DIR/imports-d3d9-version.exe")" 0 \
"imports-d3d9-version.exe loads these drop-in names from its folder, best first:
  d3d9.dll     imported      free
  version.dll  imported      free
  DvarConsole.dll            not there"
pass "a game importing d3d9.dll and version.dll: both, d3d9.dll first"

expect_names "$GAME_DIR/imports-winmm-delays-dinput8.exe" 0 \
"imports-winmm-delays-dinput8.exe loads these drop-in names from its folder, best first:
  winmm.dll    imported      free
  dinput8.dll  delay-loaded  free
  DvarConsole.dll            not there"
pass "a game delay-loading dinput8.dll, given as a Unix path: the import first, then the delay-load"

expect_names "$GAME_DIR/imports-nothing.exe" 16 "" \
"imports-nothing.exe loads none of the drop-in names (d3d9.dll, winmm.dll, dinput8.dll or version.dll) from its folder: start DvarConsoleLoader before the game instead"
pass "a game importing none of the names: exit code 16"

# patch FILE OFFSET HEX...: bytes written into the file at the offset.
patch() {
    local file=$1 offset=$2 bytes=""
    shift 2
    for byte in "$@"; do bytes+="\\x$byte"; done
    printf "$bytes" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
# broken NAME SOURCE: a copy of the fixture to break; sets PE to its headers' offset.
broken() {
    cp "$fixtures/$2" "$1"
    PE=$(u32 "$1" 60)
}
directory() { echo $((PE + 24 + 96 + 8 * $1)); }

broken game64.exe imports-d3d9-version.exe
patch game64.exe $((PE + 4)) 64 86
patch game64.exe $((PE + 24)) 0b 02
broken far-headers.exe imports-d3d9-version.exe
patch far-headers.exe 60 f0 ff ff ff
broken cut.exe imports-d3d9-version.exe
# Cut after its headers: the sections, its import table among them, are gone.
head -c "$(u32 cut.exe $((PE + 24 + 60)))" cut.exe >cut.tmp && mv cut.tmp cut.exe
broken outside.exe imports-d3d9-version.exe
patch outside.exe "$(directory 1)" f0 ff ff 7f
broken name-outside.exe imports-d3d9-version.exe
import=$(u32 name-outside.exe "$(directory 1)")
# The first descriptor's name RVA, found in the file by the descriptor's own RVA: the
# import table lies in its section at the same distance from the section's start.
for i in $(seq 0 $(($(od -An -tu2 -j $((PE + 6)) -N2 name-outside.exe) - 1))); do
    section=$((PE + 24 + $(od -An -tu2 -j $((PE + 20)) -N2 name-outside.exe) + 40 * i))
    address=$(u32 name-outside.exe $((section + 12)))
    raw=$(u32 name-outside.exe $((section + 20)))
    size=$(u32 name-outside.exe $((section + 16)))
    if [ "$import" -ge "$address" ] && [ "$import" -lt $((address + size)) ]; then
        patch name-outside.exe $((raw + import - address + 12)) 00 00 00 7f
    fi
done
broken sections.exe imports-d3d9-version.exe
patch sections.exe $((PE + 6)) ff ff
broken delay.exe imports-winmm-delays-dinput8.exe
patch delay.exe "$(directory 13)" 00 00 00 7f
broken dll.exe imports-d3d9-version.exe
patch dll.exe $((PE + 23)) 21
broken dll64.exe imports-d3d9-version.exe
patch dll64.exe $((PE + 4)) 64 86
patch dll64.exe $((PE + 23)) 21
patch dll64.exe $((PE + 24)) 0b 02
broken odd-optional.exe imports-d3d9-version.exe
patch odd-optional.exe $((PE + 24)) 0b 02
printf 'g_speed 600\n' >notes.exe
printf 'L\0\0\0' >game.lnk
: >empty.exe

# exit code | the error line | the file
cases=(
    "5|is not a 32-bit game (machine 0x8664)|game64.exe"
    "15|is not a Windows program|notes.exe"
    "15|is a shortcut; give the game's executable itself (the shortcut's Properties, Open File Location)|game.lnk"
    "15|is not a Windows program|empty.exe"
    "15|is not a Windows program|far-headers.exe"
    "15|is a DLL, not a program|dll.exe"
    "15|is a DLL, not a program|dll64.exe"
    "15|is a broken program file (its optional header is not a 32-bit program's)|odd-optional.exe"
    "15|is a broken program file (its import table does not hold together)|cut.exe"
    "15|is a broken program file (its import table does not hold together)|outside.exe"
    "15|is a broken program file (its import table does not hold together)|name-outside.exe"
    "15|is a broken program file (its headers are cut short)|sections.exe"
    "15|is a broken program file (its delay-import table does not hold together)|delay.exe"
)
for row in "${cases[@]}"; do
    IFS='|' read -r code message file <<<"$row"
    path=$(windows_path "$GAME_DIR/$file")
    expect_names "$path" "$code" "" "error: $path $message"
    pass "exit code $code: $file $message"
done
missing=$(windows_path "$GAME_DIR/missing.exe")
expect_names "$missing" 15 "" "error: cannot read the game $missing (error 2)"
folder=$(windows_path "$GAME_DIR")
expect_names "$folder" 15 "" "error: cannot read the game $folder (error 5)"
pass "exit code 15: a missing file, a folder"
expect_names "" 1 "" "error: the game's name is empty (see DvarConsoleLoader --help)"
pass "exit code 1: an empty name"

# Files of a gigabyte and more (sparse: they take no disk): the loader reads only what
# the tables need, so a game with a large data part behind its tables is read as any
# other, past the 4 GiB mark too, and a large file of no program is one.
truncate -s 1000M big-nothing.exe
path=$(windows_path "$GAME_DIR/big-nothing.exe")
expect_names "$path" 15 "" "error: $path is not a Windows program"
for size in 700M 1000M 5000M; do
    cp "$fixtures/imports-d3d9-version.exe" "big-game-$size.exe"
    truncate -s "$size" "big-game-$size.exe"
    expect_names "$GAME_DIR/big-game-$size.exe" 0 \
"big-game-$size.exe loads these drop-in names from its folder, best first:
  d3d9.dll     imported      free
  version.dll  imported      free
  DvarConsole.dll            not there"
done
pass "files of 700 MB to 5,000 MB: their tables read, no program told as such"

# file_offset FILE RVA: where the RVA's bytes lie in the file, by its section table.
file_offset() {
    local pe sections header i section address size raw
    pe=$(u32 "$1" 60)
    sections=$(od -An -tu2 -j $((pe + 6)) -N2 "$1" | tr -d ' ')
    header=$(od -An -tu2 -j $((pe + 20)) -N2 "$1" | tr -d ' ')
    for ((i = 0; i < sections; i++)); do
        section=$((pe + 24 + header + 40 * i))
        address=$(u32 "$1" $((section + 12)))
        size=$(u32 "$1" $((section + 16)))
        raw=$(u32 "$1" $((section + 20)))
        if [ "$2" -ge "$address" ] && [ "$2" -lt $((address + size)) ]; then
            echo $((raw + $2 - address))
            return
        fi
    done
    fail "RVA $2 lies in no section of $1"
}

# The import table's last descriptor has no name but other fields that are not 0 (a
# time stamp, a forwarder chain, an address table): the system's loader ends the table
# there and runs the game, so it is read as the game it is.
broken loose-end.exe imports-d3d9-version.exe
descriptor=$(file_offset loose-end.exe "$(u32 loose-end.exe "$(directory 1)")")
while [ "$(u32 loose-end.exe $((descriptor + 12)))" != 0 ]; do descriptor=$((descriptor + 20)); done
patch loose-end.exe "$descriptor" 10 20 00 00 ff ff ff ff ff ff ff ff 00 00 00 00 30 20 00 00
expect_names "$GAME_DIR/loose-end.exe" 0 \
"loose-end.exe loads these drop-in names from its folder, best first:
  d3d9.dll     imported      free
  version.dll  imported      free
  DvarConsole.dll            not there"
rc=0
timeout 120 wine loose-end.exe </dev/null >/dev/null 2>&1 || rc=$?
[ "$rc" == 0 ] || fail "Wine did not run loose-end.exe: exit code $rc"
pass "an import table ending at a descriptor with no name but other fields set: read as the game Wine runs"
