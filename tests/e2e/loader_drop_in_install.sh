#!/usr/bin/env bash
# The loader's --install and --uninstall from a terminal, on fixture games in folders
# of their own: another program's d3d9.dll is left as it is and the next name taken,
# an install again updates the same name, --uninstall removes only our files; a file
# of another program's in every place ours would go, a folder that cannot be written
# and a game whose best names have no drop-in in the build: each its line and exit
# code, nothing copied and no temporary file left. An install that fails midway puts
# back what it changed, or names each file it could not.
source "$(dirname "$0")/lib.sh" "$1"
fixtures="$BUILD_DIR/fixtures"
under_wine="Under Wine, Proton and on the Steam Deck the game takes NAME
only with this launch option (Steam: the game's Properties, Launch Options;
single player and multiplayer each have their own):"
start_line="Start the game as usual: the console opens once the game's window is up."

# game_folder NAME FIXTURE: a folder NAME holding the fixture as game.exe; sets GAME
# (its Windows path) and FOLDER (its Windows folder, as the loader prints it).
game_folder() {
    mkdir -p "$GAME_DIR/$1"
    cp "$fixtures/$2.exe" "$GAME_DIR/$1/game.exe"
    GAME=$(windows_path "$GAME_DIR/$1/game.exe")
    FOLDER=$(windows_path "$GAME_DIR/$1/")
}

# loader_says CODE OUTPUT ERRORS ARGS...: the loader ends with that code and writes
# exactly that.
loader_says() {
    local code=$1 output=$2 errors=$3 rc=0
    shift 3
    run_loader "$@" || rc=$?
    [ "$rc" == "$code" ] || fail "$*: exit code $rc, not $code: $(cat loader.out loader.err)"
    [ "$(cat loader.out)" == "$output" ] ||
        fail "$* wrote:"$'\n'"$(cat loader.out)"$'\n'"not:"$'\n'"$output"
    [ "$(without_wine_lines loader.err)" == "$errors" ] ||
        fail "$* said:"$'\n'"$(cat loader.err)"$'\n'"not:"$'\n'"$errors"
}

# listing FOLDER: its files, one a line.
listing() {
    (cd "$GAME_DIR/$1" && ls -A)
}

# installed_lines NAME: what an install that put NAME there prints, after its notes.
installed_lines() {
    echo "DvarConsole.dll and $1 are now beside game.exe in $FOLDER"
    echo "$start_line"
    echo "${under_wine/NAME/$1}"
    echo "WINEDLLOVERRIDES=\"${1%.dll}=n,b\" %command%"
}

# Another program's d3d9.dll: a real DLL with no version resource of ours.
game_folder wrapped imports-d3d9-version
cp "$fixtures/RefusingModule.dll" "$GAME_DIR/wrapped/d3d9.dll"
loader_says 0 "d3d9.dll beside game.exe is another program's: it was left as it is
$(installed_lines version.dll)" "" --install "$GAME"
cmp "$fixtures/RefusingModule.dll" "$GAME_DIR/wrapped/d3d9.dll" || fail "the other d3d9.dll changed"
cmp "$MODULE" "$GAME_DIR/wrapped/DvarConsole.dll" || fail "DvarConsole.dll is not the module"
cmp "$BUILD_DIR/dropin/version.dll" "$GAME_DIR/wrapped/version.dll" || fail "version.dll is not the drop-in"
[ "$(listing wrapped)" == $'DvarConsole.dll\nd3d9.dll\ngame.exe\nversion.dll' ] ||
    fail "the folder holds: $(listing wrapped)"
pass "another program's d3d9.dll left as it is, version.dll taken"

loader_says 0 "game.exe loads these drop-in names from its folder, best first:
  d3d9.dll     imported      taken by another program's DLL: keep it, take another name
  version.dll  imported      ours: the drop-in is in place
  DvarConsole.dll            ours" "" --drop-in-for "$GAME"
pass "--drop-in-for tells ours from another program's"

# An older copy of ours is updated under the same name; no second name is added.
printf 'older' >>"$GAME_DIR/wrapped/version.dll"
loader_says 0 "d3d9.dll beside game.exe is another program's: it was left as it is
$(installed_lines version.dll)" "" --install "$GAME"
cmp "$BUILD_DIR/dropin/version.dll" "$GAME_DIR/wrapped/version.dll" || fail "version.dll was not updated"
[ "$(listing wrapped)" == $'DvarConsole.dll\nd3d9.dll\ngame.exe\nversion.dll' ] ||
    fail "after a second install the folder holds: $(listing wrapped)"
pass "installed again: the same name updated"

: >"$GAME_DIR/wrapped/DvarConsole-drop-in.log"
printf 'g_speed 600\n' >"$GAME_DIR/wrapped/CustomDvars1.txt"
loader_says 0 "removed DvarConsole.dll
d3d9.dll is another program's: it was left as it is
removed version.dll
removed DvarConsole-drop-in.log
the list files CustomDvars1.txt to CustomDvars10.txt are yours: they stay" "" --uninstall "$GAME"
[ "$(listing wrapped)" == $'CustomDvars1.txt\nd3d9.dll\ngame.exe' ] ||
    fail "after --uninstall the folder holds: $(listing wrapped)"
loader_says 0 "d3d9.dll is another program's: it was left as it is
nothing of DvarConsole's lies beside game.exe" "" --uninstall "$GAME"
pass "--uninstall removed ours only, the list file stayed"

# Another program's DvarConsole.dll, and every name taken: nothing is copied.
game_folder taken imports-d3d9-version
printf 'not ours\n' >"$GAME_DIR/taken/DvarConsole.dll"
loader_says 17 "" "error: another program's DvarConsole.dll lies beside game.exe; it was left as it is and nothing was copied" --install "$GAME"
rm "$GAME_DIR/taken/DvarConsole.dll"
cp "$fixtures/RefusingModule.dll" "$GAME_DIR/taken/d3d9.dll"
cp "$fixtures/ExitingModule.dll" "$GAME_DIR/taken/version.dll"
loader_says 17 "" "error: every drop-in name game.exe loads is another program's DLL beside it; they were left as they are and nothing was copied: start DvarConsoleLoader before the game instead" --install "$GAME"
[ "$(listing taken)" == $'d3d9.dll\ngame.exe\nversion.dll' ] || fail "the folder holds: $(listing taken)"
cmp "$fixtures/ExitingModule.dll" "$GAME_DIR/taken/version.dll" || fail "the other version.dll changed"
pass "exit code 17: another program's files in the way, nothing copied"

# The names this build has a drop-in for decide: winmm.dll when it has one, else the
# delay-loaded dinput8.dll. The game is given as a Unix path.
game_folder delayed imports-winmm-delays-dinput8
name=dinput8.dll
[ -f "$BUILD_DIR/dropin/winmm.dll" ] && name=winmm.dll
loader_says 0 "$(installed_lines $name)" "" --install "$GAME_DIR/delayed/game.exe"
cmp "$BUILD_DIR/dropin/$name" "$GAME_DIR/delayed/$name" || fail "$name is not the drop-in"
[ "$(listing delayed)" == "$(printf '%s\n' DvarConsole.dll game.exe $name | sort)" ] ||
    fail "the folder holds: $(listing delayed)"
pass "the best name the build has a drop-in for: $name"

# A loader without its drop-in folder (a ZIP unpacked in part): the module alone is
# not copied either.
mkdir "$GAME_DIR/lone"
cp "$LOADER_EXE" "$MODULE" "$GAME_DIR/lone/"
game_folder nodropin imports-d3d9-version
rc=0
timeout 120 wine "$GAME_DIR/lone/DvarConsoleLoader.exe" --install "$GAME" >loader.out 2>loader.err </dev/null || rc=$?
[ "$rc" == 6 ] || fail "a loader without drop-ins: exit code $rc: $(cat loader.out loader.err)"
[ "$(without_wine_lines loader.err)" == "error: the drop-in d3d9.dll is not in the loader's drop-in folder $(windows_path "$GAME_DIR/lone/")drop-in; unpack the whole ZIP" ] ||
    fail "a loader without drop-ins said: $(cat loader.err)"
[ "$(listing nodropin)" == game.exe ] || fail "the folder holds: $(listing nodropin)"
pass "exit code 6: no drop-in beside the loader, nothing copied"

# The second file cannot be copied (a folder holds its temporary name): the first,
# copied already, is taken back.
game_folder half imports-d3d9-version
mkdir -p "$GAME_DIR/half/d3d9.dll.dvarconsole-new/x" "$GAME_DIR/half/version.dll.dvarconsole-new/x"
loader_says 18 "" "error: cannot write in the game's folder $FOLDER (error 5); nothing was copied
run the loader as administrator, or move the game to a folder of yours" --install "$GAME"
[ "$(listing half)" == $'d3d9.dll.dvarconsole-new\ngame.exe\nversion.dll.dvarconsole-new' ] ||
    fail "after a failed second copy the folder holds: $(listing half)"
pass "the second file not copied: the first taken back, nothing half done"

# An install that fails midway undoes its steps, each checked, and names what it could
# not undo. A folder under the name the earlier d3d9.dll is kept aside with stops it once
# DvarConsole.dll is in place. A copy of a read-only file is read-only (CopyFile keeps
# the mark) and Wine, as Windows, refuses to delete it: so the undo cannot take back a
# copy of a read-only source. Neither needs root's rights nor is stopped by them. The
# renames back under a name the undo has just freed fail only in a race with another
# program, so no case here makes them fail.
readonly_loader="$GAME_DIR/read-only/DvarConsoleLoader.exe"
mkdir -p "$GAME_DIR/read-only/dropin"
cp "$LOADER_EXE" "$MODULE" "$GAME_DIR/read-only/"
cp "$BUILD_DIR/dropin/d3d9.dll" "$GAME_DIR/read-only/dropin/"
chmod a-w "$GAME_DIR/read-only/DvarConsole.dll" "$GAME_DIR/read-only/dropin/d3d9.dll"
readonly_module=$(windows_path "$GAME_DIR/read-only/DvarConsole.dll")
admin_line="run the loader as administrator, or move the game to a folder of yours"

# installed_before NAME: a folder NAME with our files from an earlier install, its
# DvarConsole.dll an older one (kept as NAME-earlier.dll to compare), and a folder in
# the way of the earlier d3d9.dll.
installed_before() {
    game_folder "$1" imports-d3d9-version
    loader_says 0 "$(installed_lines d3d9.dll)" "" --install "$GAME"
    printf 'older' >>"$GAME_DIR/$1/DvarConsole.dll"
    cp "$GAME_DIR/$1/DvarConsole.dll" "$GAME_DIR/$1-earlier.dll"
    mkdir -p "$GAME_DIR/$1/d3d9.dll.dvarconsole-old/x"
}

# install_fails FOLDER FILES ERRORS ARGS...: --install ARGS ends with exit code 18 and
# says ERRORS then what to do, and FOLDER holds FILES.
install_fails() {
    local folder=$1 files=$2 errors=$3
    shift 3
    loader_says 18 "" "$errors"$'\n'"$admin_line" "$@" --install "$GAME"
    [ "$(listing "$folder")" == "$(printf '%s\n' $files)" ] ||
        fail "after the failed --install $* the folder holds: $(listing "$folder")"
}

installed_before undone
install_fails undone "DvarConsole.dll d3d9.dll d3d9.dll.dvarconsole-old game.exe" \
    "error: cannot write in the game's folder $FOLDER (error 5); nothing was changed there"
cmp "$GAME_DIR/undone-earlier.dll" "$GAME_DIR/undone/DvarConsole.dll" ||
    fail "the earlier DvarConsole.dll was not put back"
pass "an install stopped midway: the earlier DvarConsole.dll put back, nothing was changed"

install_fails undone "DvarConsole.dll DvarConsole.dll.dvarconsole-old d3d9.dll d3d9.dll.dvarconsole-old game.exe" \
    "error: the new DvarConsole.dll could not be taken back: it is still there
error: the earlier DvarConsole.dll could not be put back: it lies there as DvarConsole.dll.dvarconsole-old
error: cannot write in the game's folder $FOLDER (error 5); not all could be undone" \
    --dll "$readonly_module"
cmp "$MODULE" "$GAME_DIR/undone/DvarConsole.dll" || fail "DvarConsole.dll is not the new module"
cmp "$GAME_DIR/undone-earlier.dll" "$GAME_DIR/undone/DvarConsole.dll.dvarconsole-old" ||
    fail "DvarConsole.dll.dvarconsole-old is not the earlier DvarConsole.dll"
pass "the new DvarConsole.dll not taken back: both it and where the earlier one lies named"

game_folder nonebefore imports-d3d9-version
cp "$BUILD_DIR/dropin/d3d9.dll" "$GAME_DIR/nonebefore/"
mkdir -p "$GAME_DIR/nonebefore/d3d9.dll.dvarconsole-old/x"
install_fails nonebefore "DvarConsole.dll d3d9.dll d3d9.dll.dvarconsole-old game.exe" \
    "error: the new DvarConsole.dll could not be taken back: it is still there
error: cannot write in the game's folder $FOLDER (error 5); not all could be undone" \
    --dll "$readonly_module"
pass "a new DvarConsole.dll where none was: not taken back, named"

installed_before freshkept
LOADER_EXE=$readonly_loader install_fails freshkept \
    "DvarConsole.dll d3d9.dll d3d9.dll.dvarconsole-new d3d9.dll.dvarconsole-old game.exe" \
    "error: the new d3d9.dll could not be taken back: it lies there as d3d9.dll.dvarconsole-new
error: cannot write in the game's folder $FOLDER (error 5); not all could be undone" \
    --dll "$(windows_path "$MODULE")"
cmp "$GAME_DIR/freshkept-earlier.dll" "$GAME_DIR/freshkept/DvarConsole.dll" ||
    fail "the earlier DvarConsole.dll was not put back"
pass "the new d3d9.dll's copy not taken back: named under its temporary name"

game_folder halfkept imports-d3d9-version
mkdir -p "$GAME_DIR/halfkept/d3d9.dll.dvarconsole-new/x"
install_fails halfkept "DvarConsole.dll.dvarconsole-new d3d9.dll.dvarconsole-new game.exe" \
    "error: the new DvarConsole.dll could not be taken back: it lies there as DvarConsole.dll.dvarconsole-new
error: cannot write in the game's folder $FOLDER (error 5); not all could be undone" \
    --dll "$readonly_module"
pass "the second file not copied and the first's copy not taken back: named, not nothing copied"

# A folder the loader may not write in. Wine writes as the Unix user, and a Windows
# read-only attribute does not stop it: a normal user's own folder without write
# permission does; root writes there all the same, but not in an immutable one (no file
# is made, renamed or removed in it).
game_folder locked imports-d3d9-version
if [ "$(id -u)" == 0 ]; then
    chattr +i "$GAME_DIR/locked" 2>lock.err ||
        fail "cannot make a folder that root cannot write here (chattr +i): $(cat lock.err)"
    trap 'chattr -i "$GAME_DIR/locked" 2>/dev/null || true; cleanup' EXIT
else
    chmod a-w "$GAME_DIR/locked"
    trap 'chmod u+w "$GAME_DIR/locked" 2>/dev/null || true; cleanup' EXIT
    ! touch "$GAME_DIR/locked/probe" 2>/dev/null || fail "this user can still write in $GAME_DIR/locked"
fi
loader_says 18 "" "error: cannot write in the game's folder $FOLDER (error 5); nothing was copied
run the loader as administrator, or move the game to a folder of yours" --install "$GAME"
[ "$(listing locked)" == game.exe ] || fail "the locked folder holds: $(listing locked)"
if [ "$(id -u)" == 0 ]; then chattr -i "$GAME_DIR/locked"; else chmod u+w "$GAME_DIR/locked"; fi
pass "exit code 18: a folder that cannot be written, nothing copied"

loader_says 15 "" "error: $(windows_path "$GAME_DIR/notes.txt") is not a Windows program" \
    --install "$(printf 'g_speed 600\n' >notes.txt; windows_path "$GAME_DIR/notes.txt")"
pass "exit code 15: a file that is no program"

# Our files marked read-only (Wine shows a file without Unix write bits so): a
# reinstall and --uninstall each say so and what to do, and change nothing; once the
# mark is cleared, both go through and nothing is left behind.
game_folder marked imports-d3d9-version
loader_says 0 "$(installed_lines d3d9.dll)" "" --install "$GAME"
chmod a-w "$GAME_DIR/marked/DvarConsole.dll"
before=$(listing marked)
loader_says 18 "" "error: DvarConsole.dll beside game.exe is marked read-only; nothing was copied
clear its read-only mark (Windows: the file's Properties; Linux: chmod u+w), then install again" --install "$GAME"
[ "$(listing marked)" == "$before" ] || fail "a refused reinstall left: $(listing marked)"
loader_says 18 "" "error: DvarConsole.dll beside game.exe is marked read-only; nothing was removed
clear its read-only mark (Windows: the file's Properties; Linux: chmod u+w), then run --uninstall again" --uninstall "$GAME"
[ "$(listing marked)" == "$before" ] || fail "a refused --uninstall left: $(listing marked)"
chmod u+w "$GAME_DIR/marked/DvarConsole.dll"
loader_says 0 "$(installed_lines d3d9.dll)" "" --install "$GAME"
[ "$(listing marked)" == "$before" ] || fail "a reinstall left: $(listing marked)"
pass "our files marked read-only: install and uninstall say so and change nothing"

# What an install that could not finish left of ours under its temporary names goes
# with --uninstall; another program's file under such a name stays.
cp "$MODULE" "$GAME_DIR/marked/DvarConsole.dll.dvarconsole-old"
cp "$BUILD_DIR/dropin/d3d9.dll" "$GAME_DIR/marked/d3d9.dll.dvarconsole-new"
printf 'not ours\n' >"$GAME_DIR/marked/version.dll.dvarconsole-old"
loader_says 0 "removed DvarConsole.dll
removed DvarConsole.dll.dvarconsole-old
removed d3d9.dll
removed d3d9.dll.dvarconsole-new
the list files CustomDvars1.txt to CustomDvars10.txt are yours: they stay" "" --uninstall "$GAME"
[ "$(listing marked)" == $'game.exe\nversion.dll.dvarconsole-old' ] ||
    fail "after --uninstall the folder holds: $(listing marked)"
pass "--uninstall removes our files left under the install's temporary names"

# A running game that loaded our drop-in and module: --uninstall and a reinstall say the
# files are in use and to close the game, and change nothing; after the game's end
# --uninstall removes them. The prefix's server, started without a display by the
# loader runs above, goes first: the game's window needs one started with it.
stop_prefix
start_xvfb
mkdir -p "$GAME_DIR/running"
cp "$BUILD_DIR/standin/standin-game-gui-dropin-version.exe" "$GAME_DIR/running/game.exe"
GAME=$(windows_path "$GAME_DIR/running/game.exe")
FOLDER=$(windows_path "$GAME_DIR/running/")
loader_says 0 "$(installed_lines version.dll)" "" --install "$GAME"
(cd "$GAME_DIR/running" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;version=n,b" wine game.exe \
    --log game.log --exit-after-ms 90000 >game.out 2>&1 </dev/null) &
GAME_PID=$!
find_console_window
# The module makes its list files just after its console window opens: the folder is
# taken as it is once they are all there.
wait_until 300 test -f "$GAME_DIR/running/CustomDvars10.txt" || fail "the module made no list files"
before=$(listing running)
loader_says 18 "" "error: DvarConsole.dll beside game.exe is in use by a running program; nothing was removed
close the game, then run --uninstall again" --uninstall "$GAME"
loader_says 18 "" "error: DvarConsole.dll beside game.exe is in use by a running program; nothing was copied
close the game, then install again" --install "$GAME"
[ "$(listing running)" == "$before" ] || fail "with the game running the folder holds: $(listing running)"
type_line quit
wait "$GAME_PID" || fail "the game did not end by quit"
GAME_PID=""
timeout 30 wineserver -w || fail "the prefix's server did not exit after the game"
loader_says 0 "removed DvarConsole.dll
removed version.dll
removed DvarConsole-drop-in.log
the list files CustomDvars1.txt to CustomDvars10.txt are yours: they stay" "" --uninstall "$GAME"
pass "a running game's files: in use, close the game; removed after its end"

# --dll names a DLL that is not our module (another program's, or our drop-in): it is
# not copied as DvarConsole.dll, which the next --install and --uninstall would take
# for ours; our module of either run-time is.
game_folder foreign imports-d3d9-version
for dll in "$fixtures/RefusingModule.dll" "$BUILD_DIR/dropin/version.dll"; do
    loader_says 19 "" "error: $(windows_path "$dll") is not DvarConsole's module (its version resource does not name DvarConsole); nothing was copied" \
        --dll "$(windows_path "$dll")" --install "$GAME"
    [ "$(listing foreign)" == game.exe ] || fail "--dll $dll: the folder holds: $(listing foreign)"
done
for module in "$BUILD_DIR"/DvarConsole.dll "$BUILD_DIR"/DvarConsole-ucrt.dll; do
    [ -f "$module" ] || continue
    loader_says 0 "$(installed_lines d3d9.dll)" "" --dll "$(windows_path "$module")" --install "$GAME"
    cmp "$module" "$GAME_DIR/foreign/DvarConsole.dll" || fail "DvarConsole.dll is not $module"
done
pass "exit code 19: a DLL that is not our module is not copied; our module of each run-time is"
