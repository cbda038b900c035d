#!/usr/bin/env python3
"""The module's own instructions per kind of periodic call, counted by qemu one at a time.

Where valgrind cannot run (i386 programs run under qemu-user), scripts/benchmark.sh counts what
callgrind would: the instructions executed inside each bench_call_* wrapper of the benchmark,
less the wrapper's own and less those inside the host's services and the Windows calls (with the
add-on behind SendMessageA). qemu runs the benchmark with one guest instruction per translation
block and no chaining between blocks (-singlestep -d exec,nochain), so that it logs every
instruction it executes, and logs only those at the addresses of the wrappers and of the
module's own functions (-dfilter): the functions whose debug information places them in
module/, commands/, sequencer/ or fsuipc/. Every call out of those functions then leaves the
log (the services are reached through the host's table, the Windows calls through the functions
of platform/). The module's direct calls to anything else (the C library's memcpy and memset,
for record sizes the client does not copy inline) are watched: one made inside a measured call
fails the count, since what runs behind it would go uncounted.

Usage: count_own_instructions.py PROGRAM OUT_DIR. Writes OUT_DIR/own.txt: one line per wrapper,
its name and the instructions counted inside it over the whole run.
"""
import os
import re
import subprocess
import sys

program, out = sys.argv[1], sys.argv[2]
module_dirs = ('module', 'commands', 'sequencer', 'fsuipc')

# ---- Where the module's functions and the wrappers lie ------------------------------------------

symbols = subprocess.run(['nm', '-S', '-l', '--defined-only', program], check=True,
                         capture_output=True, text=True).stdout
module_ranges, wrappers, plat = [], {}, []
for line in symbols.splitlines():
    m = re.match(r'([0-9a-f]+) ([0-9a-f]+) [TtWw] (\S+)(?:\t(.*):\d+)?$', line)
    if not m:
        continue
    start, size, name, path = int(m.group(1), 16), int(m.group(2), 16), m.group(3), m.group(4)
    # The debug information names each function's file by a path of the build's choosing: the
    # folder that holds the file tells whose it is.
    folder = os.path.basename(os.path.dirname(path)) if path else ''
    if size == 0:
        continue
    if name.startswith('bench_call_'):
        wrappers[name] = (start, start + size)
    elif folder == 'platform':
        plat.append((start, start + size))
    elif folder in module_dirs:
        module_ranges.append((start, start + size))
if not module_ranges or len(wrappers) != 5:
    sys.exit('count_own_instructions: no debug information to find the module and the wrappers by')
module_ranges.sort()


def inside(ranges, address):
    return any(a <= address < b for a, b in ranges)


# A direct call out of the module's functions goes to another of them, to platform/, or (for the
# C library's memcpy and memset) through the program's linkage table: the entries of the last
# are watched, and reaching one inside a measured call fails the count, since what runs behind
# it goes uncounted.
disassembly = subprocess.run(
    ['objdump', '-d', '--no-show-raw-insn', program], check=True, capture_output=True,
    text=True).stdout
stray = {}  # address called: the call, in words
stray_sites = set()  # the calls' own addresses
wrapper_returns = {}
for line in disassembly.splitlines():
    m = re.match(r'\s*([0-9a-f]+):\s+(\S+)\s*(\S*)\s*(.*)', line)
    if not m:
        continue
    at, op, arg, rest = int(m.group(1), 16), m.group(2), m.group(3), m.group(4)
    for name, (a, b) in wrappers.items():
        if a <= at < b and op.startswith('ret'):
            wrapper_returns[at] = name
    if op.startswith('call') and re.fullmatch(r'[0-9a-f]+', arg) and inside(module_ranges, at):
        target = int(arg, 16)
        if not inside(module_ranges, target) and not inside(plat, target):
            stray[target] = rest or arg
            stray_sites.add(at)

# ---- The run ---------------------------------------------------------------------------------

wrapper_at = sorted((a, b, name) for name, (a, b) in wrappers.items())
log_filter = ','.join(f'0x{a:x}+0x{b - a:x}' for a, b in module_ranges + list(wrappers.values()) +
                      [(t, t + 1) for t in stray])
qemu = subprocess.Popen(
    ['qemu-i386-static', '-singlestep', '-d', 'exec,nochain', '-dfilter', log_filter, program],
    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
counts = {name: 0 for name in wrappers}
uncounted = set()  # calls out of the module, inside a measured call, to what is not counted
previous = None  # the address logged before
current = None  # the wrapper whose call is under way
pc_re = re.compile(r'Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/')
seen = {}  # address: 'stray', 'return', 'module', a wrapper's name or 'other'


def what_is(pc):
    if pc in stray:
        return 'stray'
    if pc in wrapper_returns:
        return 'return'
    if inside(module_ranges, pc):
        return 'module'
    return next((name for a, b, name in wrapper_at if a <= pc < b), 'other')


for line in qemu.stderr:
    m = pc_re.match(line)
    if not m:
        continue
    pc = int(m.group(1), 16)
    what = seen.get(pc) or seen.setdefault(pc, what_is(pc))
    if what == 'stray':  # reached from the module, or from what it called (not logged)
        if current is not None and previous in stray_sites:
            uncounted.add(stray[pc])
    elif what == 'return':
        current = None
    elif what == 'module':
        if current is not None:
            counts[current] += 1
    elif what in wrappers:
        current = what
    previous = pc
if qemu.wait() != 0:
    sys.exit(f'count_own_instructions: the benchmark ended with status {qemu.returncode}')
if uncounted:
    sys.exit('count_own_instructions: inside a measured call the module called ' +
             ', '.join(sorted(uncounted)) + ', whose instructions are not counted')
with open(os.path.join(out, 'own.txt'), 'w') as f:
    for name in sorted(counts):
        f.write(f'{name} {counts[name]}\n')
