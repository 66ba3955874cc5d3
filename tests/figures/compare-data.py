#!/usr/bin/env python3
"""The manual's figure data, measured again from the engine, against the data committed in
docs/figures/data: the same rows and words, and every number within float rounding (a unit
and a half of the last decimal written). An engine change that moves a curve fails here, so
the manual's pictures cannot be left showing an older sound.
   compare-data.py COMMITTED_DIR FRESH_DIR"""
import os
import sys


def cells(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f]


def as_number(text):
    try:
        return float(text)
    except ValueError:
        return None


def main():
    committed, fresh = sys.argv[1], sys.argv[2]
    names = sorted(n for n in os.listdir(committed) if n.endswith((".tsv", ".txt")))
    problems = []
    for name in names:
        if not os.path.exists(os.path.join(fresh, name)):
            problems.append("%s: not written any more" % name)
            continue
        a, b = cells(os.path.join(committed, name)), cells(os.path.join(fresh, name))
        if len(a) != len(b):
            problems.append("%s: %d rows committed, %d now" % (name, len(a), len(b)))
            continue
        worst = None
        for r, (ra, rb) in enumerate(zip(a, b), 1):
            if len(ra) != len(rb):
                problems.append("%s:%d: %d cells committed, %d now" % (name, r, len(ra), len(rb)))
                break
            for ca, cb in zip(ra, rb):
                x, y = as_number(ca), as_number(cb)
                if x is None or y is None:
                    if ca != cb:
                        problems.append("%s:%d: \"%s\" committed, \"%s\" now" % (name, r, ca, cb))
                    continue
                decimals = len(ca.split(".")[1]) if "." in ca else 0
                if abs(x - y) > 1.5 * 10 ** -decimals + 1e-6 * abs(x):
                    if worst is None or abs(x - y) > worst[0]:
                        worst = (abs(x - y), r, ca, cb)
        if worst:
            problems.append("%s:%d: %s committed, %s now (and maybe more)" % (name, worst[1], worst[2], worst[3]))
    for p in problems:
        print(p)
    print("%d data files, %s" % (len(names), "the engine still sounds as the manual's figures show" if not problems
                                 else "the figures no longer show the engine: run bash scripts/figures.sh and look at them"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
