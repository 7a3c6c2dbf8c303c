#!/usr/bin/env bash
# What the module costs the game, measured as a player meets it: the windowed stand-in
# under Wine on a virtual X display, each figure against the same run without the
# module, medians and spread (lowest-highest) over several runs (RUNS, 5 unless set):
# - the time from the game's window shown to the console's banner, for the loader's
#   --launch and each drop-in name, and for --pid from the loader's start;
# - the game's frame times (median, 99th percentile, longest gap) at 16 ms frames with
#   no module, with the module idle at its prompt, and during a 20,000-line list, and
#   the CPU time of the module's threads and of its console keeper (the keeper process
#   and the console host Wine gives it), idle and during the list, from
#   /proc/PID/task/*/schedstat of the Wine processes.
# Printed with the targets; not a test (nothing is asserted). Needs the mingw build
# (build/win32, or the build folder given); takes about eight minutes. BENCH_KEEP_RESULTS
# names a folder for the runs' raw figures; BENCH_PARTS=ready or =frames runs that part
# alone. The list's pace is scripts/list_pace_bench.sh's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
runs=${RUNS:-5}
parts=${BENCH_PARTS:-ready frames}
watch_exe="$build/bench/ConsoleReadyWatch.exe"
[ -f "$watch_exe" ] || { echo "game_cost_bench.sh: no $watch_exe; build $build first" >&2; exit 2; }

# The prefix and every file of the benchmark's own lie in a folder of the build's, gone
# at the end.
E2E_SUITE_DIR=$(mktemp -d "$build/game-cost.XXXXXX")
export E2E_SUITE_DIR
mkdir "$E2E_SUITE_DIR/run.bench"
source "$root/tests/e2e/lib.sh" "$build"
trap 'cleanup; rm -rf "$E2E_SUITE_DIR"' EXIT
source "$root/tests/e2e/list_pacing_lib.sh"
results="$E2E_TMP/results"
mkdir -p "$results"

# watch_console EXE: the console's watch, started before the game it waits for.
watch_console() {
    rm -f "$GAME_DIR/ready.txt"
    wine "$watch_exe" "$1" "$(windows_path "$GAME_DIR/ready.txt")" 60000 >/dev/null 2>&1 </dev/null &
    WATCH_PID=$!
}

# console_ready_after START_US: ms from START_US (the wall clock's µs) to the banner, and
# to the watch's joining the console (once there is one), as the watch saw them; "-"
# when it saw none. A banner there at the watch's first look is marked "<" (no later
# than that).
console_ready_after() {
    wait "$WATCH_PID" 2>/dev/null || true
    local line
    line=$(cat "$GAME_DIR/ready.txt" 2>/dev/null) || { echo -; return 0; }
    awk -v start="$1" '{
        split($2, r, "="); split($3, a, "="); split($4, f, "=")
        printf "%s%.1f %.1f\n", f[2] == "banner" ? "<" : "", (r[2] - start) / 1000, (a[2] - start) / 1000 }' <<<"$line"
}

shown_us() {
    sed -n 's/^shown unix_us=\([0-9]*\)$/\1/p' "$1"
}

no_console_window() {
    [ "$(console_window_count)" == 0 ]
}

# wait_for_end LOG: the game's end by its own exit line, then its console gone.
wait_for_end() {
    wait_until 900 grep -q '^exit ' "$1" || fail "the game did not end"
    wait_until 100 no_console_window || true
    sleep 0.3
}

# A first game makes the prefix; it is no player's start.
wine "$WINDOWED_GAME" --log warm.log --exit-after-ms 1000 >/dev/null 2>&1 </dev/null || true

echo "Machine: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start; $(wine --version)"
for run in $(seq "$runs"); do
    [[ " $parts " == *" ready "* ]] || break
    # --launch: the loader starts the game, and loads the module once its window is up.
    rm -f game.log ft.txt
    watch_console standin-game-gui.exe
    run_loader --launch "$(windows_path "$WINDOWED_GAME")" --log game.log --frame-times ft.txt \
        --exit-after-ms 5000 || fail "the loader's --launch failed: $(cat loader.err)"
    wait_for_end game.log
    echo "$(console_ready_after "$(shown_us ft.txt)")" >>"$results/ready-launch"

    # --pid: the game running, the loader started by hand; from the loader's start.
    rm -f game.log
    start_windowed_game game.log game.out --exit-after-ms 5000
    sleep 0.5
    watch_console standin-game-gui.exe
    started=$(date +%s%6N)
    run_loader --pid "$GAME_WINPID" || fail "the loader's --pid failed: $(cat loader.err)"
    wait_for_end game.log
    echo "$(console_ready_after "$started")" >>"$results/ready-pid"

    # Each drop-in, in a game folder of its own, started with the DLL override.
    for name in d3d9 winmm dinput8 version; do
        folder="$E2E_TMP/dropin-$name"
        if [ ! -d "$folder" ]; then
            mkdir -p "$folder"
            cp "$build/standin/standin-game-gui-dropin-$name.exe" "$folder/game.exe"
            cp "$build/dropin/$name.dll" "$folder/$name.dll"
            cp "$MODULE" "$folder/DvarConsole.dll"
        fi
        rm -f "$folder/game.log" "$folder/ft.txt"
        watch_console game.exe
        (cd "$folder" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$name=n,b" wine game.exe \
            --log game.log --frame-times ft.txt --exit-after-ms 5000 >/dev/null 2>&1 </dev/null) || true
        wait_for_end "$folder/game.log"
        echo "$(console_ready_after "$(shown_us "$folder/ft.txt")")" >>"$results/ready-$name"
    done
done

# task_cpu PID: each thread's CPU time so far, "TID NS" a line (schedstat's first field).
task_cpu() {
    local task
    for task in /proc/"$1"/task/*; do
        echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)"
    done
}

# cpu_sample FILE: the game's threads (GAME_PID), and the keeper's and its console
# host's, with the wall clock, appended to FILE.
cpu_sample() {
    {
        echo "at $(date +%s%N)"
        task_cpu "$GAME_PID" | sed 's/^/game /'
        local pid
        for pid in $(prefix_processes "$WINEPREFIX"); do
            case "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" in
            *rundll32.exe*KeepConsoleForGame*) task_cpu "$pid" | sed 's/^/keeper /' ;;
            *conhost.exe*) task_cpu "$pid" | sed 's/^/host /' ;;
            esac
        done
    } >>"$1"
}

# A 20,000-line list without quit, so the game outlives it.
awk 'BEGIN { for (i = 1; i <= 20000; i++) print "g_speed " i }' >CustomDvars2.txt
list_bytes=$(wc -c <CustomDvars2.txt)
list_ran_whole() {
    [ "$(wc -c <ran.txt)" -ge "$list_bytes" ]
}

for run in $(seq "$runs"); do
    [[ " $parts " == *" frames "* ]] || break
    for case in none idle; do
        module=()
        [ "$case" == none ] || module=(--module "$(windows_path "$MODULE")")
        rm -f game.log ft.txt
        wine "$WINDOWED_GAME" "${module[@]}" --log game.log --frame-times ft.txt \
            --exit-after-ms 12000 >/dev/null 2>&1 </dev/null &
        GAME_PID=$!
        sleep 4
        cpu_sample "$results/cpu-$case-$run"
        sleep 6
        cpu_sample "$results/cpu-$case-$run"
        wait "$GAME_PID" || true
        wait_for_end game.log
        # The frames of the steady state: from 3 s into the frame loop on.
        awk 'NR > 1 { t += $1; if (t > 3000000) print $1 }' ft.txt >"$results/frames-$case-$run"
    done

    # No call log: the stand-in would open and close it at each text it is given and
    # runs, which a game does not, and which is more than the module's work.
    rm -f ft.txt ran.txt
    wine "$WINDOWED_GAME" --module "$(windows_path "$MODULE")" \
        --command-buffer 16384 --ran-to ran.txt --frame-times ft.txt \
        --exit-after-ms 120000 >/dev/null 2>&1 </dev/null &
    GAME_PID=$!
    find_console_window
    sleep 1
    type_line "!load2"
    cpu_sample "$results/cpu-list-$run"
    wait_until 900 list_ran_whole || fail "the list did not run whole"
    cpu_sample "$results/cpu-list-$run"
    cmp -s ran.txt CustomDvars2.txt || fail "the list's lines did not run in order"
    type_line quit
    wait "$GAME_PID" || true
    wait_until 100 no_console_window || true
    # The frames from the list's first to its last.
    awk 'NR > 1 { gap[NR] = $1; bytes[NR] = $2; if ($2 > 0) { if (!first) first = NR; last = NR } }
        END { for (i = first; i <= last; i++) print gap[i] }' ft.txt >"$results/frames-list-$run"
done

[ -n "${BENCH_KEEP_RESULTS:-}" ] && cp -r "$results" "$BENCH_KEEP_RESULTS"
python3 - "$results" "$runs" <<'EOF'
import glob, os, statistics, sys

results, runs = sys.argv[1], int(sys.argv[2])

def spread(values, unit="", digits=1):
    values = [v for v in values if v is not None]
    if not values:
        return "none"
    f = "%%.%df" % digits
    return (f % statistics.median(values)) + unit + " (" + (f % min(values)) + "-" + (f % max(values)) + ")"

def ready_figures(name):
    values, consoles, marked, missed = [], [], 0, 0
    for line in open(os.path.join(results, "ready-" + name)):
        line = line.strip()
        if line == "-":
            missed += 1
            continue
        if line.startswith("<"):
            marked += 1
            line = line[1:]
        ready, console = line.split()
        values.append(float(ready))
        consoles.append(float(console))
    note = ""
    if marked:
        note += ", %d there at the watch's first look" % marked
    if missed:
        note += ", %d not seen" % missed
    return spread(values, " ms") + note + " | " + spread(consoles, " ms")

def ready_table():
    print("== The console's banner after the game's window shown, %d runs each" % runs)
    print("| Start | Banner (median, lowest-highest) | Console there to be joined |")
    print("|---|---:|---:|")
    print("| loader --launch | %s |" % ready_figures("launch"))
    print("| loader --pid (from the loader's start) | %s |" % ready_figures("pid"))
    for name in ("d3d9", "winmm", "dinput8", "version"):
        print("| drop-in %s.dll | %s |" % (name, ready_figures(name)))
    print("Target: ready within 500 ms of the game's window (on an idle machine).")

def frame_stats(path):
    gaps = sorted(int(l) / 1000.0 for l in open(path) if l.strip())
    if not gaps:
        return None
    p99 = gaps[min(len(gaps) - 1, int(round(0.99 * (len(gaps) - 1))))]
    return statistics.median(gaps), p99, gaps[-1], len(gaps), sum(1 for g in gaps if g > 16.5)

if os.path.exists(os.path.join(results, "ready-launch")):
    ready_table()
if not os.path.exists(os.path.join(results, "frames-none-1")):
    sys.exit(0)
print()
print("== Frames at 16 ms and CPU time, %d runs each" % runs)
stats = {}
for case in ("none", "idle", "list"):
    stats[case] = [frame_stats(os.path.join(results, "frames-%s-%d" % (case, run)))
                   for run in range(1, runs + 1)]
print()
print("| Game | Frames | Over 16.5 ms | Median ms | p99 ms | Longest ms | Median - none | p99 - none | Longest - none |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
base = stats["none"]
for case, what in (("none", "no module"), ("idle", "module idle at its prompt"),
                   ("list", "module replaying 20,000 lines")):
    s = stats[case]
    def col(i):
        return spread([r[i] for r in s if r], "", 2)
    def diff(i):
        return spread([r[i] - b[i] for r, b in zip(s, base) if r and b], "", 2)
    frames = spread([r[3] for r in s if r], "", 0)
    late = spread([r[4] for r in s if r], "", 0)
    print("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (what, frames, late, col(0), col(1), col(2), diff(0), diff(1), diff(2)))
print("Target: p99 no more than 0.5 ms above the game's without the module.")

def cpu(path):
    samples, current = [], None
    for line in open(path):
        parts = line.split()
        if parts[0] == "at":
            current = {"at": int(parts[1]), "threads": {}}
            samples.append(current)
        else:
            current["threads"][(parts[0], parts[1])] = int(parts[2])
    first, last = samples[0], samples[-1]
    seconds = (last["at"] - first["at"]) / 1e9
    main, others, keeper, host = 0, 0, 0, 0
    for key, ns in last["threads"].items():
        used = ns - first["threads"].get(key, 0)
        kind, tid = key
        if kind == "game" and all(k != "game" or int(t) >= int(tid) for k, t in last["threads"]):
            main += used
        elif kind == "game":
            others += used
        elif kind == "keeper":
            keeper += used
        else:
            host += used
    per_second = lambda ns: ns / 1e6 / seconds
    return per_second(main), per_second(others), per_second(keeper), per_second(host)

print()
print("| Game | Main thread ms/s | Its other threads ms/s | Keeper ms/s | Keeper's console host ms/s |")
print("|---|---:|---:|---:|---:|")
for case, what in (("none", "no module, 6 s"), ("idle", "module idle at its prompt, 6 s"),
                   ("list", "during the 20,000-line list")):
    figures = [cpu(p) for p in sorted(glob.glob(os.path.join(results, "cpu-%s-*" % case)))]
    print("| %s | %s |" % (what, " | ".join(spread([f[i] for f in figures], "", 2) for i in range(4))))
print("Target: no CPU of the module's own while it waits at the prompt.")
EOF
