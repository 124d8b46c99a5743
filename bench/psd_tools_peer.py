#!/usr/bin/python3
"""psd-tools as a peer of the PSD benchmark, in one process so that its
start-up is not measured. Reads one command a line from standard input and
answers with one number:
    read<TAB>FILE     the seconds to open the file and decode every layer's pixels
    layers<TAB>FILE   the count of layers (groups and their markers aside)
                      whose pixels decode, -1 when one does not
Run as `psd_tools_peer.py --peak FILE`, it reads the file's every layer in
a fresh interpreter and prints the MiB its peak resident memory rose by.
"""
import sys
import time

from psd_tools import PSDImage


def decode_all(path):
    psd = PSDImage.open(path)
    count = 0
    for layer in psd.descendants():
        if layer.is_group():
            continue
        if layer.width > 0 and layer.height > 0 and layer.topil() is None:
            return -1
        count += 1
    return count


def read(path):
    started = time.perf_counter()
    decode_all(path)
    return time.perf_counter() - started


def status_kib(field):
    with open('/proc/self/status') as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


# The peak is read from the process's own memory map: getrusage's maximum
# keeps the parent's from before the exec.
if len(sys.argv) == 3 and sys.argv[1] == '--peak':
    before = status_kib('VmRSS:')
    decode_all(sys.argv[2])
    print('%.1f' % ((status_kib('VmHWM:') - before) / 1024.0))
    sys.exit(0)

for line in sys.stdin:
    words = line.rstrip('\n').split('\t')
    try:
        answer = read(words[1]) if words[0] == 'read' else decode_all(words[1])
    except Exception as error:  # the benchmark reports a failed run
        print(error, file=sys.stderr)
        answer = -1
    print('%.6f' % answer, flush=True)
