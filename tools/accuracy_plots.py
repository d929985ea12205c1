#!/usr/bin/python3
"""Plots of the accuracy report: one PNG per function, one panel per regime,
the signed error in ulps of ours and of the platform's function against the
drawn variable of the regime.

    /usr/bin/python3 tools/accuracy_plots.py ERRORS.csv OUTPUT_DIR

ERRORS.csv is what `accuracy --csv` writes. For log-scaled regimes its column
t holds log10 of the magnitude of the variable (the variable itself may lie
outside the range of a double) and the column negative its sign; the axis is
labelled in powers of ten.
"""
import csv
import math
import os
import sys
from collections import OrderedDict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FuncFormatter, MaxNLocator  # noqa: E402


def read(path):
    functions = OrderedDict()
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            regimes = functions.setdefault(row["function"], OrderedDict())
            key = int(row["regime_index"])
            r = regimes.setdefault(key, {"name": row["regime"], "axis": row["axis"], "scale": row["scale"],
                                         "t": [], "negative": [], "ours": [], "platform": []})
            r["t"].append(float(row["t"]))
            r["negative"].append(row["negative"] == "1")
            r["ours"].append(float(row["ours"]))
            r["platform"].append(float(row["platform"]))
    return functions


def power_of_ten(v, _pos):
    return "$10^{%g}$" % round(v, 2)


def plain_value(v, _pos):
    return "%.3g" % (10 ** v)


def signed_log(logs, negative):
    """Either sign on a log scale: u = ±(log10|t| − offset), the offset just
    below the smallest log10|t|, so that the two halves meet at u = 0."""
    offset = math.floor(min(logs)) - 0.5
    u = [-(v - offset) if neg else v - offset for v, neg in zip(logs, negative)]
    return u, offset


def finite_pairs(ts, es):
    return [t for t, e in zip(ts, es) if math.isfinite(e)], [e for e in es if math.isfinite(e)]


def plot_function(name, regimes, out_dir):
    n = len(regimes)
    cols = min(3, n)
    rows = (n + cols - 1) // cols
    fig, axes = plt.subplots(rows, cols, figsize=(5.2 * cols, 3.6 * rows), squeeze=False)
    for ax in axes.flat[n:]:
        ax.set_visible(False)
    for ax, r in zip(axes.flat, regimes.values()):
        ts = r["t"]
        if r["scale"] == "symlog":
            ts, offset = signed_log(ts, r["negative"])
        t_ours, e_ours = finite_pairs(ts, r["ours"])
        t_plat, e_plat = finite_pairs(ts, r["platform"])
        ax.scatter(t_plat, e_plat, s=3, alpha=0.45, color="tab:orange", label="platform", linewidths=0)
        ax.scatter(t_ours, e_ours, s=3, alpha=0.45, color="tab:blue", label="ours", linewidths=0)
        dropped = (len(r["ours"]) - len(e_ours)) + (len(r["platform"]) - len(e_plat))
        title = r["name"] + (f"  ({dropped} non-finite not shown)" if dropped else "")
        ax.set_title(title, fontsize=9)
        ax.axhline(0.5, color="grey", lw=0.5, ls=":")
        ax.axhline(-0.5, color="grey", lw=0.5, ls=":")
        if r["scale"] == "log":
            ax.xaxis.set_major_locator(MaxNLocator(nbins=5))
            span = max(r["t"]) - min(r["t"])
            plain = span < 1.5 and max(abs(v) for v in r["t"]) < 15
            ax.xaxis.set_major_formatter(FuncFormatter(plain_value if plain else power_of_ten))
            ax.set_xlabel("%s (log scale)" % r["axis"], fontsize=8)
        elif r["scale"] == "symlog":
            top = max(abs(u) for u in ts)
            step = max(1, int(math.ceil(top / 3)))
            exponents = range(int(math.ceil(offset)) + step, int(math.floor(offset + top)) + 1, step)
            ticks = [0.0] + [k - offset for k in exponents] + [-(k - offset) for k in exponents]
            labels = ["0"] + ["$10^{%d}$" % k for k in exponents] + ["$-10^{%d}$" % k for k in exponents]
            ax.set_xticks(ticks)
            ax.set_xticklabels(labels)
            ax.set_xlabel("%s (log scale of either sign)" % r["axis"], fontsize=8)
        else:
            ax.set_xlabel(r["axis"], fontsize=8)
        ax.set_ylabel("error (ulps)", fontsize=8)
        ax.tick_params(labelsize=7)
        ax.grid(True, lw=0.3, alpha=0.5)
    handles, labels = axes.flat[0].get_legend_handles_labels()
    fig.legend(handles[::-1], labels[::-1], loc="upper right", markerscale=4, fontsize=9)
    fig.suptitle(f"{name}: error in ulps of the correctly rounded result", fontsize=11)
    fig.tight_layout(rect=(0, 0, 0.94, 0.96))
    path = os.path.join(out_dir, f"{name}.png")
    fig.savefig(path, dpi=90)
    plt.close(fig)
    return path


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    os.makedirs(argv[2], exist_ok=True)
    for name, regimes in read(argv[1]).items():
        sys.stderr.write("wrote %s\n" % plot_function(name, regimes, argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
