#!/usr/bin/env python3
"""Draws the manual's figures from the data vesk-figures measured on the real engine.
   plot.py DATA_DIR OUT_DIR      (Debian's python3-matplotlib)
Numbers in the faceplate's French format: decimal comma, true minus sign."""
import csv
import os
import sys
from collections import OrderedDict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FuncFormatter  # noqa: E402

AMBER, INK, GRID = "#E2A54C", "#221C14", "#D8D2C4"
COLOURS = ["#221C14", "#B0221A", "#E2A54C", "#3A6EA5", "#5C8A3A", "#7A4C8F", "#8A8A8A"]
plt.rcParams.update({
    "font.family": "DejaVu Sans", "font.size": 9, "axes.unicode_minus": True,
    "axes.edgecolor": INK, "axes.labelcolor": INK, "xtick.color": INK, "ytick.color": INK,
    "axes.grid": True, "grid.color": GRID, "grid.linewidth": 0.6, "figure.dpi": 110,
    "savefig.bbox": "tight", "legend.frameon": False,
})


def french(x, _=None):
    text = ("%.2f" % x).rstrip("0").rstrip(".") if abs(x) < 1000 else "%d" % round(x)
    return text.replace("-", "\u2212").replace(".", ",")


def frenchify(ax):
    ax.xaxis.set_major_formatter(FuncFormatter(french))
    ax.yaxis.set_major_formatter(FuncFormatter(french))


def curves(path, key, x, y):
    table = OrderedDict()
    with open(path, encoding="utf-8") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            table.setdefault(row[key], ([], []))
            table[row[key]][0].append(float(row[x]))
            table[row[key]][1].append(float(row[y]))
    return table


def label(name):
    return name.replace("-", "\u2212").replace(".", ",").replace(" s", "\u00a0s")


def static_curves(data, out):
    c = curves(os.path.join(data, "static-curves.tsv"), "curve", "input_db", "output_db")
    fig, axes = plt.subplots(1, 2, figsize=(9.5, 4.2), sharey=True)
    for ax, names, title in ((axes[0], [n for n in c if n.startswith("RATIO")], "RATIO (COMPRESS 5, CAL \u221218)"),
                             (axes[1], ["COMPRESS 2", "COMPRESS 5", "COMPRESS 8", "CAL -24", "CAL -12"],
                              "COMPRESS et CAL (RATIO VARI)")):
        ax.plot([-40, 0], [-40, 0], color=GRID, linewidth=1.2, linestyle="--", label="sans compression")
        for i, n in enumerate(names):
            ax.plot(*c[n], color=COLOURS[i % len(COLOURS)], linewidth=1.6,
                    label=label(n) + (" (CAL \u221218)" if n.startswith("COMPRESS") else " (COMPRESS 5)" if n.startswith("CAL") else ""))
        ax.set_title(title)
        ax.set_xlabel("Entrée (dB d'un sinus à pleine échelle, 1 kHz)")
        ax.set_xlim(-40, 0)
        ax.set_ylim(-40, 0)
        ax.legend(loc="upper left", fontsize=8)
        frenchify(ax)
    axes[0].set_ylabel("Sortie (dB)")
    fig.savefig(os.path.join(out, "static-curves.png"))


def timing(data, out):
    c = curves(os.path.join(data, "timing.tsv"), "curve", "time_s", "gr_db")
    fig, axes = plt.subplots(1, 2, figsize=(9.5, 3.8), sharey=True)
    for ax, names, title in ((axes[0], ["TIMING %d" % i for i in range(1, 7)], "TIMING 1 à 6"),
                             (axes[1], [n for n in c if n.startswith("VAR")], "VAR : ATTACK / RECOVERY")):
        for i, n in enumerate(names):
            ax.plot(*c[n], color=COLOURS[i], linewidth=1.4, label=label(n))
        ax.axvspan(0.2, 1.7, color=AMBER, alpha=0.12, linewidth=0)
        ax.set_title(title)
        ax.set_xlabel("Temps (s)")
        ax.set_xlim(0, 4.5)
        ax.legend(loc="upper right", fontsize=8)
        frenchify(ax)
    axes[0].set_ylabel("Réduction de gain (dB)")
    fig.suptitle("Pendant et après une salve de 1,5 s à \u22126 dB (en ambre), COMPRESS 6", y=1.01)
    fig.savefig(os.path.join(out, "timing.png"))

    fig, ax = plt.subplots(figsize=(6, 3.4))
    for i, (n, end) in enumerate((("TIMING 5, burst 0.1 s", 0.3), ("TIMING 5, burst 4 s", 4.2))):
        t, g = c[n]
        points = [(x - end, y) for x, y in zip(t, g) if x >= end - 0.05]
        ax.plot([p[0] for p in points], [p[1] for p in points], color=COLOURS[i + 1], linewidth=1.6,
                label="après une salve de " + ("0,1 s" if i == 0 else "4 s"))
    ax.set_title("TIMING 5 : la remontée dépend du programme")
    ax.set_xlabel("Temps depuis la fin de la salve (s)")
    ax.set_ylabel("Réduction de gain (dB)")
    ax.set_xlim(-0.05, 4)
    ax.legend(fontsize=8)
    frenchify(ax)
    fig.savefig(os.path.join(out, "program-release.png"))


def harmonics(data, out):
    rows = list(csv.DictReader(open(os.path.join(data, "harmonics.tsv"), encoding="utf-8"), delimiter="\t"))
    fig, axes = plt.subplots(1, 4, figsize=(11, 3.6), sharey=True)
    drives = ["CLEAN", "3", "6", "10"]
    width = 0.2
    for ax, model in zip(axes[:3], ["I", "II", "III"]):
        for i, drive in enumerate(drives):
            pick = [r for r in rows if r["model"] == model and r["drive"] == drive and r["density"] == "off" and r["xfmr"] == "off"]
            ax.bar([int(r["harmonic"]) + (i - 1.5) * width for r in pick], [float(r["level_db"]) + 120 for r in pick],
                   width, bottom=-120, color=COLOURS[i], label="DRIVE " + drive)
        ax.set_title("MODEL " + model)
        ax.set_xlabel("Harmonique")
        ax.set_xticks(range(2, 10))
        frenchify(ax)
    variants = [("off", "off", "ni DENSITY ni XFMR"), ("on", "off", "DENSITY"), ("off", "on", "XFMR")]
    for i, (density, xfmr, name) in enumerate(variants):
        pick = [r for r in rows if r["model"] == "I" and r["drive"] == "3" and r["density"] == density and r["xfmr"] == xfmr]
        axes[3].bar([int(r["harmonic"]) + (i - 1) * 0.27 for r in pick], [float(r["level_db"]) + 120 for r in pick],
                    0.27, bottom=-120, color=COLOURS[i + 3], label=name)
    axes[3].set_title("MODEL I, DRIVE 3")
    axes[3].set_xlabel("Harmonique")
    axes[3].set_xticks(range(2, 10))
    frenchify(axes[3])
    axes[0].set_ylabel("Niveau sous la fondamentale (dB)")
    axes[0].set_ylim(-120, 0)
    axes[0].legend(fontsize=7, loc="upper right")
    axes[3].legend(fontsize=7, loc="upper right")
    fig.suptitle("Harmoniques d'un sinus de 500 Hz à +6 VU, COMPRESS 5", y=1.02)
    fig.savefig(os.path.join(out, "harmonics.png"))


def response(data, out, name, key, value, prefix, title, ylabel, xmax):
    """One family of curves against frequency, on a log axis."""
    fig, ax = plt.subplots(figsize=(6, 3.4))
    for i, (n, (f, g)) in enumerate(curves(os.path.join(data, name + ".tsv"), key, "frequency_hz", value).items()):
        ax.semilogx(f, g, color=COLOURS[i % len(COLOURS)], linewidth=1.6, label=prefix + label(n))
    ax.set_title(title)
    ax.set_xlabel("Fréquence (Hz)" if name == "tone" else "Fréquence du sinus (Hz)")
    ax.set_ylabel(ylabel)
    ax.set_xlim(20, xmax)
    ax.legend(fontsize=8, ncol=2)
    frenchify(ax)
    fig.savefig(os.path.join(out, name + ".png"))


def responses(data, out):
    response(data, out, "tone", "tone", "gain_db", "TONE ", "TONE : réponse en fréquence", "Gain (dB)", 20000)
    response(data, out, "schpf", "schpf", "gr_db", "SC HPF ",
             "SC HPF : ce que le compresseur entend (sinus à \u221212 dB, COMPRESS 6)", "Réduction de gain (dB)", 2000)


def glue(data, out):
    rows = list(csv.DictReader(open(os.path.join(data, "glue-demo.tsv"), encoding="utf-8"), delimiter="\t"))
    summary = open(os.path.join(data, "glue-demo-settings.txt"), encoding="utf-8").read().strip()
    t = [float(r["time_s"]) for r in rows]
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(9.5, 5), sharex=True, gridspec_kw={"height_ratios": [2, 1]})
    top.fill_between(t, [float(r["in_min"]) for r in rows], [float(r["in_max"]) for r in rows], color=GRID, label="entrée")
    top.fill_between(t, [float(r["out_min"]) for r in rows], [float(r["out_max"]) for r in rows], color=AMBER, alpha=0.55, label="sortie")
    top.set_ylim(-1, 1)
    top.set_ylabel("Échantillons")
    top.legend(loc="upper left", fontsize=8)
    bottom.plot(t, [float(r["gr_db"]) for r in rows], color=COLOURS[1], linewidth=1.2)
    bottom.set_ylabel("Réduction (dB)")
    bottom.set_xlabel("Temps (s)")
    bottom.set_xlim(0, max(t))
    for ax in (top, bottom):
        frenchify(ax)
    top.set_title(summary.replace("Glue : ", "AUTO sur le clip de démonstration : ").replace(", MAKE", ",\nMAKE"), fontsize=8.5)
    fig.savefig(os.path.join(out, "glue-demo.png"))


def main():
    data, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for draw in (static_curves, timing, harmonics, responses, glue):
        draw(data, out)
        plt.close("all")
    print("figures drawn into", out)


if __name__ == "__main__":
    main()
