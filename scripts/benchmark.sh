#!/usr/bin/env bash
# The module's own cost per periodic call, by kind of call, in the 'perf' build (native -m32,
# -O2, no sanitizers, no PIE): instructions counted inside the module only (the host's services
# and the Windows calls, with the add-on behind SendMessageA, not counted) by callgrind, or where
# i386 programs run emulated by qemu itself, one instruction at a time
# (scripts/count_own_instructions.py),
# the median time of a call (whole, and less the time inside the host's services and the
# add-on), FSUIPC messages per call and heap allocations after module_init. Also the size of
# the .gau, when the win32 build has made it. See benchmarks/module_benchmark.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
cmake --preset perf >/dev/null
cmake --build --preset perf --target module_benchmark >/dev/null
program=build/perf/bin/module_benchmark
out=build/perf/benchmark
mkdir -p "$out"

"$program" >"$out/times.txt"
rm -f "$out/inclusive.txt" "$out/self.txt" "$out/own.txt"
if [[ $ES_ROUTE == emulated ]]; then
    # valgrind runs no program under CPU emulation: qemu counts the instructions itself (the
    # set-up installs it, unless another emulator already ran i386 programs). The times are
    # qemu's, not the CPU's.
    if command -v qemu-i386-static >/dev/null; then
        echo "benchmark: i386 programs run emulated (qemu-user): the instructions are counted by qemu one at a time, not by callgrind, and the times below are emulated ones"
        python3 scripts/count_own_instructions.py "$program" "$out"
    else
        echo "benchmark: i386 programs run emulated, and no qemu-i386-static here counts them: the instruction counts are skipped, and the times below are emulated ones"
    fi
else
    echo "benchmark: i386 programs run on the real CPU (native route): callgrind counts the instructions, and the times below are the CPU's"
    valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" --collect-atstart=no \
        --toggle-collect='bench_call_*' --toggle-collect='*::timed_service<*' \
        --toggle-collect='plat_*' "$program" >/dev/null 2>"$out/callgrind.log"
    # Inclusive and self cost of each kind's wrapper: the module's own cost is the difference.
    callgrind_annotate --threshold=100 --inclusive=yes "$out/callgrind.out" >"$out/inclusive.txt" 2>/dev/null
    callgrind_annotate --threshold=100 "$out/callgrind.out" >"$out/self.txt" 2>/dev/null
fi

gau=build/win32/bin/engine_start.gau
gau_size=$( [[ -f $gau ]] && stat -c %s "$gau" || echo "")

python3 - "$out" "$gau_size" <<'PY'
import os, re, sys
out, gau_size = sys.argv[1], sys.argv[2]
def costs(path):
    c = {}
    if not os.path.exists(path):
        return None
    for line in open(path):
        m = re.match(r'\s*([\d,]+)\s.*:(bench_call_\w+)\s', line)
        if m:
            c[m.group(2)] = int(m.group(1).replace(',', ''))
    return c
inclusive, self_ = costs(f'{out}/inclusive.txt'), costs(f'{out}/self.txt')
if os.path.exists(f'{out}/own.txt'):  # counted by qemu: the wrappers' own already left out
    inclusive = {w: int(n) for w, n in (l.split() for l in open(f'{out}/own.txt'))}
    self_ = {}
wrappers = {'no step': 'bench_call_no_step', 'step, no phase': 'bench_call_step_no_phase',
            'phase-1 step': 'bench_call_phase1', 'phase-2 step': 'bench_call_phase2',
            'phase-3 step': 'bench_call_phase3'}
goals = {'no step': 60}
rows, allocations = [], None
for line in open(f'{out}/times.txt'):
    if line.startswith('#'):
        continue
    f = line.strip().split('|')
    if f[0] == 'allocations':
        allocations = int(f[1])
        continue
    name, calls, whole, own, mmax, mmean = f
    w = wrappers[name]
    goal = goals.get(name, 1000)
    if inclusive is None:
        instr, verdict = 'skipped', 'not counted'
    else:
        n = (inclusive.get(w, 0) - self_.get(w, 0)) / max(int(calls), 1)
        instr = f'{n:.0f}'
        verdict = 'met' if n <= goal else f'missed by {n - goal:.0f} ({(n / goal - 1) * 100:.0f}%)'
    rows.append((name, calls, instr, f'≤ {goal}', verdict, whole, own, mmax, mmean))
print('| call | calls | own instructions | goal | | whole call, ns | own, ns | messages max | messages mean |')
print('|---|---:|---:|---:|---|---:|---:|---:|---:|')
for r in rows:
    print('| ' + ' | '.join(str(x) for x in r) + ' |')
print()
print(f'Heap allocations after module_init: {allocations} (goal 0: {"met" if allocations == 0 else "missed"})')
msgs = max(int(r[7]) for r in rows)
print(f'FSUIPC messages per step, at most: {msgs} (goal ≤ 2: {"met" if msgs <= 2 else "missed"})')
if gau_size:
    print(f'engine_start.gau: {int(gau_size):,} bytes')
else:
    print('engine_start.gau: not built (cmake --build --preset win32)')
PY
