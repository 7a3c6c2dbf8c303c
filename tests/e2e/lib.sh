# Shared set-up for the end-to-end tests: a fresh Wine prefix and game folder in a
# temporary directory, a way to run the stand-in game with the module, and checks.
# Usage from a test: source lib.sh BUILD_DIR
set -euo pipefail

BUILD_DIR=$(cd "$1" && pwd)
GAME_EXE="$BUILD_DIR/standin/standin-game.exe"
GUI_GAME_EXE="$BUILD_DIR/standin/standin-game-gui.exe"
# Which build of the module: DvarConsole.dll (msvcrt) unless the test names another.
MODULE="$BUILD_DIR/${DVARCONSOLE_MODULE:-DvarConsole.dll}"
[ -f "$MODULE" ] || { echo "FAIL: no module at $MODULE"; exit 1; }

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/dvarconsole-e2e.XXXXXX")
# Wine keeps a wine-XXXXXX folder for each prefix's server in TMPDIR and leaves it
# behind; here it goes with the rest of the test's files.
export TMPDIR="$E2E_TMP/tmp"
mkdir -p "$TMPDIR"
export WINEPREFIX="$E2E_TMP/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts in a fresh prefix
GAME_DIR="$E2E_TMP/game"
mkdir -p "$GAME_DIR"
cd "$GAME_DIR"

# The module's eleven banner lines, which open every session.
BANNER="Corvel's External Console For MW3
Please Input the Desired Dvar and it's value.
Example: g_speed 600 - <dvar dvarvalue>.
Use !sp for single player and !mp for multiplayer.
Current Mode is set to Single Player by default.
Use !help for a list of all available commands.
After Inputing the desired dvar press ENTER!
||||||||/////| - Credits - |/////||||||||
|||||||///| - Tasko: Coding - |///|||||||
|||||||///| - Author Corvel - |///|||||||
||||||||/////| - Credits - |/////||||||||"

cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- game output:"; cat "$GAME_DIR/out.txt" 2>/dev/null || true
    echo "--- game log:"; cat "$GAME_DIR/game.log" 2>/dev/null || true
    exit 1
}

pass() {
    echo "PASS: $*"
}

# A Unix path as Wine's Z: drive sees it.
windows_path() {
    local p=${1//\//\\}
    echo "Z:$p"
}

# Runs the console stand-in with the module, standard input from the given text.
# Output goes to out.txt (line ends made plain), the call log to game.log; returns the game's exit code.
run_game() {
    local input=$1
    shift
    rm -f game.log
    set +e
    printf '%b' "$input" | timeout 120 wine "$GAME_EXE" --module "$(windows_path "$MODULE")" \
        --log game.log "$@" >out.raw 2>err.txt
    local rc=$?
    set -e
    # The module's streams are in text mode, so its lines end in CR LF on the pipe.
    tr -d '\r' <out.raw >out.txt
    return $rc
}

hex() {
    printf '%b' "$1" | od -An -v -tx1 | tr -d ' \n'
}

# The calls the game received, one "entry hex" per line.
received_calls() {
    grep -E '^(scanned|fourdeltaone) ' game.log | awk '{ print $1, $2, $3 }' || true
}

# expect_calls ENTRY TEXT [ENTRY TEXT ...]: exactly these calls, in order, each with 0
# as the first argument. TEXT takes printf %b escapes (\n, \r).
expect_calls() {
    local expected=""
    while [ $# -gt 0 ]; do
        expected+="$1 0 $(hex "$2")"$'\n'
        shift 2
    done
    local actual
    actual=$(received_calls)
    [ "$actual" == "${expected%$'\n'}" ] ||
        fail "calls differ; expected:"$'\n'"${expected}actual:"$'\n'"$actual"
}

# The module's own output: everything but the game's "[game]" lines.
module_output() {
    grep -v '^\[game\] ' out.txt || true
}

count_lines() {
    grep -cxF "$1" out.txt || true
}

# As run_game, but the caller places the module itself (--module, --hand-map, ...).
run_standin() {
    local input=$1
    shift
    rm -f game.log
    set +e
    printf '%b' "$input" | timeout 120 wine "$GAME_EXE" --log game.log "$@" >out.raw 2>err.txt
    local rc=$?
    set -e
    tr -d '\r' <out.raw >out.txt
    return $rc
}

# The hand mapper's report line from the game's log.
hand_map_report() {
    grep '^hand-mapped ' game.log || true
}
