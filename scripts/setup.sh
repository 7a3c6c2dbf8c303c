# Installs the Debian packages a task needs, only those that are missing, quietly: one
# line saying what and how long, apt's own output in build/setup-apt.log (shown if it fails).
# Usage: source scripts/setup.sh; ensure_packages PACKAGE...
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        [[ " ${missing[*]} " == *" $package "* ]] && continue  # named twice
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local add_i386=false
    if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        add_i386=true
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These Debian packages are missing: ${missing[*]}"
            echo "Installing them needs root, and this system has no sudo. As root, run:"
            $add_i386 && echo "    dpkg --add-architecture i386"
            echo "    apt-get update && apt-get install -y ${missing[*]}"
            echo "then run this script again."
            exit 1
        fi
        sudo=(sudo)
    fi

    local log
    log="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/setup-apt.log"
    mkdir -p "$(dirname "$log")"
    echo "Installing the Debian packages this needs (about a minute): ${missing[*]}"
    if ! {
        if $add_i386; then "${sudo[@]}" dpkg --add-architecture i386; fi &&
            "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 update -q &&
            "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -q "${missing[@]}"
    } </dev/null >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "Installing the packages failed; apt's output is in $log"
        exit 1
    fi
    echo "Installed."
}

# What building the module and running it in the stand-in game takes.
MODULE_PACKAGES=(cmake make g++-mingw-w64-i686-posix wine wine32:i386)

# clang with the libFuzzer runtime for the scanner's fuzzing run: the runtime that goes
# with the clang++ there is, or the distribution's own clang (whichever version that is;
# scripts/fuzz.sh then adds its runtime).
fuzz_packages() {
    local major
    if command -v clang++ >/dev/null 2>&1; then
        major=$(clang++ -dumpversion | cut -d. -f1)
        echo "libclang-rt-$major-dev"
    else
        echo clang
    fi
}
