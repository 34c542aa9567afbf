# Shared set-up for the run and test commands: packages, a virtual display and a Wine prefix.
# Sourced, not run.

# The distribution's own clang and its runtime (libFuzzer and the sanitizer runtimes) build the fuzz
# targets; the unversioned names exist on every Debian and Ubuntu release, whichever clang it ships.
MORVAINE_PACKAGES=(cmake make g++ libgtest-dev libgmock-dev googletest g++-mingw-w64-x86-64
                   clang libclang-rt-dev
                   wine wine64 fonts-wine fonts-liberation xvfb xauth x11-utils imagemagick)

ensure_packages() {
    local missing=()
    local p
    for p in "${MORVAINE_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Morvaine needs these packages; install them with:"
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
}

# A private virtual display for the Windows programs; sets DISPLAY and stops the server on exit. Xvfb
# picks a display number that no other server on the machine holds (a chroot does not see the other
# servers' lock files, only their sockets) and writes it to a file.
start_virtual_display() {
    local chosen
    chosen=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$chosen" >/dev/null 2>&1 &
    MORVAINE_XVFB_PID=$!
    trap 'stop_virtual_display' EXIT
    local i n
    for i in $(seq 1 100); do
        n=$(tr -dc '0-9' <"$chosen")
        if [ -n "$n" ] && xdpyinfo -display ":$n" >/dev/null 2>&1; then
            rm -f "$chosen"
            export DISPLAY=":$n"
            return 0
        fi
        kill -0 "$MORVAINE_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$chosen"
    echo "Could not start a virtual display (Xvfb)." >&2
    exit 1
}

stop_virtual_display() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
    [ -n "${MORVAINE_XVFB_PID:-}" ] && kill "$MORVAINE_XVFB_PID" 2>/dev/null || true
}

# A Wine prefix of the project's own, created on first use.
prepare_wine_prefix() {
    export WINEPREFIX="$1"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
        # A program that crashes ends there, its backtrace in the output: Wine's crash dialog would wait
        # for someone to answer it, and the test that started the program would wait until its time ran out.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
        wineserver -w || true
    fi
    # Keep one wine server alive for the whole run: every test starts much faster.
    wineserver -p >/dev/null 2>&1 || true
    # Start Wine's own background services now, detached from any pipe: started by the first test
    # program instead, they would inherit its output and keep CTest waiting for it to end.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
