#!/usr/bin/env python3
"""The bench program's data files on its default run, read back with Python's csv and json:
the CSV's phase and stage changes are the timeline's, at the same times, both counted from the
start command, the CSV's to the millisecond; the JSON's figures are the printed summary's. A
second run writes the same bytes. An output path that cannot be written is refused before the
run with exit code 2 and one line naming it, and leaves nothing behind. A bench copied with its
module into a folder whose name is not ASCII runs from there.

check_bench_outputs.py WORK_DIR BENCH [RUNNER...]   (RUNNER: e.g. the wine wrapper)
"""
import csv
import json
import os
import re
import shutil
import subprocess
import sys

work, bench, runner = sys.argv[1], sys.argv[2], sys.argv[3:]
problems = []


def problem(text):
    problems.append(text)


def run(*args, program=bench):
    # Paths are given relative to the work folder: the same under Linux and under wine.
    p = subprocess.run(runner + [program, *args], cwd=work, capture_output=True, timeout=600)
    decode = lambda b: b.decode("utf-8", "replace").replace("\r\n", "\n")
    return p.returncode, decode(p.stdout), decode(p.stderr)


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

# ---- The default run ---------------------------------------------------------------------
code, out, err = run("--csv", "steps.csv", "--json", "summary.json", "--chart", "chart.svg")
if code != 0 or "came to run in the order: 3, 4, 2, 1" not in out:
    sys.exit(f"the default run failed (exit {code}):\n{out}\n{err}")
left = sorted(os.listdir(work))
if left != ["chart.svg", "steps.csv", "summary.json"]:
    problem(f"the run left {left}")


def files():
    found = {}
    for name in ("chart.svg", "steps.csv", "summary.json"):
        with open(os.path.join(work, name), "rb") as f:
            found[name] = f.read()
    return found


first_files = files()
again = run("--csv", "steps.csv", "--json", "summary.json", "--chart", "chart.svg")
if again[:2] != (code, out):  # wine may say things of its own on stderr
    problem("a second run printed something else")
for name, data in files().items():
    if data != first_files[name]:
        problem(f"a second run wrote another {name}")

# The timeline's phase and stage lines: time, engine, (phase, stage).
STAGES = [
    (r"phase 1(?: begins;|:) spin-up stage", (1, "spin-up")),
    (r"phase 1(?: begins;|:) hold stage", (1, "hold")),
    (r"phase 1(?: begins;|:) ramp stage", (1, "ramp")),
    (r"phase 2: cranked", (2, "cranking")),
    (r"phase 2: fires", (2, "firing")),
    (r"phase 3: running in", (3, "running in")),
    (r"done", (0, "idle")),
]
timeline = []
for line in out.splitlines():
    m = re.match(r"^\s*(-?\d+\.\d\d) s  engine (\d)  (.*)$", line)
    if not m:
        continue
    for pattern, change in STAGES:
        if re.match(pattern, m.group(3)):
            timeline.append((int(m.group(2)), change, float(m.group(1))))
if not re.search(r"^Timeline \(seconds of simulator time since the start command", out, re.M) \
        or not re.search(r"^\s+0\.00 s\s+the simulator sends key event 0x102B0", out, re.M):
    problem("the timeline does not count from the start command")

# The CSV: a header, then one row per module step.
with open(os.path.join(work, "steps.csv"), newline="") as f:
    raw = f.read()
if "\n" in raw.replace("\r\n", ""):
    problem("the CSV has a line end other than CR LF")
rows = list(csv.reader(raw.splitlines(keepends=True)))
header, rows = rows[0], rows[1:]
expected = ["seconds_since_command"]
for n in range(1, 5):
    expected += [f"engine{n}_{c}" for c in ("speed", "phase", "stage", "fired", "running")]
expected.append("EnergR")
if header != expected:
    problem(f"CSV header {header}")
if len(rows) < 1000 or any(len(r) != len(header) for r in rows):
    problem(f"CSV: {len(rows)} rows, not all of {len(header)} fields")
col = {name: i for i, name in enumerate(header)}
times = [float(r[0]) for r in rows]
if times != sorted(times) or len(set(times)) != len(times):
    problem("CSV times do not rise")
odd = [r[0] for r in rows if not re.fullmatch(r"-?\d+\.\d{3}", r[0]) or r[0] == "-0.000"]
if odd:
    problem(f"CSV times not to the millisecond: {odd[:5]}")
if min(times) >= 0 or 0.0 not in times:
    problem("CSV times do not count from the start command (0.000 at it, negative before)")

# Each change of an engine's phase and stage in the CSV, dated as the timeline dates it (to its
# hundredth of a second): a change to work at the row that shows it, the end of phase 3 at its
# last phase-3 row.
from_csv = []
for n in range(1, 5):
    prev = (0, "idle")
    for i, r in enumerate(rows):
        now = (int(r[col[f"engine{n}_phase"]]), r[col[f"engine{n}_stage"]])
        if now != prev:
            at = rows[i - 1][0] if now == (0, "idle") else r[0]
            from_csv.append((n, now, float(at)))
        prev = now
pairs = list(zip(sorted(from_csv), sorted(timeline)))
differ = [(c, t) for c, t in pairs if c[:2] != t[:2] or abs(c[2] - t[2]) > 0.0051]
same = len(from_csv) == len(timeline) and not differ
if not same or len(timeline) < 4 * 6:
    problem("CSV and timeline differ:\n  " + "\n  ".join(
        f"csv {c}, timeline {t}" for c, t in differ))

# Firing and running in the CSV: from the step after the timeline says so, and to the end.
for what, word in (("fired", "fires"), ("running", "runs")):
    for n in range(1, 5):
        said = [float(m.group(1)) for m in re.finditer(
            rf"^\s*(-?\d+\.\d\d) s  engine {n}  {word} at", out, re.M)]
        first = next((float(r[0]) for r in rows if r[col[f"engine{n}_{what}"]] == "1"), None)
        if len(said) != 1 or first is None or not -0.005 <= first - said[0] < 0.1:
            problem(f"engine {n} {what}: CSV from {first}, timeline {said}")
        if rows[-1][col[f"engine{n}_{what}"]] != "1":
            problem(f"engine {n} not {what} at the CSV's end")

# The JSON against the printed summary.
with open(os.path.join(work, "summary.json")) as f:
    summary = json.load(f)


def shown(value):
    return "-" if value is None else "%.2f s" % value


for line in re.findall(r"^\s+(\d)\s+(\S+ s|-)\s+(\S+ s|-)\s+(\S+ s|-)\s+(\S+ s|-)\s+(.+)$",
                       out, re.M):
    e = summary["engines"][int(line[0]) - 1]
    state = "running" if e["at_end"]["running"] else "not running"
    if e["at_end"]["phase"] != 0:
        state += f", in phase {e['at_end']['phase']} ({e['at_end']['stage']})"
    figures = (shown(e["phase1_start"]), shown(e["time_to_fire"]), shown(e["time_to_run"]),
               shown(e["phase3_end"]), state)
    if e["engine"] != int(line[0]) or figures != line[1:]:
        problem(f"engine {line[0]}: summary {line[1:]}, JSON {figures}")
start = summary["start"]
printed = {
    "engines came to run in the order: (.*)": ", ".join(map(str, start["run_order"])),
    "engines worked on in the order: (.*)": ", ".join(map(str, start["work_order"])),
    r"simulated (\S+) s in all": "%.2f" % start["simulated_time"],
    r"the start command at (\S+) s": "%.2f" % start["command_at"],
    r"sequence over (\S+) s after the start command": shown(start["sequence_time"])[:-2],
    r"FSUIPC: (\d+) messages": str(start["fsuipc_messages"]),
    r"messages, (\d+) bytes": str(start["fsuipc_bytes"]),
    r"key events raised by the module: (\d+)": str(start["key_events"]),
}
for pattern, value in printed.items():
    m = re.search(pattern, out)
    if not m or m.group(1) != value:
        problem(f"summary '{pattern}': printed {m and m.group(1)}, JSON {value}")
if len(summary["engines"]) != 4 or start["command"] != "key event 0x102B0":
    problem(f"JSON: {len(summary['engines'])} engines, command {start['command']}")

# ---- Paths that cannot be written --------------------------------------------------------
os.makedirs(os.path.join(work, "folder"))
before = sorted(os.listdir(work))
for option in ("--csv", "--json", "--chart"):
    for path in ("no-such-folder/out.txt", "folder"):
        code, out, err = run(option, path)
        lines = [line for line in (out + err).splitlines() if line.startswith("engine_bench")]
        if code != 2 or "Timeline" in out or len(lines) != 1 or path not in lines[0]:
            problem(f"{option} {path}: exit {code}, said:\n{out}{err}")
if sorted(os.listdir(work)) != before or os.listdir(os.path.join(work, "folder")):
    problem("a refused run left something behind")

# ---- A bench in a folder whose name is not ASCII -----------------------------------------
# It finds and loads the engine_start.gau beside it, whatever the system's code page.
moved = os.path.join(work, "Fl\u00fcge \u2708")
os.makedirs(moved)
for name in (bench, os.path.join(os.path.dirname(bench), "engine_start.gau")):
    if os.path.exists(name):  # the native bench has the module linked in
        shutil.copy2(name, moved)
code, out, err = run("--quiet", "--chart", "",
                     program=os.path.join(moved, os.path.basename(bench)))
if code != 0 or "came to run in the order: 3, 4, 2, 1" not in out:
    problem(f"the bench in {moved}: exit {code}, said:\n{out}{err}")
shutil.rmtree(moved)

if problems:
    sys.exit("\n".join(problems))
print("bench outputs: CSV matches the timeline, JSON the summary, a second run the first; "
      "unwritable paths refused; the bench runs from a folder whose name is not ASCII")
