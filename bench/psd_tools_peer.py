#!/usr/bin/python3
"""psd-tools as a peer of the PSD benchmark, in one process so that its
start-up is not measured. Reads one command a line from standard input and
answers with the seconds it took:
    read<TAB>FILE          open the file and decode every layer's pixels
    save<TAB>FILE<TAB>OUT  open the file (not timed), then save it to OUT
"""
import sys
import time

from psd_tools import PSDImage


def read(path):
    started = time.perf_counter()
    psd = PSDImage.open(path)
    for layer in psd.descendants():
        if not layer.is_group() and layer.width > 0 and layer.height > 0:
            layer.topil()
    return time.perf_counter() - started


def save(path, out):
    psd = PSDImage.open(path)
    started = time.perf_counter()
    psd.save(out)
    return time.perf_counter() - started


for line in sys.stdin:
    words = line.rstrip('\n').split('\t')
    try:
        seconds = read(words[1]) if words[0] == 'read' else save(words[1], words[2])
    except Exception as error:  # the benchmark reports a failed run
        print(error, file=sys.stderr)
        seconds = -1
    print('%.6f' % seconds, flush=True)
