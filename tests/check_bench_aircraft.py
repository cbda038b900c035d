#!/usr/bin/env python3
"""engine_bench --aircraft on small fixture aircraft (a simulator folder with Modules, Gauges and
SimObjects), through the program as a user runs it: the module the simulator would load (the
panel folder's, else the one in Gauges), the aircraft's engines and the order Ctrl+E starts them,
its name in the outputs, the refusals in engine_setup check's words (and check giving the same
verdict on every fixture), --gau, a panel folder no variation uses, alias=, no FSUIPC, a folder
dropped on the program (its only argument), the program alone in a zip's temporary folder. Then
one run with the command off the call grid: the CSV, the timeline and the JSON on one clock.

check_bench_aircraft.py WORK_DIR BENCH SETUP [RUNNER...]   (RUNNER: e.g. the wine wrapper)
"""
import csv
import json
import os
import re
import shutil
import struct
import subprocess
import sys

work, bench, setup, runner = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
windows = bench.endswith(".exe")
problems = []


def problem(text):
    problems.append(text)


def run(*args, program=bench, cwd=None):
    p = subprocess.run(runner + [program, *args], cwd=cwd or work, capture_output=True,
                       timeout=600)
    decode = lambda b: b.decode("utf-8", "replace").replace("\r\n", "\n")
    # Paths as one spelling: Windows' separators, and wine's drive for the root.
    out = re.sub(r"[A-Z]:\\", "/", decode(p.stdout)).replace("\\", "/")
    return p.returncode, out, decode(p.stderr)


def fake_module(build=0):
    """A file engine_setup's reading takes for the module (the native bench runs its own)."""
    b = bytearray(0x180)
    b[0:2] = b"MZ"
    b[0x3C:0x40] = struct.pack("<I", 0x80)
    b[0x80:0x84] = b"PE\0\0"
    b[0x84:0x86] = struct.pack("<H", 0x14C)
    b[0x96:0x98] = struct.pack("<H", 0x2102)
    b[0x100:0x110] = struct.pack("<IIII", 0xFEEF04BD, 0x10000, 0x20000, build)
    names = "OriginalFilename\0engine_start.gau".encode("utf-16-le")
    b[0x120:0x120 + len(names)] = names
    return bytes(b)


beside = os.path.join(os.path.dirname(bench), "engine_start.gau")
if windows:
    with open(beside, "rb") as f:
        module = f.read()
else:
    module = fake_module()
other_module = module + b"\0" * 512  # another file the simulator would load as well

OURS = "gauge00=engine_start!engine_start, 0,0,10,10\r\n"


def panel_cfg(ours=True, alias=""):
    text = "[Window Titles]\r\nWindow00=Main\r\n\r\n"
    if alias:
        return "[fltsim]\r\nalias=" + alias + "\r\n"
    return text + "[Window00]\r\n" + (OURS if ours else "") + "\r\n"


def engines_cfg(kind, count):
    if kind is None:
        return ""
    lines = "".join(f"Engine.{n} = 0, 0, 0\r\n" for n in range(count))
    return f"[GeneralEngineData]\r\nengine_type = {kind}\r\n{lines}\r\n"


def aircraft_cfg(title, engines, panel=""):
    return f"[fltsim.0]\r\ntitle={title}\r\npanel={panel}\r\n\r\n" + engines


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def fixture(name, where="panel", engines=("0", 2), ours=True, fsuipc=True, extra=None):
    """work/NAME/sim/SimObjects/Airplanes/Twin: an aircraft with the module `where` (panel,
    gauges, both, nowhere)."""
    sim = os.path.join(work, name, "sim")
    plane = os.path.join(sim, "SimObjects", "Airplanes", "Twin")
    os.makedirs(os.path.join(sim, "Modules"))
    os.makedirs(os.path.join(sim, "Gauges"))
    if fsuipc:
        write(os.path.join(sim, "Modules", "FSUIPC4.dll"), "not loaded by the bench")
    write(os.path.join(plane, "aircraft.cfg"), aircraft_cfg("Twin Bench", engines_cfg(*engines)))
    write(os.path.join(plane, "panel", "panel.cfg"), panel_cfg(ours))
    if where in ("panel", "both"):
        write(os.path.join(plane, "panel", "engine_start.gau"), module)
    if where == "gauges":
        write(os.path.join(sim, "Gauges", "engine_start.gau"), module)
    if where == "both":
        write(os.path.join(sim, "Gauges", "engine_start.gau"), other_module)
    if extra:
        extra(sim, plane)
    return os.path.relpath(plane, work)


def unused_panel(sim, plane):
    write(os.path.join(plane, "panel.2d", "panel.cfg"), panel_cfg())
    write(os.path.join(plane, "panel.2d", "engine_start.gau"), module)


def second_panel(sim, plane):
    with open(os.path.join(plane, "aircraft.cfg"), "a", newline="") as f:
        f.write("[fltsim.1]\r\ntitle=Twin Bench 2D\r\npanel=2d\r\n\r\n")
    write(os.path.join(plane, "panel.2d", "panel.cfg"), panel_cfg())
    write(os.path.join(plane, "panel.2d", "engine_start.gau"), module)


def outside(sim, plane):
    """The aircraft moved out of the simulator's folder (a download unpacked elsewhere)."""
    shutil.move(plane, os.path.join(os.path.dirname(sim), "Twin"))


def borrower(sim, plane):
    other = os.path.join(os.path.dirname(plane), "Twin Copy")
    write(os.path.join(other, "aircraft.cfg"), aircraft_cfg("Twin Copy", engines_cfg("0", 2)))
    write(os.path.join(other, "panel", "panel.cfg"), panel_cfg(alias="Twin\\panel"))


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

TWO = "2 piston engines: Ctrl+E starts engine 2, then engine 1"
FOUR = "4 piston engines: Ctrl+E starts engine 3, then engine 4, then engine 2, then engine 1"
# name, fixture, the place given (relative to the aircraft), more arguments, exit code, said
# (each somewhere in the output; "!..." nowhere in it).
cases = [
    ("panel", fixture("panel"), "", [], 0,
     ["module: " + ("" if windows else "the simulator would load "), "Twin/panel/engine_start.gau",
      "Timeline of Twin Bench (panel), " + TWO, "Aircraft: Twin Bench (panel), " + TWO,
      "came to run in the order: 2, 1", "worked on in the order: 2, 1", "!engine 3",
      "!FSUIPC: none"]),
    ("gauges", fixture("gauges", where="gauges"), "", [], 0,
     ["sim/Gauges/engine_start.gau", "came to run in the order: 2, 1"]),
    ("both", fixture("both", where="both"), "", [], 0,
     ["Twin/panel/engine_start.gau", "!Gauges/engine_start.gau"]),
    ("four", fixture("four", engines=("0", 4)), "", [], 0,
     [FOUR, "came to run in the order: 3, 4, 2, 1"]),
    ("not_stated", fixture("not_stated", engines=(None, 0)), "", [], 0,
     ["engines not stated; the bench assumes four", "came to run in the order: 3, 4, 2, 1"]),
    ("jet", fixture("jet", engines=("1", 2)), "", [], 1,
     ["not run: the aircraft's engines are jet engines, and engine_start starts piston engines "
      "only", "!Timeline", "!engine_setup install"]),
    ("turboprop_gau", fixture("turboprop_gau", engines=("5", 2)), "", ["--gau", "G"], 1,
     ["turboprop engines", "!Timeline"]),
    ("five", fixture("five", engines=("0", 5)), "", [], 1, ["has 5 engines", "!Timeline"]),
    ("not_installed", fixture("not_installed", ours=False), "", [], 1,
     ["not run: the gauge is not installed", "engine_setup install \"", "!Timeline"]),
    ("not_installed_gau", fixture("not_installed_gau", ours=False), "", ["--gau", "G"], 0,
     ["which the aircraft itself does not load", "the gauge is not installed",
      "came to run in the order: 2, 1"]),
    ("no_module", fixture("no_module", where="nowhere"), "", [], 1,
     ["not run: the simulator finds no engine_start.gau", "puts the module in the panel folder"]),
    ("unused_panel", fixture("unused_panel", extra=unused_panel), "panel.2d", [], 1,
     ["not run: no variation of the aircraft uses this panel folder", "--panel NAME"]),
    ("alias", fixture("alias", extra=borrower), "../Twin Copy", [], 0,
     ["Twin/panel/engine_start.gau", "Twin Copy (panel)", TWO]),
    ("no_fsuipc", fixture("no_fsuipc", fsuipc=False), "", [], 0,
     ["Ctrl+E would do nothing until it is installed; the bench runs its own stand-in FSUIPC "
      "anyway", "came to run in the order: 2, 1"]),
    ("panel_cfg", fixture("panel_cfg"), "panel/panel.cfg", [], 0, [TWO]),
    ("two_panels", fixture("two_panels", extra=second_panel), "", [], 2,
     ["use 2 panels: panel, panel.2d; choose the one to fly with --panel NAME", "!--all",
      "!Timeline"]),
    ("second_panel", fixture("second_panel", extra=second_panel), "", ["--panel", "2d"], 0,
     ["Twin Bench 2D (panel.2d)", "Twin/panel.2d/engine_start.gau"]),
    ("outside", fixture("outside", extra=outside), "../../../../Twin", [], 1,
     ["not run: the simulator's folder is not found", "--simulator"]),
    ("outside_named", fixture("outside_named", extra=outside), "../../../../Twin",
     ["--simulator", "S"], 0, ["came to run in the order: 2, 1"]),
    ("engines_too", fixture("engines_too"), "", ["--engines", "2"], 2, ["!Timeline"]),
]
gau = os.path.join(work, "module", "engine_start.gau")
write(gau, module)
for name, plane, place, more, exit_code, says in cases:
    target = os.path.normpath(os.path.join(plane, place))
    sim = os.path.join(name, "sim")
    args = ["--aircraft", target] + [
        {"G": os.path.relpath(gau, work), "S": sim}.get(a, a) for a in more]
    code, out, err = run(*args, "--chart", "")
    said = out + err
    if code != exit_code:
        problem(f"{name}: exit {code}, expected {exit_code}:\n{said}")
    for s in says:
        if (s[1:] in said) if s.startswith("!") else (s not in said):
            problem(f"{name}: {'said' if s.startswith('!') else 'did not say'} {s!r}:\n{said}")
    # engine_setup check reads the aircraft in the same place: the same verdict.
    if exit_code == 2 or "--gau" in more:
        continue
    check_code, check_out, _ = run("check", target, *args[2:], program=setup)
    verdict = re.search(r"verdict: not ready: (.*)", check_out)
    refused = re.search(r"not run: (.*)", out)
    loads = verdict is None or verdict.group(1) == "FSUIPC is missing"
    if (refused is None) != loads or (refused and refused.group(1) != verdict.group(1)):
        problem(f"{name}: engine_setup check says {verdict and verdict.group(0)}, "
                f"the bench {refused and refused.group(0)}")

# ---- A folder dropped on the program: its only argument ------------------------------------
dropped = os.path.join(work, "dropped")
os.makedirs(dropped)
for name in (bench, beside):
    if os.path.exists(name):
        shutil.copy2(name, dropped)
plane = os.path.join(work, fixture("drop"))
program = os.path.join(dropped, os.path.basename(bench))
code, out, err = run(os.path.abspath(plane), program=program)
if code != 0 or TWO not in out or "came to run in the order: 2, 1" not in out:
    problem(f"dropped folder: exit {code}:\n{out}{err}")
if not os.path.exists(os.path.join(dropped, "chart.svg")):
    problem("dropped folder: no chart beside the program")
else:
    with open(os.path.join(dropped, "chart.svg"), encoding="utf-8") as f:
        if "engine_start on Twin Bench (panel): " + TWO not in f.read():
            problem("dropped folder: the chart's title does not name the aircraft")
code, out, err = run(os.path.join(plane, "panel", "panel.cfg"), program=program)
if code != 0 or TWO not in out:
    problem(f"dropped panel.cfg: exit {code}:\n{out}{err}")

# ---- The program alone in the temporary folder Explorer unpacks a zip into -----------------
if windows:
    zipped = os.path.join(work, "Temp1_engine_start-2.0.0.zip", "engine_start-2.0.0")
    os.makedirs(zipped)
    shutil.copy2(bench, zipped)
    code, out, err = run(os.path.abspath(plane),
                         program=os.path.join(zipped, os.path.basename(bench)))
    if code != 1 or "Extract all files first" not in out or "Timeline" in out:
        problem(f"inside the zip: exit {code}:\n{out}{err}")

# ---- One clock: the command off the call grid ----------------------------------------------
code, out, err = run("--aircraft", os.path.join(work, fixture("clock")), "--start-at", "1.01",
                     "--rate", "18", "--csv", "steps.csv", "--json", "summary.json", "--chart", "")
with open(os.path.join(work, "steps.csv"), newline="") as f:
    rows = list(csv.reader(f))
with open(os.path.join(work, "summary.json")) as f:
    summary = json.load(f)
if summary.get("aircraft", {}).get("name") != "Twin Bench (panel)" or \
        summary["aircraft"].get("engines") != TWO or len(summary["engines"]) != 2:
    problem(f"JSON's aircraft: {summary.get('aircraft')}")
col = {name: i for i, name in enumerate(rows[0])}
for e in summary["engines"]:
    n = e["engine"]
    first_phase = next(float(r[0]) for r in rows[1:] if r[col[f"engine{n}_phase"]] != "0")
    first_fired = next(float(r[0]) for r in rows[1:] if r[col[f"engine{n}_fired"]] == "1")
    began = re.search(rf"^\s*(-?\d+\.\d\d) s  engine {n}  phase 1 begins", out, re.M)
    fired = re.search(rf"^\s*(-?\d+\.\d\d) s  engine {n}  fires at", out, re.M)
    if abs(e["phase1_start"] - first_phase) > 0.0005 or not began or \
            abs(float(began.group(1)) - e["phase1_start"]) > 0.005:
        problem(f"engine {n}: phase 1 from {e['phase1_start']} (JSON), {first_phase} (CSV), "
                f"{began and began.group(1)} (timeline)")
    if not fired or abs(float(fired.group(1)) - e["time_to_fire"]) > 0.005 or \
            not -0.0005 <= first_fired - e["time_to_fire"] < 0.1:
        problem(f"engine {n}: fires at {e['time_to_fire']} (JSON), {first_fired} (CSV), "
                f"{fired and fired.group(1)} (timeline)")
    summary_line = re.search(rf"^\s+{n}\s+(\S+) s\s+(\S+) s", out, re.M)
    if not summary_line or summary_line.group(1) != "%.2f" % e["phase1_start"]:
        problem(f"engine {n}: summary {summary_line and summary_line.groups()}, JSON {e}")
over = summary["start"]
if over["sequence_over_at"] != over["sequence_time"]:
    problem(f"JSON: sequence over at {over['sequence_over_at']}, after {over['sequence_time']}")

for p in problems:
    print("FAILED:", p)
print(f"{len(cases)} fixtures, {len(problems)} problems")
sys.exit(1 if problems else 0)
