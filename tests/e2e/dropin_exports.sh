#!/usr/bin/env bash
# Each drop-in loader exports every export of the system DLL of its name as Wine ships
# it (read from the prefix's system folder): each name, and each export by ordinal alone
# at its ordinal; a missing one fails. It may export more (those only Windows' DLL has,
# from its list file). Its export table names it as the system DLL, and it needs only
# system DLLs.
source "$(dirname "$0")/lib.sh" "$1"
objdump=$(command -v i686-w64-mingw32-objdump || true)
[ -n "$objdump" ] || fail "i686-w64-mingw32-objdump is not installed"
exports="python3 $(dirname "$0")/pe_exports.py"

# The prefix's own system folder for 32-bit programs.
wine cmd /c exit >/dev/null 2>&1 </dev/null || fail "the prefix could not be made"
system="$WINEPREFIX/drive_c/windows/syswow64"
[ -d "$system" ] || system="$WINEPREFIX/drive_c/windows/system32"

# names FILE: an export per line, "@ORDINAL" for one by ordinal alone.
names() {
    $exports "$1" | awk '{ print ($2 == "-") ? "@" $1 : $2 }' | LC_ALL=C sort -u
}

for name in $DROPIN_NAMES; do
    dll="$BUILD_DIR/dropin/$name.dll"
    [ -f "$dll" ] || fail "no $dll"
    [ -f "$system/$name.dll" ] || fail "no $name.dll in the prefix's system folder $system"
    wanted=$(names "$system/$name.dll")
    [ "$(wc -l <<<"$wanted")" -ge 5 ] || fail "$name.dll of the system: exports not read: $wanted"
    missing=$(LC_ALL=C comm -23 <(echo "$wanted") <(names "$dll"))
    [ -z "$missing" ] || fail "$name.dll lacks these exports of the system's:"$'\n'"$missing"
    table=$("$objdump" -p "$dll")
    # Named as the system DLL, so that a program importing it finds the names it asks for.
    grep -qxE "Name\s+[0-9a-f]+\s+$name\.dll" <<<"$table" ||
        fail "$name.dll's export table names it $(grep '^Name ' <<<"$table")"
    imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$table" | tr 'A-Z' 'a-z' | LC_ALL=C sort | tr '\n' ' ')
    [ -n "$imports" ] || fail "$name.dll: no imports read"
    other=$(tr ' ' '\n' <<<"$imports" | sed '/^$/d' | grep -vxE 'kernel32\.dll|user32\.dll|msvcrt\.dll' || true)
    [ -z "$other" ] || fail "$name.dll imports $other"
    pass "$name.dll exports all $(wc -l <<<"$wanted") of the system's; imports only: $imports"
done
