#!/usr/bin/env python3
"""Draws the floors of the source tree and the include arrows between them.

Reads every #include "folder/..." line under src/, counts the lines per pair
of folders and writes docs/architecture.svg: one box per folder, placed on
its floor, and one arrow per pair, from the folder that includes to the one
it includes (its tooltip gives the number of include lines).  An arrow that runs
up the floors (or sideways between folders that must not know each other) is
drawn red; the picture is meant to have none.

Only the standard library is used and nothing depends on the order in which
the file system lists files, so the same tree always gives the same bytes.

Usage, from the repository root:
    python3 tools/draw_floors.py            writes docs/architecture.svg
    python3 tools/draw_floors.py --check    exits 1 when the file differs from
                                            what the tree gives, or when an
                                            arrow runs the wrong way
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "src")
PICTURE = os.path.join(ROOT, "docs", "architecture.svg")

# Bottom to top. Folders on one floor stand side by side and must not
# include each other.
FLOORS = [
    ["platform"],
    ["shell"],
    ["simulation", "ui"],
    ["view", "lab"],
    ["screens"],
    ["app"],
    ["main.cpp"],
]
WHAT = {
    "platform": "Cairo, SDL, MuPDF, fonts, JSON, files",
    "shell": "paths, configuration, language, tours, frame clock",
    "simulation": "the hard-disk gas",
    "ui": "screen base, button, slider, tour guide",
    "view": "Demo: the gas on screen, flux graph",
    "lab": "kelvarium-lab, the experiments tool",
    "screens": "menu, demo, theory, tutorial, authors",
    "app": "App: window, screens, frame loop",
    "main.cpp": "the entry point",
}
# The one arrow that may run up a floor: the screens hold the application
# object to switch between one another.
ALLOWED_UP = {("screens", "app")}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def floor_of(folder):
    for level, folders in enumerate(FLOORS):
        if folder in folders:
            return level
    raise SystemExit("draw_floors.py: the folder src/%s has no floor; add it to FLOORS" % folder)


def folder_of(path):
    relative = os.path.relpath(path, SOURCE)
    parts = relative.split(os.sep)
    return parts[0] if len(parts) > 1 else parts[0]


def include_counts():
    counts = {}
    files = {}
    for directory, subdirectories, names in os.walk(SOURCE):
        subdirectories.sort()
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            source = folder_of(path)
            files[source] = files.get(source, 0) + 1
            with open(path, encoding="utf-8") as text:
                for line in text:
                    match = INCLUDE.match(line)
                    if not match or match.group(1) == source:
                        continue
                    key = (source, match.group(1))
                    counts[key] = counts.get(key, 0) + 1
    return counts, files


def wrong_way(source, target):
    if (source, target) in ALLOWED_UP:
        return False
    return floor_of(source) <= floor_of(target)


BOX_W, BOX_H = 250, 58
GAP_X, GAP_Y = 80, 62
MARGIN = 30


def positions():
    width = max(len(f) for f in FLOORS) * (BOX_W + GAP_X) - GAP_X + 2 * MARGIN
    places = {}
    top = len(FLOORS) - 1
    for level, folders in enumerate(FLOORS):
        row_width = len(folders) * (BOX_W + GAP_X) - GAP_X
        x = (width - row_width) // 2
        y = MARGIN + (top - level) * (BOX_H + GAP_Y)
        for folder in folders:
            places[folder] = (x, y)
            x += BOX_W + GAP_X
    height = 2 * MARGIN + len(FLOORS) * (BOX_H + GAP_Y) - GAP_Y
    return places, width, height


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def draw(counts, files):
    places, width, height = positions()
    out = []
    out.append('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
               'viewBox="0 0 %d %d" font-family="sans-serif">' % (width, height, width, height))
    out.append('<!-- Drawn by tools/draw_floors.py from the #include lines of src/; '
               'do not edit by hand. -->')
    out.append('<defs><marker id="head" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="7" '
               'markerHeight="7" orient="auto"><path d="M0,0 L10,5 L0,10 z" fill="#55607a"/>'
               '</marker><marker id="bad" viewBox="0 0 10 10" refX="10" refY="5" '
               'markerWidth="7" markerHeight="7" orient="auto"><path d="M0,0 L10,5 L0,10 z" '
               'fill="#d0312d"/></marker></defs>')
    out.append('<rect width="100%" height="100%" fill="#f7f8fc"/>')
    # Arrows first, so that boxes cover their ends.
    pairs = sorted(counts)
    for source, target in pairs:
        if source not in places or target not in places:
            continue
        sx, sy = places[source]
        tx, ty = places[target]
        # Spread the arrows leaving and reaching one box along its edge.
        outgoing = [t for s, t in pairs if s == source]
        incoming = [s for s, t in pairs if t == target]
        start_x = sx + BOX_W * (outgoing.index(target) + 1) // (len(outgoing) + 1)
        end_x = tx + BOX_W * (incoming.index(source) + 1) // (len(incoming) + 1)
        if floor_of(source) > floor_of(target):
            start_y, end_y = sy + BOX_H, ty
        elif floor_of(source) < floor_of(target):
            start_y, end_y = sy, ty + BOX_H
        else:
            start_y = end_y = sy + BOX_H // 2
            start_x = sx + (BOX_W if tx > sx else 0)
            end_x = tx + (0 if tx > sx else BOX_W)
        bad = wrong_way(source, target)
        colour = "#d0312d" if bad else "#55607a"
        # Leaves and arrives vertically; a line that skips a floor passes behind its boxes.
        bend = (end_y - start_y) // 2
        lines = counts[(source, target)]
        out.append('<path d="M%d,%d C%d,%d %d,%d %d,%d" fill="none" stroke="%s" '
                   'stroke-opacity="0.75" stroke-width="1.6" marker-end="url(#%s)">'
                   '<title>%s includes %s: %d line%s</title></path>'
                   % (start_x, start_y, start_x, start_y + bend, end_x, end_y - bend, end_x,
                      end_y, colour, "bad" if bad else "head", source, target, lines,
                      "" if lines == 1 else "s"))
    for folder in sorted(places):
        x, y = places[folder]
        title = folder if folder.endswith(".cpp") else "src/%s/" % folder
        count = files.get(folder, 0)
        out.append('<rect x="%d" y="%d" width="%d" height="%d" rx="10" fill="#ffffff" '
                   'stroke="#4d6bfe" stroke-width="1.5"/>' % (x, y, BOX_W, BOX_H))
        out.append('<text x="%d" y="%d" font-size="15" font-weight="bold" fill="#1c2340" '
                   'text-anchor="middle">%s</text>' % (x + BOX_W // 2, y + 23, escape(title)))
        detail = "%s (%d file%s)" % (WHAT.get(folder, ""), count, "" if count == 1 else "s")
        out.append('<text x="%d" y="%d" font-size="11" fill="#55607a" text-anchor="middle">'
                   '%s</text>' % (x + BOX_W // 2, y + 43, escape(detail)))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main(arguments):
    counts, files = include_counts()
    for folder in files:
        floor_of(folder)
    picture = draw(counts, files)
    wrong = ["src/%s includes src/%s (%d lines)" % (s, t, n)
             for (s, t), n in sorted(counts.items()) if wrong_way(s, t)]
    if arguments[1:] == ["--check"]:
        problems = ["  " + line for line in wrong]
        try:
            with open(PICTURE, encoding="utf-8") as current:
                stale = current.read() != picture
        except FileNotFoundError:
            stale = True
        if stale:
            problems.append("  docs/architecture.svg is not what the tree gives: "
                            "run python3 tools/draw_floors.py")
        if problems:
            print("The floors of src/ are not as drawn:\n" + "\n".join(problems), file=sys.stderr)
            return 1
        return 0
    if arguments[1:]:
        print(__doc__, file=sys.stderr)
        return 2
    with open(PICTURE, "w", encoding="utf-8") as out:
        out.write(picture)
    for line in wrong:
        print("wrong way: " + line, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
