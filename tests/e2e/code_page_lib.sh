# Games run in another ANSI code page: Wine takes a program's ANSI code page from the
# Unix locale it is started with (LC_ALL, LC_CTYPE, LANG), at each start, in the same
# prefix. Usage, after lib.sh: source code_page_lib.sh
CODE_PAGE_PROBE="$BUILD_DIR/tests/e2e/code-page-probe.exe"
[ -f "$CODE_PAGE_PROBE" ] || fail "no code page probe at $CODE_PAGE_PROBE"

# The locale that gives each ANSI code page.
locale_of_code_page() {
    case "$1" in
        932) echo ja_JP.UTF-8 ;;
        936) echo zh_CN.UTF-8 ;;
        949) echo ko_KR.UTF-8 ;;
        950) echo zh_TW.UTF-8 ;;
        *) fail "no locale for code page $1" ;;
    esac
}

# in_code_page CODE_PAGE COMMAND...: the command with the locale of that code page,
# set for it alone (the test's own shell keeps its locale). Wine here takes the
# locale's name even where the system has not generated it; should a Wine not, the
# locale is made with localedef inside the test's folder and used through LOCPATH.
in_code_page() {
    local locale
    locale=$(locale_of_code_page "$1")
    shift
    env LC_ALL="$locale" LANG="$locale" ${CODE_PAGE_LOCPATH:+LOCPATH="$CODE_PAGE_LOCPATH"} "$@"
}

# use_code_page CODE_PAGE: makes sure a program started by in_code_page runs in it,
# asked of Windows itself (GetACP); fails when it cannot.
use_code_page() {
    local seen
    seen=$(in_code_page "$1" timeout 60 wine "$CODE_PAGE_PROBE" </dev/null 2>/dev/null | tr -d '\r')
    if [ "$seen" != "acp=$1 max_char_size=2" ]; then
        CODE_PAGE_LOCPATH="$E2E_TMP/locales"
        mkdir -p "$CODE_PAGE_LOCPATH"
        local locale
        locale=$(locale_of_code_page "$1")
        if [ ! -f "/usr/share/i18n/locales/${locale%%.*}" ]; then
            source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh"
            ensure_packages locales
        fi
        localedef -i "${locale%%.*}" -f UTF-8 "$CODE_PAGE_LOCPATH/$locale" >/dev/null 2>&1 ||
            fail "localedef could not make $locale"
        seen=$(in_code_page "$1" timeout 60 wine "$CODE_PAGE_PROBE" </dev/null 2>/dev/null | tr -d '\r')
    fi
    [ "$seen" == "acp=$1 max_char_size=2" ] ||
        fail "a program of the prefix does not run in code page $1: $seen"
}

# run_game_in_code_page CODE_PAGE INPUT ARGS...: run_game in that code page.
run_game_in_code_page() {
    local code_page=$1 input=$2
    shift 2
    rm -f game.log
    local rc=0
    printf '%b' "$input" | in_code_page "$code_page" timeout 120 wine "$GAME_EXE" --log game.log \
        --module "$(windows_path "$MODULE")" "$@" >out.raw 2>err.txt || rc=$?
    tr -d '\r' <out.raw >out.txt
    return $rc
}

# The bytes of a file as printf %b escapes, for expect_calls.
escaped_bytes() {
    od -An -v -tx1 | tr -d ' \n' | sed 's/\(..\)/\\x\1/g'
}
