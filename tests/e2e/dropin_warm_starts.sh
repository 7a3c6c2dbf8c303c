#!/usr/bin/env bash
# A player's game started again and again with the drop-in beside it (DVARCONSOLE_DROPIN
# names it) and the module: the prefix's server stays up from one start to the next, as
# it does for a player's second start, and the game calls into the drop-in's system DLL
# at its very start. No start hangs: each runs its time and ends; in each the drop-in
# loaded the module once the window was up, and says so in its log.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb

name=${DVARCONSOLE_DROPIN:?the test names the DLL: dinput8, version, d3d9 or winmm}
starts=${DROPIN_STARTS:-30}
game_exe="$BUILD_DIR/standin/standin-game-gui-dropin-$name$GAME_RUNTIME.exe"
[ -f "$game_exe" ] || fail "no stand-in that imports $name.dll at $game_exe"
folder="$E2E_TMP/steamapps/common/Stand In Game"
mkdir -p "$folder"
cp "$game_exe" "$folder/iw5sp.exe"
cp "$BUILD_DIR/dropin/$name.dll" "$MODULE" "$folder/"
[ "$(basename "$MODULE")" == DvarConsole.dll ] || mv "$folder/$(basename "$MODULE")" "$folder/DvarConsole.dll"
cd "$folder"

hung=0
not_loaded=0
for start in $(seq "$starts"); do
    rm -f game.log DvarConsole-drop-in.log
    rc=0
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$name=n,b" timeout 40 wine iw5sp.exe --log game.log \
        --exit-after-ms 2500 >game.out 2>&1 </dev/null || rc=$?
    if [ "$rc" == 124 ]; then
        hung=$((hung + 1))
        echo "start $start: hung ($(grep -c . game.log 2>/dev/null || echo 0) lines in the game's log)"
        # The hung game and its console go with the server; the next start is cold.
        wineserver -k >/dev/null 2>&1 || true
        timeout 30 wineserver -w || fail "the prefix's server did not end after a hung start"
        continue
    fi
    [ "$rc" == 3 ] || fail "start $start: the game ended with exit code $rc"
    grep -q '^[0-9:.]* module loaded: ' DvarConsole-drop-in.log 2>/dev/null || {
        not_loaded=$((not_loaded + 1))
        echo "start $start: the module was not loaded: $(cat DvarConsole-drop-in.log 2>/dev/null)"
    }
done
echo "$name.dll: $hung of $starts warm starts hung, $not_loaded without the module"
[ "$hung" == 0 ] || fail "$name.dll: $hung of $starts warm starts hung"
[ "$not_loaded" == 0 ] || fail "$name.dll: $not_loaded of $starts starts without the module"
pass "$name.dll: $starts warm starts in a row, none hung, the module loaded in each"
