#!/usr/bin/env python3
"""Vesk.lv2 from the installed package in Debian's plain LV2 hosts: lilv's lv2apply, lv2file and
ecasound each render a file through it, by control port, and must sound exactly like
vesk-render with the same values (latency lined up: these hosts do not compensate it).

usage: lv2_hosts.py --root UNPACKED_PACKAGE --work FOLDER"""
import argparse
import math
import os
import random
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_suite import IDS, LATENCY, TOLERANCE, read_wav, write_float_wav  # noqa: E402

URI = "https://corvale.audio/plugins/vesk"
RATE = 48000
MANUAL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "manual.md")

# (name, port values, the same as typed on vesk-render's command line)
CASES = [
    ("defaults", {}, []),
    ("set", {"compress": 8, "drive": 6, "timing": 6, "density": 1},
     ["compress=8", "drive=6", "timing=VAR", "density=on"]),
]


def music(path, seconds=4.0):
    """Bass and noise bursts, loud in the middle, so the compressor works and recovers."""
    rng = random.Random(3)
    samples = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        level = 0.7 if 1.0 < t < 2.5 else 0.15
        burst = math.exp(-10.0 * (t % 0.25))
        samples.append(level * (0.5 * math.sin(2 * math.pi * 55 * t) + 0.3 * burst * rng.uniform(-1, 1)))
        samples.append(level * (0.4 * math.sin(2 * math.pi * 82.5 * t) + 0.3 * burst * rng.uniform(-1, 1)))
    write_float_wav(path, RATE, 2, samples)
    return samples


def port_defaults(env):
    """The control inputs in port order with their defaults, as lv2info shows them."""
    text = subprocess.run(["lv2info", URI], env=env, stdout=subprocess.PIPE, check=True).stdout.decode()
    ports, current = [], None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("Port "):
            current = {"input": False, "control": False}
            ports.append(current)
        elif current is not None and line.endswith("lv2core#ControlPort"):
            current["control"] = True
        elif current is not None and line.endswith("lv2core#InputPort"):
            current["input"] = True
        elif current is not None and line.startswith("Symbol:"):
            current["symbol"] = line.split()[-1]
        elif current is not None and line.startswith("Default:"):
            current["default"] = float(line.split()[-1])
    return [p for p in ports if p["input"] and p["control"]]


def hosts(values, source, controls):
    """Each host's name and command line for one render, given the output file."""
    lv2apply = [part for s, v in values.items() for part in ("-c", s, str(v))]
    lv2file = ["-p%s:%s" % (s, v) for s, v in values.items()]
    # ecasound takes every control input's value by position.
    positional = ",".join("%g" % values.get(p["symbol"], p["default"]) for p in controls)
    return [
        ("lv2apply", lambda target: ["lv2apply", "-i", source, "-o", target]
                                    + lv2apply + [URI]),
        ("lv2file", lambda target: ["lv2file", "-i", source, "-o", target] + lv2file + [URI]),
        ("ecasound", lambda target: ["ecasound", "-q", "-f:f32_le,2,%d" % RATE, "-i", source, "-o", target,
                                     "-elv2:%s,%s" % (URI, positional)]),
    ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    work = os.path.abspath(os.path.join(args.work, "lv2-hosts"))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, LV2_PATH=os.path.join(root, "usr/lib/lv2"), HOME=work)
    render = os.path.join(root, "usr/bin/vesk-render")
    source = os.path.join(work, "input.wav")
    music(source)
    controls = port_defaults(env)
    failures = []

    def check(ok, text):
        print(("PASS  " if ok else "FAIL  ") + text, flush=True)
        if not ok:
            failures.append(text)

    check([p["symbol"] for p in controls[:len(IDS)]] == IDS,
          "lv2info lists the nineteen parameters first among the control inputs, in the VST3's order")
    for name, values, typed in CASES:
        reference = os.path.join(work, "vesk-render-%s.wav" % name)
        command = [render, source, reference, "--quiet"]
        for setting in typed:
            command += ["--set", setting]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        _, _, want = read_wav(reference)
        for host, command_for in hosts(values, source, controls):
            target = os.path.join(work, "%s-%s.wav" % (host, name))
            done = subprocess.run(command_for(target), env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            if done.returncode != 0 or not os.path.exists(target):
                check(False, "%s renders through Vesk (%s): exit %d\n%s" % (host, name, done.returncode, done.stdout.decode()[-2000:]))
                continue
            _, channels, got = read_wav(target)
            # The hosts leave the 47 samples of latency in: Vesk's output is vesk-render's, that late.
            shift = 2 * LATENCY
            frames = min(len(got) - shift, len(want) - shift)
            diff = max(abs(got[i + shift] - want[i]) for i in range(frames)) if frames > 0 else float("inf")
            check(channels == 2 and frames > RATE and diff <= TOLERANCE,
                  "%s with %s equals vesk-render, %d samples late: largest difference %.3g over %d samples"
                  % (host, ", ".join("%s %s" % kv for kv in values.items()) or "no values set", LATENCY, diff, frames))

    # The ecasound line the manual gives, as a user would type it: it must really process
    # (ecasound sets every control input it is not given to 0, the host's bypass included).
    typed = [line.strip() for line in open(MANUAL, encoding="utf-8") if line.strip().startswith("ecasound -")]
    check(len(typed) == 1, "the manual gives one ecasound line")
    if typed:
        words = shlex.split(typed[0].split("#")[0])
        words = [source if w == "mix.wav" else os.path.join(work, "readme-ecasound.wav") if w == "mix-vesk.wav" else w
                 for w in words]
        reference = os.path.join(work, "vesk-render-readme.wav")
        subprocess.run([render, source, reference, "--quiet", "--set", "compress=8"], check=True, stdout=subprocess.DEVNULL)
        # As typed in a terminal: Debian 13's ecasound (without -q) stops when no TERM is set,
        # as in a CI job's bare environment.
        typed_env = dict(env, TERM=env.get("TERM") or "dumb")
        done = subprocess.run(words, env=typed_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        target = os.path.join(work, "readme-ecasound.wav")
        if done.returncode != 0 or not os.path.exists(target):
            check(False, "the manual's ecasound line runs: exit %d\n%s" % (done.returncode, done.stdout.decode()[-2000:]))
        else:
            _, _, want = read_wav(reference)
            _, _, got = read_wav(target)
            shift = 2 * LATENCY
            frames = min(len(got) - shift, len(want) - shift)
            diff = max(abs(got[i + shift] - want[i]) for i in range(frames)) if frames > 0 else float("inf")
            # ecasound writes 16-bit WAV when no format is given: one step of 16 bits.
            check(frames > RATE and diff <= 1.0 / 32768 + TOLERANCE,
                  "the manual's ecasound line renders what vesk-render --set compress=8 renders: "
                  "largest difference %.3g over %d samples" % (diff, frames))
    print("LV2 hosts: %d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
