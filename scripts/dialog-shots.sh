#!/usr/bin/env bash
# engine_setup.exe as a pilot meets it: started with no arguments in a console of its own, as
# Explorer starts it on a double click, under wine on an X display, on small fixture trees. Each
# dialog is waited for, photographed into <build>/screenshots/<scenario>-<n>.png and answered from
# the keyboard (the folder typed into the folder dialog's own box). Fails when a dialog does not
# come in time, or the program does not end after the last answer.
#
# scripts/dialog-shots.sh <build folder> [<scenario>...]     (default: every scenario below)
#
# Needs xdotool and ImageMagick's import and compare (scripts/setup.sh installs them). It runs
# on a display and a wine server of its own (scripts/with-display.sh --own): no other program's
# window comes on its screen and no other keys on its keyboard, so it runs beside other tests,
# another run of itself too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${ES_DIALOG_OWN_DISPLAY:-} ]]; then
    ES_DIALOG_OWN_DISPLAY=1 exec "$here/with-display.sh" --own "$0" "$@"
fi
# shellcheck source=scripts/env.sh
source "$here/env.sh"
build=$(cd "${1:?usage: dialog-shots.sh <build folder> [<scenario>...]}" && pwd)
shift
shots=$build/screenshots
# The fixtures under a short path of narrow characters: the folder dialog's box under wine takes
# no more characters than it shows (about fifty).
work=/tmp/esd$$
mkdir "$work"
made_folders=("$work") # removed at the end
trap 'rm -rf "${made_folders[@]}"' EXIT
# Under emulation wine is slow: seconds for a dialog to come.
wait_seconds=${ES_DIALOG_WAIT:-90}

# ---- The scenarios -------------------------------------------------------------------------------
# One row each: its name, the fixture it starts from (a function fixture_<name> below), then what
# each dialog gets, in turn; each dialog is photographed before it is answered.
#   folder:PATH   the folder dialog: PATH (below the fixture's simulator folder, with /) typed
#                 into its box, then Enter
#   folder        the folder dialog again: Escape, which ends the program
#   keys:K,K...   engine_setup's own dialog: the keys pressed (xdotool's names: Return, Escape,
#                 Tab, End, n, alt+n...)
# After the last answer the program must end.
#   install     the main path: Install (Enter), its outcome, No
#   update      an older engine_start.gau in the panel: Update is the default; Escape answers No
#   up_to_date  Remove alone is offered: Enter presses Cancel, back to the folder dialog
#   refusal     a panel.cfg engine_setup cannot change: the refusal's outcome
#   window      no [Window00]: the window picker (Enter on the list is OK); Escape on the offer
#               goes back to the folder dialog
#   all_panels  thirty panel folders: All of them (End), then texts taller than the screen
# The dead ends a double click gets past (the ctests setup_dialogs_verdicts, _ways_on, _starts):
#   no_fsuipc   installed, and no FSUIPC: not ready, and Enter is Cancel, not Remove
#   newer       a newer engine_start.gau in the panel: Replace with older is not the default
#   alias       a panel borrowed from another aircraft: Work on Other, then Other's offer
#   html        a panel of HTML gauges only: said at once
#   outside     an aircraft kept outside the simulator: the offer to choose the simulator's
#               folder, its folder dialog, then the offer
#   gap         a gap in [Window00]'s numbering: the lines to renumber and another window
#               offered; its window picker (Down: Window01), then the offer
#   all_one_without_window00  two panel folders, one without [Window00]: All of them, that
#               panel's window picker, then the offer
#   zip         engine_setup alone in a folder named as Explorer names the zip's, in the
#               temporary folder: Extract all files first, and nothing else
scenarios=(
    "install    fresh      folder:SimObjects/Airplanes/Cub  keys:Return  keys:n"
    "update     older      folder:SimObjects/Airplanes/Cub  keys:Return  keys:Escape"
    "up_to_date installed  folder:SimObjects/Airplanes/Cub  keys:Return  folder"
    "refusal    lone_cr    folder:SimObjects/Airplanes/Cub  keys:n"
    "window     vc_only    folder:SimObjects/Airplanes/Cub  keys:Return  keys:Escape  folder"
    "all_panels many       folder:SimObjects/Airplanes/Cub  keys:End,Return  keys:Return  keys:n"
    "no_fsuipc  no_fsuipc  folder:SimObjects/Airplanes/Cub  keys:Return  folder"
    "newer      newer      folder:SimObjects/Airplanes/Cub  keys:Return  folder"
    "alias      alias      folder:SimObjects/Airplanes/Cub  keys:Return  keys:Escape  folder"
    "html       html       folder:SimObjects/Airplanes/Cub  keys:n"
    "outside    outside    folder:Downloads/Cub  keys:Return  folder:Sim  keys:Escape  folder"
    "gap        gap        folder:SimObjects/Airplanes/Cub  keys:Return  keys:Return  keys:Escape  folder"
    "all_one_without_window00  one_without_window00  folder:SimObjects/Airplanes/Cub  keys:End,Return  keys:Return  keys:Escape  folder"
    "zip        zip        keys:Return"
)

# ---- The fixtures ----------------------------------------------------------------------------------
# Each makes a simulator folder $1 (Modules with FSUIPC in it) and an aircraft Cub in it. One may
# set program_folder: the program started from there instead of the unzipped release.
crlf() { printf '%s\r\n' "$@"; }
plain=$'[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nfile=main.bmp\r\ngauge00=a!b, 1,2\r\n'
ours=$'gauge01=engine_start!engine_start, 0,0,10,10\r\n'

simulator() {
    local cub=$1/SimObjects/Airplanes/Cub
    mkdir -p "$1/Modules" "$cub"
    printf 'MZ' >"$1/Modules/FSUIPC4.dll"
    crlf "[fltsim.0]" "title=Cub" "panel=" >"$cub/aircraft.cfg"
}
panel() { # folder text
    mkdir -p "$1"
    printf '%s' "$2" >"$1/panel.cfg"
}
fixture_fresh() {
    simulator "$1"
    panel "$1/SimObjects/Airplanes/Cub/panel" "$plain"
}
fixture_installed() {
    simulator "$1"
    panel "$1/SimObjects/Airplanes/Cub/panel" "$plain$ours"
    cp "$release/engine_start.gau" "$1/SimObjects/Airplanes/Cub/panel/"
}
# Installed, with an older engine_start.gau in the panel: the shipped one, its version 1.0.0.
fixture_older() {
    fixture_installed "$1"
    module_version "$1/SimObjects/Airplanes/Cub/panel/engine_start.gau" 1 0
}
# Installed, with a newer engine_start.gau in the panel: version 99.0.0.
fixture_newer() {
    fixture_installed "$1"
    module_version "$1/SimObjects/Airplanes/Cub/panel/engine_start.gau" 99 0
}
module_version() { # module major minor: its file version (in the version resource) made that
    python3 - "$@" <<'EOF'
import struct, sys
bytes_ = bytearray(open(sys.argv[1], "rb").read())
at = bytes_.find(struct.pack("<I", 0xFEEF04BD))  # the version resource's fixed record
bytes_[at + 8:at + 16] = struct.pack("<II", int(sys.argv[2]) << 16 | int(sys.argv[3]), 0)
open(sys.argv[1], "wb").write(bytes_)
EOF
}
# Installed, in a simulator without FSUIPC.
fixture_no_fsuipc() {
    fixture_installed "$1"
    rm "$1/Modules/FSUIPC4.dll"
}
# Cub's panel is Other's, by an alias; Other has a panel of its own.
fixture_alias() {
    simulator "$1"
    local other=$1/SimObjects/Airplanes/Other
    panel "$1/SimObjects/Airplanes/Cub/panel" $'[fltsim]\r\nalias=Other\\panel\r\n'
    mkdir -p "$other"
    crlf "[fltsim.0]" "title=Other" "panel=" >"$other/aircraft.cfg"
    panel "$other/panel" "$plain"
}
# Only HTML gauges.
fixture_html() {
    simulator "$1"
    panel "$1/SimObjects/Airplanes/Cub/panel" $'[Window00]\r\nhtmlgauge00=a/b.html, 0,0,10,10\r\n'
}
# The simulator in Sim, and Cub kept in Downloads beside it.
fixture_outside() {
    simulator "$1/Sim"
    mkdir "$1/Downloads"
    mv "$1/Sim/SimObjects/Airplanes/Cub" "$1/Downloads/"
    panel "$1/Downloads/Cub/panel" "$plain"
}
# gauge01 missing in [Window00]; a window Radio beside it.
fixture_gap() {
    simulator "$1"
    panel "$1/SimObjects/Airplanes/Cub/panel" "$(crlf "[Window Titles]" "Window00=Main" \
        "Window01=Radio" "" "[Window00]" "gauge00=a" "gauge02=c" "gauge03=d" "[Window01]" \
        "gauge00=b")"$'\n'
}
# Two panel folders: panel, and panel.2d with no [Window00].
fixture_one_without_window00() {
    simulator "$1"
    local cub=$1/SimObjects/Airplanes/Cub
    crlf "[fltsim.0]" "title=Cub" "panel=" "[fltsim.1]" "title=Cub 2D" "panel=2d" >"$cub/aircraft.cfg"
    panel "$cub/panel" "$plain"
    panel "$cub/panel.2d" "$(crlf "[Window Titles]" "Window00=Main" "Window01=Radio" "" \
        "[Window01]" "gauge00=a!b" "[VCockpit01]" "gauge00=c!d")"$'\n'
}
# engine_setup.exe alone, in the folder Explorer makes in the temporary folder for a program
# double-clicked inside a zip.
fixture_zip() {
    simulator "$1"
    local temp
    temp=$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
    program_folder=$(winepath -u "$temp" 2>/dev/null)/Temp1_engine_start.zip
    rm -rf "$program_folder"
    mkdir -p "$program_folder"
    cp "$release/engine_setup.exe" "$program_folder/"
    made_folders+=("$program_folder")
}
# A panel.cfg with a line ending engine_setup cannot keep: refused, nothing changed.
fixture_lone_cr() {
    simulator "$1"
    panel "$1/SimObjects/Airplanes/Cub/panel" "${plain/file=main.bmp$'\r\n'/file=main.bmp$'\r'}"
}
# A panel with no window the simulator reads: only a virtual cockpit.
fixture_vc_only() {
    simulator "$1"
    panel "$1/SimObjects/Airplanes/Cub/panel" $'[VCockpit01]\r\ngauge00=c!d\r\n'
}
# Many variations, each with a panel folder of its own: a long list, and texts taller than the
# screen.
fixture_many() {
    simulator "$1"
    local cub=$1/SimObjects/Airplanes/Cub i
    : >"$cub/aircraft.cfg"
    for i in $(seq 0 29); do
        crlf "[fltsim.$i]" "title=Cub $i" "panel=$i" >>"$cub/aircraft.cfg"
        panel "$cub/panel.$i" "$plain"
    done
}

# ---- Driving the dialogs -----------------------------------------------------------------------
# Fails the run; the program, where it still shows a dialog, is ended by closing its connection
# to the display.
fail() {
    echo "dialog-shots: $*" >&2
    local id
    for id in $(xdotool search --onlyvisible --name "^(engine_setup|Browse for Folder)\$" 2>/dev/null); do
        xdotool windowkill "$id" 2>/dev/null || true
    done
    exit 1
}
# The id of a visible window named exactly $1 (the one before it is gone); fails after the wait.
wait_for_window() {
    local id end=$((SECONDS + wait_seconds))
    while ((SECONDS < end)); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        [[ -n $id ]] && echo "$id" && return 0
        sleep 0.5
    done
    return 1
}
wait_gone() { # id
    local end=$((SECONDS + wait_seconds))
    while ((SECONDS < end)); do
        xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.5
    done
    return 1
}
# Whether window images $1 and $2 differ by more than a caret's blink: the pixels that differ.
changed() {
    local pixels
    pixels=$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null) || true
    [[ ${pixels%% *} =~ ^[0-9]+$ ]] || return 0 # of another size: changed
    ((${pixels%% *} > 120))
}
# Waits until window $1 has drawn what it is busy with: two looks half a second apart that differ
# by no more than a caret's blink. Leaves the last look in $2.
settled() {
    local end=$((SECONDS + wait_seconds)) last=${2%.png}-last.png
    import -window "$1" "$last" 2>/dev/null || return 1
    while ((SECONDS < end)); do
        sleep 0.5
        import -window "$1" "$2" 2>/dev/null || return 1
        changed "$last" "$2" || return 0
        mv -f "$2" "$last"
    done
    return 1
}
# Waits until window $1 shows a change from the look $2 (a key it took); fails after $3 seconds.
shows_change() {
    local end=$((SECONDS + $3)) now=${2%.png}-now.png
    while ((SECONDS < end)); do
        import -window "$1" "$now" 2>/dev/null || return 1
        changed "$2" "$now" && return 0
        sleep 0.5
    done
    return 1
}
# Gives window $1 the keyboard: focused, and clicked in its top corner, away from every control
# (a window wine has only just shown may not have taken the keyboard from the focus alone).
give_keyboard() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool mousemove --window "$1" 4 4 click 1 2>/dev/null || true
}
# Types path $2 into the folder dialog $1's box (the one Tab reaches first, below the tree): each
# key sent once the dialog has drawn what the one before it did.
type_folder() {
    local look=$work/look.png
    settled "$1" "$look" || return 1 # the tree filled in
    give_keyboard "$1"
    settled "$1" "$look" || return 1
    xdotool key Tab
    shows_change "$1" "$look" 20 || return 1 # the box has the keyboard
    settled "$1" "$look" || return 1
    xdotool key ctrl+a
    xdotool type --delay 20 "${2//\//\\}"
    shows_change "$1" "$look" "$wait_seconds" || return 1
    settled "$1" "$look"
}
# Photographs the screen (its window drawn: see settled).
photograph() {
    import -window root "$1"
}

run_scenario() { # name fixture steps...
    local name=$1 fixture=$2 root step n=0 id title program_pid
    shift 2
    scenario_count=$((scenario_count + 1))
    root=$work/$scenario_count
    mkdir "$root"
    rm -f "$shots/$name"-*.png
    program_folder=$release
    "fixture_$fixture" "$root"
    # Each run starts at the desktop: no remembered folder.
    rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/engine_setup/last_folder.txt
    # As Explorer runs it: ShellExecute, in a console of its own.
    (cd "$program_folder" && exec wine start /wait /unix "$program_folder/engine_setup.exe") \
        >"$shots/$name.log" 2>&1 &
    program_pid=$!
    for step in "$@"; do
        n=$((n + 1))
        title="engine_setup"
        [[ $step == folder* ]] && title="Browse for Folder"
        id=$(wait_for_window "$title") ||
            fail "$name: dialog $n ($title, for $step) did not come in ${wait_seconds}s"
        case $step in
        folder:*)
            type_folder "$id" "Z:$root/${step#folder:}" ||
                fail "$name: dialog $n took no typing"
            photograph "$shots/$name-$n.png" # with the path typed
            xdotool key Return
            ;;
        folder | keys:*)
            settled "$id" "$work/look.png" || fail "$name: dialog $n never stopped changing"
            photograph "$shots/$name-$n.png"
            local keys=(Escape)
            [[ $step == keys:* ]] && IFS=, read -r -a keys <<<"${step#keys:}"
            give_keyboard "$id"
            settled "$id" "$work/look.png" || fail "$name: dialog $n never stopped changing"
            xdotool key --delay 200 "${keys[@]}"
            ;;
        esac
        wait_gone "$id" || fail "$name: dialog $n stayed after $step"
        echo "dialog-shots: $name-$n.png ($step)"
    done
    local end=$((SECONDS + wait_seconds))
    while kill -0 "$program_pid" 2>/dev/null && ((SECONDS < end)); do
        sleep 0.5
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        import -window root "$shots/$name-left.png"
        fail "$name: engine_setup did not end after the last dialog (see $name-left.png)"
    fi
}

if ! command -v xdotool >/dev/null || ! command -v import >/dev/null; then
    fail "needs xdotool and ImageMagick's import: run scripts/setup.sh"
fi
release=$work/release # the unzipped release: the program with its module beside it
rm -rf "$release"
mkdir -p "$release" "$shots"
cp "$build/bin/engine_setup.exe" "$build/bin/engine_start.gau" "$release/"
wanted=" $* "
(($#)) || rm -f "$shots"/*.png "$shots"/*.log # none left from a scenario no longer here
scenario_count=0
for row in "${scenarios[@]}"; do
    read -r -a words <<<"$row"
    [[ $# -eq 0 || $wanted == *" ${words[0]} "* ]] || continue
    run_scenario "${words[@]}"
done
echo "dialog-shots: every dialog came; the screenshots are in $shots"
