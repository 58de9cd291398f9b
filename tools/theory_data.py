#!/usr/bin/env python3
"""Measures the numbers that the theory documents quote and writes them for LaTeX.

Reads the experiments from tools/theory_data.list (one `kelvarium-lab` command per line,
each with its own fixed seed), runs them, and writes into docs/theory/data/:
  numbers_en.tex, numbers_ru.tex     \\KvSet{key}{value} for every number the text quotes
  table_*_en.tex, table_*_ru.tex     tables the text reads with \\KvTable
  provenance_*.tex                   the list of commands, printed in the documents
  profile_max.dat, profile_fix.dat   temperature profiles for the profile figure
Every file starts with the commands it was made from ("% command: ..."), which the test
suite compares with tools/theory_data.list.

Usage: tools/theory_data.py [--lab PATH] [--jobs N] [--keep DIR]   (or `make theory-data`)
With --keep the runs' folders stay in DIR, and a run whose folder there was made by the same
command is not run again.
"""

import argparse
import csv
import math
import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(ROOT, "tools", "theory_data.list")
OUT = os.path.join(ROOT, "docs", "theory", "data")

# Constants of the program (resources/config.json and the gas model).
KB = 3e-6
MASS = 2e-5
BASE_RADIUS = 0.01
BASE_STEP = 0.0006


def read_list(path=LIST):
    """Returns [(name, [args...])] in file order."""
    runs = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, _, rest = line.partition(" ")
            args = shlex.split(rest)
            if not args or "--seed" not in args:
                sys.exit(f"{path}:{number}: every experiment needs its own --seed")
            runs.append((name, args))
    return runs


def command_line(args):
    return "kelvarium-lab " + " ".join(args)


# ---------------------------------------------------------------- number formatting


def fmt(value, digits=3, lang="en"):
    """A number for the text: `digits` significant digits, powers of ten for small and
    large values, the decimal comma in Russian."""
    if value is None or (isinstance(value, float) and not math.isfinite(value)):
        raise ValueError("not a finite number")
    if value == 0:
        return "0"
    exponent = math.floor(math.log10(abs(value)))
    if -3 <= exponent < 5:
        decimals = max(0, digits - 1 - exponent)
        text = f"{value:.{decimals}f}"
        text = text.replace("-", "\u2212") if text.startswith("-") else text
        return text.replace(".", "{,}") if lang == "ru" else text
    mantissa = value / 10**exponent
    m = f"{mantissa:.{digits - 1}f}"
    if lang == "ru":
        m = m.replace(".", "{,}")
    return f"${m}\\cdot10^{{{exponent}}}$"


def fmt_err(value, err, lang="en"):
    """Value and error, both rounded to the error's second significant digit."""
    if err is None or err <= 0 or not math.isfinite(err):
        return fmt(value, 3, lang), None
    exponent = math.floor(math.log10(err)) - 1
    decimals = max(0, -exponent)
    if abs(value) >= 1e5 or abs(value) < 1e-3 and value != 0:
        scale = math.floor(math.log10(abs(value)))
        v, e = value / 10**scale, err / 10**scale
        d = max(0, -(math.floor(math.log10(e)) - 1))
        sv, se = f"{v:.{d}f}", f"{e:.{d}f}"
        if lang == "ru":
            sv, se = sv.replace(".", "{,}"), se.replace(".", "{,}")
        return f"${sv}\\cdot10^{{{scale}}}$", f"${se}\\cdot10^{{{scale}}}$"
    sv, se = f"{value:.{decimals}f}", f"{err:.{decimals}f}"
    if lang == "ru":
        sv, se = sv.replace(".", "{,}"), se.replace(".", "{,}")
    return sv.replace("-", "\u2212"), se


def percent(value, lang="en"):
    """A share in per cent: one decimal below 10 %, a true minus sign, never "−0"."""
    share = 100 * value
    text = f"{share:.1f}" if abs(share) < 9.95 else f"{share:.0f}"
    if float(text) == 0:
        text = "0"
    text = text.replace("-", "\u2212")
    if lang == "ru":
        text = text.replace(".", "{,}")
    return f"{text}\\,\\%"


# ---------------------------------------------------------------- kinetic theory


def chi_disks(phi):
    return (1 - 7 * phi / 16) / (1 - phi) ** 2


def kappa_ce(T, d):
    return 2 * KB / d * math.sqrt(KB * T / (math.pi * MASS))


def enskog_collisional_share(phi):
    """Enskog's share of the heat flux handed on within collisions, for hard disks at the packing
    fraction phi: the collisional part of kappa over the whole (both in units of kappa_0)."""
    chi = chi_disks(phi)
    kinetic = (1 + 1.5 * phi * chi) / chi
    collisional = 1.5 * phi * (1 + 1.5 * phi * chi) + 4 / math.pi * phi * phi * chi
    return collisional / (kinetic + collisional)


def one_way_rate(n, T):
    """Disks crossing a line in one direction, per unit length and time, in two dimensions."""
    return n * math.sqrt(KB * T / (2 * math.pi * MASS))


def step_ratio(T, step, d):
    return math.sqrt(math.pi * KB * T / MASS) * step / d


def calc_numbers(W):
    N, size, T = 200, 1.3, 500.0
    d = 2 * BASE_RADIUS * size
    n = N / W
    phi = n * math.pi * d * d / 4
    vmean = math.sqrt(math.pi * KB * T / (2 * MASS))
    nu = 2 * math.sqrt(2) * n * d * vmean
    lam = 1 / (2 * math.sqrt(2) * n * d)
    return {
        "calc/W": (W, 3),
        "calc/n": (n, 3),
        "calc/phi": (phi, 2),
        "calc/vmean": (vmean, 3),
        "calc/nu": (nu, 3),
        "calc/lambda": (lam, 2),
        "calc/Kn": (lam / W, 2),
        "calc/invKn": (W / lam, 2),
        "calc/invKn2": ((W / lam) ** 2, 2),
        "calc/chi": (chi_disks(phi), 3),
        "calc/kappa0": (kappa_ce(T, d), 3),
    }


def step_table(lang):
    sizes = (0.5, 1.3, 1.7)
    steps = ((1.0, "1"), (1.99, "1.99"))
    head_T = {"en": "gas temperature", "ru": "температура газа"}[lang]
    head_S = {"en": "$S={}$, size", "ru": "$S={}$, размер"}[lang]
    lines = ["\\begin{tabular}{@{}l" + "c" * (len(sizes) * len(steps)) + "@{}}", "\\toprule"]
    top = [""]
    for _, label in steps:
        label = label.replace(".", "{,}") if lang == "ru" else label
        top.append(f"\\multicolumn{{{len(sizes)}}}{{c}}{{{head_S.format(label)}}}")
    lines.append(" & ".join(top) + " \\\\")
    sub = [head_T]
    for _ in steps:
        sub += [str(s).replace(".", ",") if lang == "ru" else str(s) for s in sizes]
    lines.append(" & ".join(sub) + " \\\\")
    lines.append("\\midrule")
    for T in (100, 500, 2000):
        row = [f"{T}\\,{'K' if lang == 'en' else 'К'}"]
        for factor, _ in steps:
            for s in sizes:
                row.append(fmt(step_ratio(T, factor * BASE_STEP, 2 * BASE_RADIUS * s), 2, lang))
        lines.append(" & ".join(row) + " \\\\")
    lines += ["\\bottomrule", "\\end{tabular}"]
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------- running the lab


def read_csv(path):
    with open(path, encoding="utf-8") as f:
        return [{k: (float(v) if _is_number(v) else v) for k, v in row.items()}
                for row in csv.DictReader(f)]


def _is_number(text):
    try:
        float(text)
        return True
    except (TypeError, ValueError):
        return False


def run_one(lab, name, args, scratch):
    folder = os.path.join(scratch, name)
    command = [lab] + args + ["--output", folder, "--quiet"]
    stamp = os.path.join(folder, "command.txt")
    made_by = None
    if os.path.exists(stamp):
        with open(stamp, encoding="utf-8") as f:
            made_by = f.read()
    if made_by != " ".join(args):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"{name}: {' '.join(command)} failed ({done.returncode}):\n"
                               f"{done.stderr}")
        with open(stamp, "w", encoding="utf-8") as f:
            f.write(" ".join(args))
    return {
        "summary": read_csv(os.path.join(folder, "summary.csv"))[0],
        "series": read_csv(os.path.join(folder, "timeseries.csv")),
        "profile": read_csv(os.path.join(folder, "profiles.csv")),
        "args": args,
    }


def option(args, name, default=None):
    return float(args[args.index(name) + 1]) if name in args else default


# ---------------------------------------------------------------- what the text quotes

SCREEN_FACTOR = 100.0  # the heat line shows 100 Q
WINDOW = 5.0           # Q is the heat of the last 5 time units


def gas_temperature(run):
    """Mean kinetic temperature of the whole gas over the measurement, with the standard error
    of 20 consecutive block means."""
    N = run["summary"]["particles"]
    values = [row["kinetic_energy"] / (N * KB) for row in run["series"]]
    return block_mean(values, 20)


def block_mean(values, blocks):
    size = len(values) // blocks
    means = [sum(values[k * size:(k + 1) * size]) / size for k in range(blocks)]
    mean = sum(means) / blocks
    var = sum((m - mean) ** 2 for m in means) / (blocks - 1)
    return mean, math.sqrt(var / blocks)


def screen_readings(run, window=WINDOW):
    """What the heat line would show at the end of each non-overlapping window (5 units on the
    screen): 100 times the meter's heat in that window. Returns their mean and standard
    deviation."""
    series = run["series"]
    readings, start = [], 0
    for i, row in enumerate(series):
        if row["time"] - series[start]["time"] >= window - 1e-9:
            readings.append(SCREEN_FACTOR * (row["cumulative_heat"] - series[start]["cumulative_heat"]))
            start = i
    mean = sum(readings) / len(readings)
    sd = math.sqrt(sum((r - mean) ** 2 for r in readings) / (len(readings) - 1))
    return mean, sd, len(readings)


def heat_trace(run, until=12.0):
    """What the heat line shows in the first `until` time units after a Reset of a steady gas:
    100 times the meter's heat of the last 5 time units (or less, before 5 have passed), with
    the steady level 100 * 5 * q_kin beside it. Rows of (t, shown, level)."""
    level = SCREEN_FACTOR * WINDOW * run["summary"]["flux"]
    series = [row for row in run["series"] if row["time"] <= until + 1e-9]
    times = [0.0] + [row["time"] for row in series]
    heat = [0.0] + [row["cumulative_heat"] for row in series]
    rows, back = [], 0
    for t, h in zip(times, heat):
        while times[back] < t - WINDOW - 1e-9:
            back += 1
        rows.append((t, SCREEN_FACTOR * (h - heat[back]), level))
    return rows


def halves(run):
    """Concentration ratio n_R/n_L and the ratio of the mean temperatures of the two halves."""
    profile = run["profile"]
    half = len(profile) // 2
    left, right = profile[:half], profile[half:]
    n_left = sum(b["density"] for b in left)
    n_right = sum(b["density"] for b in right)
    T_left = sum(b["density"] * b["temperature"] for b in left) / n_left
    T_right = sum(b["density"] * b["temperature"] for b in right) / n_right
    return n_right / n_left, T_left / T_right


def derive(results, runs):
    numbers = {}  # key -> (value, error or None, digits)

    def put(key, value, err=None, digits=3):
        numbers[key] = (value, err, digits)

    first = results[runs[0][0]]
    W = first["summary"]["box_width"]
    put("run/time", first["summary"]["time"], digits=3)
    put("run/warmup", first["summary"]["warmup"], digits=2)
    put("prof/bins", len(first["profile"]), digits=2)
    for key, (value, digits) in calc_numbers(W).items():
        put(key, value, digits=digits)

    for name in ("eqmax200", "eqmax500", "eqfix200", "eqfix500", "eqmax200x", "eqmax500x"):
        T, err = gas_temperature(results[name])
        put(f"{name}/Tgas", T, err)
        put(f"{name}/ratio", T / results[name]["summary"]["T_left"], digits=2)

    # Next to a fixed-speed wall the gas is warmer than in the bulk.
    s = results["eqfix500"]["summary"]
    put("eqfix500/Tlayer", 0.5 * (s["T_near_left"] + s["T_near_right"]), digits=3)
    put("eqfix500/Tbulk", s["T_middle"], s["T_middle_error"])

    for name in ("hcmax", "hcfix", "hcmaxx"):
        s = results[name]["summary"]
        put(f"{name}/Thot", s["T_near_left"], s["T_near_left_error"])
        put(f"{name}/Tmid", s["T_middle"], s["T_middle_error"])
        put(f"{name}/Tcold", s["T_near_right"], s["T_near_right_error"])
        put(f"{name}/flux", s["flux"], s["flux_error"])
        put(f"{name}/coll", s["collisional"], s["collisional_error"])
        put(f"{name}/hot", s["left_wall_rate"], s["left_wall_rate_error"])
        put(f"{name}/cold", s["right_wall_rate"], s["right_wall_rate_error"])
        put(f"{name}/drift", s["drift_rate"])
        put(f"{name}/numerical", s["numerical_rate"])
        put(f"{name}/kappaeff", s["kappa_eff"], s["kappa_eff_error"])
        put(f"{name}/kappace", s["kappa_chapman_enskog"])
        put(f"{name}/total", s["total_flux"], s["total_flux_error"])
        if name != "hcfix":
            put(f"{name}/kappabulk", s["kappa_bulk"], s["kappa_bulk_error"])
            put(f"{name}/kappaenskog", s["kappa_enskog"])
            put(f"{name}/bulkratio", s["kappa_bulk"] / s["kappa_enskog"],
                s["kappa_bulk_error"] / s["kappa_enskog"])
            put(f"{name}/effratio", s["kappa_eff"] / s["kappa_chapman_enskog"], digits=2)
            put(f"{name}/packing", s["packing"], digits=2)
        nratio, Tratio = halves(results[name])
        put(f"{name}/nratio", nratio, digits=3)
        put(f"{name}/Tratio", Tratio, digits=3)

    # Worksheet: what the heat line shows, and the scatter of one reading.
    # What the student sees is the program's default, the event-driven integrator.
    _, sd, _ = screen_readings(results["eqmax200x"])
    put("ws/eq/screen_err", sd, digits=2)
    # The scatter of the heat line at equal walls against the window's length, and what the
    # estimate for independent crossings would give for the 5-unit window.
    for window in (0.5, 5.0, 20.0):
        _, sd, _ = screen_readings(results["noise200"], window)
        put(f"noise/{window:g}", sd, digits=2)
    _, sd, _ = screen_readings(results["eqmax500x"])
    put("ws/eq500/screen_err", sd, digits=2)
    for N in (200, 500):
        T = 500.0
        rate = one_way_rate(N / W, T)
        put(f"noise/estimate{N}", SCREEN_FACTOR * KB * T * math.sqrt(7.5 * rate * 1.0 * WINDOW),
            digits=3)
    # Heat through the box as through a conductor of conductance G = kappa_eff * 1 / W at the
    # walls' 500 K: its heat in a window tau scatters by Var Q = 2 k_B T^2 G tau
    # (fluctuation-dissipation). kappa_eff at 500 K is kappa_0(500 K) times the ratio
    # kappa_eff / kappa_0 measured between 1400 K and 300 K.
    exact = results["hcmaxx"]["summary"]
    kappa500 = exact["kappa_eff"] / exact["kappa_chapman_enskog"] * kappa_ce(500.0, 2 * BASE_RADIUS * 1.3)
    put("noise/kappa500", kappa500, digits=3)
    for window in (0.5, 5.0, 20.0):
        fdt = SCREEN_FACTOR * math.sqrt(2 * KB * 500.0 ** 2 * kappa500 / W * window)
        put(f"noise/fdt{window:g}", fdt, digits=2)
    _, measured, _ = screen_readings(results["noise200"], WINDOW)
    crossings = SCREEN_FACTOR * KB * 500.0 * math.sqrt(7.5 * one_way_rate(200 / W, 500.0) * WINDOW)
    put("noise/ratio_crossings", measured / crossings, digits=2)
    mean, sd, _ = screen_readings(results["hcmaxx"])
    put("ws/hc/screen", mean, digits=3)
    put("ws/hc/screen_err", sd, digits=2)
    screen = lambda name: SCREEN_FACTOR * WINDOW * results[name]["summary"]["flux"]
    for T, name in ((800, "dT800"), (1400, "hcmaxx"), (2000, "dT2000")):
        put(f"ws/dT/{T}", screen(name), digits=3)
    base_drive = 800 ** 1.5 - 300 ** 1.5
    for T, name in ((1400, "hcmaxx"), (2000, "dT2000")):
        put(f"ws/dT/r{T}", (T ** 1.5 - 300 ** 1.5) / base_drive, digits=2)
        put(f"ws/dT/q{T}", screen(name) / screen("dT800"), digits=2)
    for N in (20, 100, 500):
        put(f"ws/N/{N}", screen(f"n{N}x"), digits=3)
    # Flux against the number of disks: proportional only while the disks fly freely.
    put("ws/N/q100over20", screen("n100x") / screen("n20x"), digits=2)
    put("ws/N/q500over100", screen("n500x") / screen("n100x"), digits=2)
    for size in ("0.5", "1.0", "1.7"):
        put(f"ws/size/{size}", screen(f"size{size}"), digits=3)
    for label, name in (("0.5", "speed0.5"), ("1", "hcmaxx"), ("1.9", "speed1.9"),
                        ("6", "speed6")):
        put(f"ws/speed/{label}", screen(name), digits=3)
    s = results["hcmaxx"]["summary"]
    put("ws/hits", math.sqrt(s["T_near_left"] / s["T_near_right"]), digits=2)

    put("ws/N/rise_pct", screen("n500x") / screen("hcmaxx") - 1, digits=2)
    # The heat line times the box's width: the same in the box of a 1024 x 640 screen.
    put("ws/W42", results["hcW42"]["summary"]["box_width"], digits=2)
    put("ws/W42/shown", screen("hcW42"), digits=3)
    put("ws/W42/qW", screen("hcW42") * results["hcW42"]["summary"]["box_width"], digits=3)
    put("ws/W/qW", screen("hcmaxx") * W, digits=3)
    put("ws/W42/qW_pct", screen("hcW42") * results["hcW42"]["summary"]["box_width"]
        / (screen("hcmaxx") * W) - 1, digits=2)

    # Collisional share by particle count, with both integrators and by Enskog's theory, and the
    # temperature jumps at the walls.
    table = []
    for N, name in ((20, "n20"), (50, "n50"), (100, "n100"), (200, "hcmax"), (500, "n500")):
        s = results[name]["summary"]
        exact = results["hcmaxx" if N == 200 else f"n{N}x"]["summary"]
        share = s["collisional"] / s["total_flux"]
        exact_share = exact["collisional"] / exact["total_flux"]
        enskog = enskog_collisional_share(exact["packing"])
        lam = 1 / (2 * math.sqrt(2) * (N / W) * 2 * BASE_RADIUS * s["size_scale"])
        table.append({"N": N, "Kn": lam / W, "fixed": s, "exact": exact, "share": share,
                      "exact_share": exact_share, "enskog": enskog})
        put(f"n{N}/collshare", share, digits=2)
        put(f"n{N}x/collshare", exact_share, digits=2)
        put(f"n{N}/enskogshare", enskog, digits=2)
        if N in (200, 500):
            kappa_ratio = exact["kappa_enskog"] / exact["kappa_chapman_enskog"]
            put(f"enskog/gain{N}_pct", kappa_ratio - 1, digits=2)
            put(f"enskog/phi{N}", exact["packing"], digits=2)
    return numbers, table


def step_runs():
    """The runs of the table of kappa against the step: (scale, fixed-step run, exact run)."""
    return (("0.25", "step0.25", "step0.25x"), ("1", "hcmax", "hcmaxx"), ("2", "step2", "step2x"))


def write_outputs(results, runs, numbers, table):
    head = header(runs)
    for lang in ("en", "ru"):
        lines = [head]
        for key in sorted(numbers):
            value, err, digits = numbers[key]
            if key.endswith(("share", "_pct")):
                lines.append(f"\\KvSet{{{key}}}{{{percent(value, lang)}}}")
                continue
            if err is not None:
                v, e = fmt_err(value, err, lang)
                lines.append(f"\\KvSet{{{key}}}{{{v}}}")
                if e is not None:
                    lines.append(f"\\KvSet{{{key}_err}}{{{e}}}")
                continue
            if key.startswith(("run/", "prof/")) or float(value).is_integer() and abs(value) < 1e5:
                lines.append(f"\\KvSet{{{key}}}{{{value:.0f}}}")
            else:
                lines.append(f"\\KvSet{{{key}}}{{{fmt(value, digits, lang)}}}")
        write(os.path.join(OUT, f"numbers_{lang}.tex"), "\n".join(lines) + "\n")
        write(os.path.join(OUT, f"table_particles_{lang}.tex"), head + particles_table(table, lang))
        write(os.path.join(OUT, f"table_jumps_{lang}.tex"), head + jumps_table(table, lang))
        write(os.path.join(OUT, f"table_kappa_{lang}.tex"), head + kappa_table(results, lang))
        write(os.path.join(OUT, f"table_step_{lang}.tex"), head + step_table(lang))
        write(os.path.join(OUT, f"table_key_{lang}.tex"), head + key_table(results, lang))
        write(os.path.join(OUT, f"provenance_{lang}.tex"), head + provenance(runs, lang))
    for which, name in (("hot", "hcmaxx"), ("eq", "eqmax200x")):
        rows = ["t shown level"] + [f"{t:.2f} {q:.4f} {level:.4f}"
                                    for t, q, level in heat_trace(results[name])]
        write(os.path.join(OUT, f"trace_{which}.dat"),
              head.replace("% ", "# ") + "\n".join(rows) + "\n")
    for model, name in (("max", "hcmaxx"), ("fix", "hcfix")):
        W = results[name]["summary"]["box_width"]
        rows = ["x T err"] + [f"{b['x'] / W:.4f} {b['temperature']:.2f} {b['temperature_error']:.2f}"
                              for b in results[name]["profile"]]
        write(os.path.join(OUT, f"profile_{model}.dat"),
              head.replace("% ", "# ") + "\n".join(rows) + "\n")


# The boxes of the demo on common screens (the gas area's width over its height).
SCREEN_WIDTHS = (("1024\\times640", 4.2), ("1366\\times768", 3.6), ("1920\\times1080", 3.5))


def key_table(results, lang):
    """The answer key: for each task's setting the heat line times the box's width, measured
    (event-driven, the program's default), and what that gives on the common screens."""
    rows = {
        "en": [("$T_L=800$\\,K", "dT800"), ("$T_L=1400$\\,K", "hcmaxx"),
               ("$T_L=2000$\\,K", "dT2000"), ("$N=20$", "n20x"), ("$N=100$", "n100x"),
               ("$N=500$", "n500x"), ("size 0.5", "size0.5"), ("size 1.7", "size1.7")],
        "ru": [("$T_L=800$\\,К", "dT800"), ("$T_L=1400$\\,К", "hcmaxx"),
               ("$T_L=2000$\\,К", "dT2000"), ("$N=20$", "n20x"), ("$N=100$", "n100x"),
               ("$N=500$", "n500x"), ("размер 0,5", "size0.5"), ("размер 1,7", "size1.7")],
    }[lang]
    head = {"en": ["setting", "reading${}\\times W$"], "ru": ["опыт", "отсчёт${}\\times W$"]}[lang]
    lines = ["\\begin{tabular}{@{}lr" + "r" * len(SCREEN_WIDTHS) + "@{}}", "\\toprule",
             " & ".join(head + [f"${size}$" for size, _ in SCREEN_WIDTHS]) + " \\\\",
             " & & " + " & ".join(f"$W={fmt(w, 2, lang)}$" for _, w in SCREEN_WIDTHS) + " \\\\",
             "\\midrule"]
    for label, name in rows:
        s = results[name]["summary"]
        qW = SCREEN_FACTOR * WINDOW * s["flux"] * s["box_width"]
        cells = [label, fmt(qW, 3, lang)] + [fmt(qW / w, 2, lang) for _, w in SCREEN_WIDTHS]
        lines.append(" & ".join(cells) + " \\\\")
    lines += ["\\bottomrule", "\\end{tabular}"]
    return "\n".join(lines) + "\n"


def particles_table(table, lang):
    heads = {
        "en": ["$N$", "$\\mathrm{Kn}$", "exact", "fixed-step", "Enskog"],
        "ru": ["$N$", "$\\mathrm{Kn}$", "точно", "шаг", "Энског"],
    }[lang]
    share = {"en": "share of $q_{\\mathrm{coll}}$", "ru": "доля $q_{\\mathrm{coll}}$"}[lang]
    lines = ["\\begin{tabular}{@{}rrrrr@{}}", "\\toprule",
             f" & & \\multicolumn{{3}}{{c}}{{{share}}} \\\\",
             "\\cmidrule(l){3-5}", " & ".join(heads) + " \\\\", "\\midrule"]
    for row in table:
        lines.append(f"{row['N']} & {fmt(row['Kn'], 2, lang)} & {percent(row['exact_share'], lang)} & "
                     f"{percent(row['share'], lang)} & {percent(row['enskog'], lang)} \\\\")
    lines += ["\\bottomrule", "\\end{tabular}"]
    return "\n".join(lines) + "\n"


def jumps_table(table, lang):
    """The temperature jumps at the two Maxwell walls against the number of disks (1400 K and
    300 K, exact integrator): wall temperature minus the gas in the strip next to the wall."""
    heads = {"en": ["$N$", "$\\mathrm{Kn}$", "hot wall", "cold wall"],
             "ru": ["$N$", "$\\mathrm{Kn}$", "горячая стенка", "холодная стенка"]}[lang]
    kelvin = {"en": "K", "ru": "К"}[lang]
    lines = ["\\begin{tabular}{@{}rrrr@{}}", "\\toprule", " & ".join(heads) + " \\\\",
             "\\midrule"]
    for row in table:
        s = row["exact"]
        hot = s["T_left"] - s["T_near_left"]
        cold = s["T_near_right"] - s["T_right"]
        lines.append(f"{row['N']} & {fmt(row['Kn'], 2, lang)} & {hot:.0f}\\,{kelvin} & "
                     f"{cold:.0f}\\,{kelvin} \\\\")
    lines += ["\\bottomrule", "\\end{tabular}"]
    return "\n".join(lines) + "\n"


def kappa_table(results, lang):
    """kappa_bulk / kappa_Enskog against the step, for both integrators."""
    heads = {"en": ["step", "fixed-step", "exact (event-driven)"],
             "ru": ["шаг", "с фикс. шагом", "точный (по событиям)"]}[lang]
    lines = ["\\begin{tabular}{@{}lcc@{}}", "\\toprule", " & ".join(heads) + " \\\\",
             "\\midrule"]
    for scale, fixed, exact in step_runs():
        step = results[fixed]["summary"]["time_step"]
        cells = []
        for name in (fixed, exact):
            s = results[name]["summary"]
            v, e = fmt_err(s["kappa_bulk"] / s["kappa_enskog"], s["kappa_bulk_error"] / s["kappa_enskog"], lang)
            cells.append(f"{v}${{}}\\pm{{}}${e}")
        comma = (lambda text: text.replace(".", "{,}")) if lang == "ru" else (lambda text: text)
        label = f"{comma(f'{step:g}')} ($\\times{comma(scale)}$)"
        lines.append(f"{label} & {cells[0]} & {cells[1]} \\\\")
    lines += ["\\bottomrule", "\\end{tabular}"]
    return "\n".join(lines) + "\n"


def provenance(runs, lang):
    intro = {"en": "The experiments, each run by \\texttt{kelvarium-lab} with its own seed:",
             "ru": "Опыты, каждый из которых запущен программой \\texttt{kelvarium-lab} со "
                   "своим начальным значением генератора случайных чисел:"}[lang]
    # Each run's name in a column of its own, so that a command that wraps goes on under its
    # own beginning.
    width = max(len(name) for name, _ in runs) * 0.55 + 0.6
    # Without character protrusion: a wrapped line that begins with "--" stays in its column.
    lines = [intro, "{\\scriptsize\\raggedright\\microtypesetup{protrusion=false}\\begin{itemize}"
             f"[leftmargin={width:.2f}em,labelwidth={width - 0.6:.2f}em,labelsep=0.6em,"
             "align=left,itemsep=0pt]"]
    for name, args in runs:
        text = " ".join(args).replace("_", "\\_")
        lines.append(f"\\item[\\texttt{{{name}}}] \\texttt{{{text}}}")
    lines.append("\\end{itemize}}")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------- writing


def header(runs):
    lines = ["% Written by tools/theory_data.py (make theory-data); do not edit."]
    lines += ["% command: " + command_line(args) for _, args in runs]
    return "\n".join(lines) + "\n"


def write(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lab", default=os.environ.get(
        "KELVARIUM_LAB", os.path.join(ROOT, "build", "kelvarium-lab")))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--keep", help="folder for the runs' outputs, reused when unchanged")
    options = parser.parse_args()
    if not os.access(options.lab, os.X_OK):
        sys.exit(f"theory_data: {options.lab} not found; build it first (make build)")
    runs = read_list()
    with tempfile.TemporaryDirectory() as temporary:
        scratch = options.keep or temporary
        os.makedirs(scratch, exist_ok=True)
        with ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
            futures = {name: pool.submit(run_one, options.lab, name, args, scratch)
                       for name, args in runs}
            try:
                results = {name: f.result() for name, f in futures.items()}
            except RuntimeError as error:
                sys.exit(f"theory_data: {error}")
    numbers, table = derive(results, runs)
    os.makedirs(OUT, exist_ok=True)
    write_outputs(results, runs, numbers, table)
    print(f"theory_data: {len(runs)} experiments; wrote {os.path.relpath(OUT, ROOT)}")


if __name__ == "__main__":
    main()
