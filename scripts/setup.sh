#!/usr/bin/env bash
# Installs everything both builds and all tests need, and makes sure this machine runs 32-bit x86
# programs. Idempotent and quiet; quick when all is there already. Run as root (or with sudo).
#
#   scripts/setup.sh               set up; emulate i386 only where the kernel cannot run it
#   scripts/setup.sh --emulate     run every i386 program under qemu, even where the kernel could
#   scripts/setup.sh --no-emulate  undo --emulate: remove our own registration, and only that
#
# Everything this project runs is 32-bit x86: the -m32 test programs, the fuzz targets, wine and
# the .gau inside it. Where the kernel runs no i386 code ("Exec format error"), qemu-user runs it
# instead, registered with binfmt_misc so that every i386 program is emulated transparently.
# Where an emulator someone else registered runs them already (a container host's or a CI
# runner's, often out of sight in a chroot), that is the emulated route too: setup installs what
# the route needs and leaves that registration alone.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=auto
case "${1:-}" in
"") ;;
--emulate) mode=emulate ;;
--no-emulate) mode=no-emulate ;;
*)
    echo "usage: scripts/setup.sh [--emulate | --no-emulate]" >&2
    exit 2
    ;;
esac

fail() {
    echo "setup: $*" >&2
    exit 1
}

# Root is asked for only when something is to be installed or registered.
SUDO=""
need_root() {
    [[ $(id -u) -eq 0 || -n $SUDO ]] && return 0
    command -v sudo >/dev/null && sudo -n true 2>/dev/null ||
        fail "needs root (or sudo without a password) to $1; run it as root"
    SUDO="sudo"
}

apt_updated=0
install_packages() { # only those not installed yet; $why, when set, says why; $lean: no recommends
    local p status missing=()
    for p in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    need_root "install ${missing[*]}"
    echo "setup: installing ${missing[*]}${why:+ ($why)}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
        apt_updated=0
    fi
    if ((!apt_updated)); then
        $SUDO apt-get update -qq
        apt_updated=1
    fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq ${lean:+--no-install-recommends} "${missing[@]}" >/dev/null
}

# What both routes need.
install_packages \
    cmake g++ g++-multilib clang libclang-rt-14-dev \
    g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 \
    wine wine32:i386 xvfb xauth x11-utils \
    googletest libcli11-dev nlohmann-json3-dev \
    valgrind libc6-dbg:i386 zip unzip python3
# What the dialogs' screenshots need: keys typed and the screen saved as PNG, nothing more.
lean=1 install_packages xdotool imagemagick

# The probe of scripts/env.sh tells how this machine runs i386 programs, whoever set that up: it
# prints the machine such a program is told it runs on, and ES_ROUTE follows from that.
source scripts/env.sh
[[ -x $ES_PROBE ]] || fail "gcc -m32 could not build the i386 probe $ES_PROBE"
# The binfmt_misc entry we register where nothing else runs i386 programs.
ES_BINFMT_DIR=/proc/sys/fs/binfmt_misc
ES_BINFMT_NAME=engine-start-i386
# i386 ELF files, executables and shared objects alike (type 2 or 3): the first 20 bytes, and
# the bits of them that count.
ES_I386_MAGIC=7f454c4601010100000000000000000002000300
ES_I386_MASK=fffffffffffefe00fffffffffffffffffeffffff
binfmt_entry="$ES_BINFMT_DIR/$ES_BINFMT_NAME"

# The enabled binfmt_misc entries for i386 ELF files other than ours, where binfmt_misc is seen.
other_entries() {
    local entry names=()
    for entry in "$ES_BINFMT_DIR"/*; do
        [[ -f $entry && $entry != "$binfmt_entry" && $entry != */register && $entry != */status ]] ||
            continue
        grep -qx enabled "$entry" && grep -q '^magic 7f454c4601.*0300$' "$entry" &&
            names+=("${entry##*/}")
    done 2>/dev/null
    echo "${names[*]}"
}
emulated_by_others() {
    local names
    if [[ -e "$ES_BINFMT_DIR/register" ]]; then
        names=$(other_entries)
        echo "a binfmt_misc registration not this project's${names:+ ($names)}, left alone"
    else
        echo "a binfmt_misc registration made outside ($ES_BINFMT_DIR is not mounted here), left alone"
    fi
}

if [[ $mode == no-emulate ]]; then
    if [[ -e $binfmt_entry ]]; then
        need_root "remove $binfmt_entry"
        echo -1 | $SUDO tee "$binfmt_entry" >/dev/null
        source scripts/env.sh
        [[ $ES_ROUTE != native ]] || echo "setup: i386 programs run natively again"
    fi
    [[ $ES_ROUTE != emulated ]] ||
        echo "setup: i386 programs still run under emulation, by $(emulated_by_others)"
fi

if [[ $ES_ROUTE == none || ($mode == emulate && $ES_ROUTE == native) ]]; then
    # qemu-user for i386, registered for every i386 program.
    install_packages qemu-user-static
    [[ -e $binfmt_entry ]] || need_root "set up i386 emulation (this machine's kernel runs no i386 programs)"
    if [[ ! -e "$ES_BINFMT_DIR/register" ]]; then
        $SUDO mount -t binfmt_misc binfmt_misc "$ES_BINFMT_DIR" 2>/dev/null ||
            fail "this machine runs no i386 programs, and binfmt_misc cannot be mounted at $ES_BINFMT_DIR to emulate them (a container without that right?). Run on a machine whose kernel runs i386 programs, or allow mounting binfmt_misc."
    fi
    if [[ ! -e $binfmt_entry ]]; then
        # The magic and mask above, each byte written \xNN as the kernel reads them;
        # F opens the interpreter now, so that it serves inside other mount namespaces and
        # chroots too.
        escaped() { sed 's/../\\x&/g' <<<"$1"; }
        printf '%s' ":$ES_BINFMT_NAME:M::$(escaped $ES_I386_MAGIC):$(escaped $ES_I386_MASK):/usr/bin/qemu-i386-static:F" |
            $SUDO tee "$ES_BINFMT_DIR/register" >/dev/null 2>&1 ||
            fail "could not register qemu-i386-static with binfmt_misc; i386 programs cannot run here"
        if [[ $mode == emulate ]]; then
            echo "setup: i386 programs now run under qemu-i386, as asked ('scripts/setup.sh --no-emulate' undoes it)"
        else
            echo "setup: this machine's kernel runs no i386 programs: they now run under qemu-i386"
        fi
    fi
    source scripts/env.sh
    [[ $ES_ROUTE == emulated ]] || fail "i386 programs still do not run under qemu-i386; see $binfmt_entry"
elif [[ $mode == emulate && ! -e $binfmt_entry ]]; then
    echo "setup: i386 programs run under emulation already, by $(emulated_by_others)"
fi

if [[ $ES_ROUTE == emulated ]]; then
    # For wine on the emulated route: its preloader, and the 64-bit wineserver (a native server;
    # an emulated one makes every program start ten times slower).
    why="i386 programs run emulated here" install_packages wine32-preloader:i386 wine64
fi

# A wine prefix of our own, made once (a few seconds natively, about half a minute emulated). A
# prefix left half-made by an earlier run is made again; a failure leaves none behind. Under qemu a
# wineboot cut short can leave a prefix that looks made (system32 with only its drivers folder):
# one is taken as made only with the core library in place, and is made once more if not.
ready="$WINEPREFIX/.engine-start-ready"
prefix_made() {
    [[ -f "$WINEPREFIX/system.reg" && -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]]
}
if [[ ! -f $ready ]] || ! prefix_made; then
    echo "setup: creating the wine prefix $WINEPREFIX"
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    for try in 1 2; do
        wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
        es_wineboot -i >"$log" 2>&1 || true
        timeout 180 wineserver -w || wineserver -k 2>/dev/null || true
        prefix_made && break
    done
    if ! prefix_made; then
        tail -n 5 "$log" >&2
        rm -rf "$WINEPREFIX"
        fail "wine could not create its prefix $WINEPREFIX (the lines above are wine's)"
    fi
    touch "$ready"
fi
