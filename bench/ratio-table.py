"""Prints the median of each command of a hyperfine JSON export and its
ratio to the first command's, the one the others are measured against.

Usage: python3 bench/ratio-table.py JSON "× FIRST"
"""
import json
import statistics
import sys

results = json.load(open(sys.argv[1]))["results"]
medians = [statistics.median(r["times"]) for r in results]
width = max(len("command"), *(len(r["command"]) for r in results))
print(f"{'command':{width}} {'median':>9} {sys.argv[2]:>15}")
for r, median in zip(results, medians):
    print(f"{r['command']:{width}} {median:8.2f}s {median / medians[0]:15.3f}")
