#!/usr/bin/env python3
"""Tallies the outcomes of the smoke test's loop and compares crash rates.

    tally.py RESULTS

RESULTS holds one line per run: "FORMAT RUN OUTCOME...", the outcome being "pass",
"fail ...", "crash STAGE signal N" or "hang STAGE". Prints per format the runs, crashes (by stage
and signal), hangs and failures, and for every plug-in format the two-sided Fisher's exact test
of its crash rate against the rate of the format "none" (no plug-in).
"""

import collections
import math
import sys


def fisher_exact_two_sided(a, b, c, d):
    """p of a 2x2 table [[a, b], [c, d]]: the probability, with the margins fixed, of every table
    no more likely than the one observed."""
    row1, col1, n = a + b, a + c, a + b + c + d

    def probability(x):
        return math.comb(col1, x) * math.comb(n - col1, row1 - x) / math.comb(n, row1)

    observed = probability(a)
    low, high = max(0, row1 + col1 - n), min(row1, col1)
    return min(1.0, sum(p for p in map(probability, range(low, high + 1)) if p <= observed * (1 + 1e-9)))


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2

    runs = collections.Counter()
    crashes = collections.Counter()
    hangs = collections.Counter()
    failures = collections.Counter()
    kinds = collections.defaultdict(collections.Counter)
    order = []

    with open(argv[1]) as f:
        for line in f:
            fields = line.split()
            if len(fields) < 3:
                continue
            fmt, outcome = fields[0], fields[2]
            if fmt not in order:
                order.append(fmt)
            runs[fmt] += 1
            if outcome == "crash":
                crashes[fmt] += 1
                kinds[fmt][" ".join(fields[3:])] += 1
            elif outcome == "hang":
                hangs[fmt] += 1
            elif outcome != "pass":
                failures[fmt] += 1

    print(f"{'format':8} {'runs':>5} {'crashed':>8} {'rate':>6} {'hangs':>6} {'failed':>7}  crashes by stage")
    for fmt in order:
        detail = ", ".join(f"{k}: {v}" for k, v in sorted(kinds[fmt].items()))
        rate = crashes[fmt] / runs[fmt]
        print(f"{fmt:8} {runs[fmt]:5} {crashes[fmt]:8} {rate:6.1%} {hangs[fmt]:6} {failures[fmt]:7}  {detail}")

    if "none" in runs:
        for fmt in order:
            if fmt == "none":
                continue
            p = fisher_exact_two_sided(crashes[fmt], runs[fmt] - crashes[fmt], crashes["none"], runs["none"] - crashes["none"])
            print(f"{fmt} against none: {crashes[fmt]}/{runs[fmt]} vs {crashes['none']}/{runs['none']} crashed, "
                  f"Fisher's exact test p = {p:.3g}")

    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
