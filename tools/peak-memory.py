#!/usr/bin/env python3
"""Runs a command and samples, every 10 ms, the memory of it and of every process
it starts (their proportional set sizes, PSS, so that pages the processes share
count once). Prints on standard error the peak of the sum, the peak of the
largest single process and the most processes seen at once; exits with the
command's status.

    peak-memory.py COMMAND [ARG...]
"""
import subprocess
import sys
import time


def pss_kb(pid):
    """The process's PSS in kB, 0 when it has ended."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def process_tree(pid):
    """The process and its descendants."""
    found = [pid]
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as children:
            for child in children.read().split():
                found += process_tree(int(child))
    except OSError:
        pass
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command = subprocess.Popen(sys.argv[1:])
    total = largest = most = 0
    while command.poll() is None:
        sizes = [pss_kb(pid) for pid in process_tree(command.pid)]
        total = max(total, sum(sizes))
        largest = max([largest] + sizes)
        most = max(most, len(sizes))
        time.sleep(0.01)
    print(f"peak {total / 1024:.0f} MB in all, {largest / 1024:.0f} MB the largest process, "
          f"{most} processes", file=sys.stderr)
    sys.exit(command.returncode)


if __name__ == "__main__":
    main()
