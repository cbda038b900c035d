#!/usr/bin/env bash
# Installs everything both builds and all tests need, and makes sure this machine runs 32-bit x86
# programs. Idempotent and quiet; quick when all is there already. Run as root (or with sudo).
#
#   scripts/setup.sh               set up; emulate i386 only where the kernel cannot run it
#   scripts/setup.sh --emulate     run every i386 program under qemu, even where the kernel could
#   scripts/setup.sh --no-emulate  undo --emulate (on a machine whose kernel runs i386 programs)
#
# Everything this project runs is 32-bit x86: the -m32 test programs, the fuzz targets, wine and
# the .gau inside it. Where the kernel runs no i386 code ("Exec format error"), qemu-user runs it
# instead, registered with binfmt_misc so that every i386 program is emulated transparently.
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
install_packages() { # only those not installed yet
    local p status missing=()
    for p in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    need_root "install ${missing[*]}"
    echo "setup: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
        apt_updated=0
    fi
    if ((!apt_updated)); then
        $SUDO apt-get update -qq
        apt_updated=1
    fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
}

# What both routes need.
install_packages \
    cmake g++ g++-multilib clang libclang-rt-14-dev \
    g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 \
    wine wine32:i386 xvfb xauth x11-utils \
    googletest libcli11-dev nlohmann-json3-dev \
    valgrind libc6-dbg:i386 zip unzip python3

source scripts/env.sh

# One tiny i386 program tells whether this machine runs them.
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf 'int main(void) { return 0; }\n' >"$probe_dir/probe.c"
gcc -m32 -o "$probe_dir/probe" "$probe_dir/probe.c"
runs_i386() { "$probe_dir/probe" 2>/dev/null; }

binfmt_entry="$ES_BINFMT_DIR/$ES_BINFMT_NAME"

if [[ $mode == no-emulate && -e $binfmt_entry ]]; then
    need_root "remove $binfmt_entry"
    echo -1 | $SUDO tee "$binfmt_entry" >/dev/null
    if runs_i386; then
        echo "setup: i386 programs run natively again"
    fi
fi

if [[ $mode == emulate ]] || ! runs_i386; then
    # The emulated route: qemu-user for i386, and for wine its preloader and the 64-bit
    # wineserver (a native server; an emulated one makes every program start ten times slower).
    install_packages qemu-user-static wine32-preloader:i386 wine64
    [[ -e $binfmt_entry ]] || need_root "set up i386 emulation (this machine's kernel runs no i386 programs)"
    if [[ ! -e "$ES_BINFMT_DIR/register" ]]; then
        $SUDO mount -t binfmt_misc binfmt_misc "$ES_BINFMT_DIR" 2>/dev/null ||
            fail "this machine runs no i386 programs, and binfmt_misc cannot be mounted at $ES_BINFMT_DIR to emulate them (a container without that right?). Run on a machine whose kernel runs i386 programs, or allow mounting binfmt_misc."
    fi
    if [[ ! -e $binfmt_entry ]]; then
        # The magic and mask of scripts/env.sh, each byte written \xNN as the kernel reads them;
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
    runs_i386 || fail "i386 programs still do not run under qemu-i386; see $binfmt_entry"
    source scripts/env.sh
fi

# A wine prefix of our own, made once (a few seconds natively, about half a minute emulated). A
# prefix left half-made by an earlier run is made again; a failure leaves none behind.
ready="$WINEPREFIX/.engine-start-ready"
if [[ ! -f $ready ]]; then
    echo "setup: creating the wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    wineboot -i >"$probe_dir/wineboot.log" 2>&1 || true
    wineserver -w || true
    if [[ ! -f "$WINEPREFIX/system.reg" || ! -d "$WINEPREFIX/drive_c/windows/system32" ]]; then
        tail -n 5 "$probe_dir/wineboot.log" >&2
        rm -rf "$WINEPREFIX"
        fail "wine could not create its prefix $WINEPREFIX (the lines above are wine's)"
    fi
    touch "$ready"
fi
