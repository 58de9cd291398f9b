#!/usr/bin/env python3
"""Draws the program's icon for the desktop menu.

The icon is the hexagonal badge of the faculty logo (see make_images.py): a
cold-to-hot wash from left to right like the two thermal walls, white
molecules with short motion trails, and, in place of the badge's letter, the
dashed midplane that the heat is measured across.  Letters and the fine frame
of the logo would not survive 48 pixels, so the icon is drawn bolder.

One drawing, two outputs through Cairo: a scalable SVG and PNGs at the sizes
desktops ask for.  Writes, under packaging/icons:
  kelvarium.svg
  kelvarium-48.png, kelvarium-128.png, kelvarium-256.png

Usage, from the repository root:
    python3 tools/make_icons.py
"""

import math
import os
import sys

try:
    import cairo
except ImportError:
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != os.path.realpath(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    sys.exit("make_icons.py needs pycairo: apt-get install python3-cairo")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "packaging", "icons")
PNG_SIZES = (48, 128, 256)
SVG_SIZE = 256

# The logo's colours (make_images.py: draw_ferun_logo).
COLD = (52, 112, 240)
HOT = (232, 70, 58)

# Geometry in units of the icon's side.  The badge's hexagon stands on a
# vertex and is just inside the square, so the icon fills its cell.
CENTRE = (0.5, 0.5)
HEX_R = 0.485
CORNER = 0.075
# The logo's molecules relative to its hexagon, rescaled to this one: offset
# from the centre, radius, direction of travel (None: no trail).  The two
# molecules that sit over the middle of the logo are moved off the midplane.
LOGO_HEX_R = 0.345
MOLECULES = [
    (-0.150, -0.120, 0.034, (-1.0, 0.35)),
    (0.155, -0.150, 0.028, (1.0, 0.6)),
    (-0.175, 0.105, 0.026, None),
    (0.190, 0.085, 0.032, (0.9, -0.4)),
    (-0.080, -0.205, 0.022, None),
    (0.085, 0.190, 0.024, (-0.6, 0.8)),
]


def rgb(c, alpha=1.0):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, alpha)


def hexagon_points(r):
    cx, cy = CENTRE
    return [(cx + r * math.cos(math.radians(60 * k + 30)), cy + r * math.sin(math.radians(60 * k + 30)))
            for k in range(6)]


def rounded_polygon(ctx, pts, corner):
    """Closed path through pts with each corner replaced by a curve that
    starts and ends corner away from the vertex along its two edges."""
    n = len(pts)

    def towards(a, b, d):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        return (a[0] + (b[0] - a[0]) * d / length, a[1] + (b[1] - a[1]) * d / length)

    for k in range(n):
        prev_pt, vertex, next_pt = pts[k - 1], pts[k], pts[(k + 1) % n]
        start = towards(vertex, prev_pt, corner)
        end = towards(vertex, next_pt, corner)
        if k == 0:
            ctx.move_to(*start)
        else:
            ctx.line_to(*start)
        # Control points two thirds of the way to the vertex: the cubic that
        # matches a quadratic through it, close to a circular arc.
        c1 = (start[0] + (vertex[0] - start[0]) * 2 / 3, start[1] + (vertex[1] - start[1]) * 2 / 3)
        c2 = (end[0] + (vertex[0] - end[0]) * 2 / 3, end[1] + (vertex[1] - end[1]) * 2 / 3)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], end[0], end[1])
    ctx.close_path()


def draw_icon(ctx):
    """Draws the icon into the unit square of ctx."""
    cx, cy = CENTRE
    half_width = HEX_R * math.cos(math.radians(30))

    rounded_polygon(ctx, hexagon_points(HEX_R), CORNER)
    wash = cairo.LinearGradient(cx - half_width, 0, cx + half_width, 0)
    wash.add_color_stop_rgba(0.12, *rgb(COLD))
    wash.add_color_stop_rgba(0.88, *rgb(HOT))
    ctx.set_source(wash)
    ctx.fill_preserve()
    # Darker towards the bottom for depth, as on the logo.
    depth = cairo.LinearGradient(0, cy - HEX_R, 0, cy + HEX_R)
    depth.add_color_stop_rgba(0.0, 0, 0, 0, 0.0)
    depth.add_color_stop_rgba(1.0, 0, 0, 0, 0.22)
    ctx.set_source(depth)
    ctx.fill()

    # Inner frame.
    rounded_polygon(ctx, hexagon_points(HEX_R * 0.86), CORNER * 0.7)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.set_line_width(0.016)
    ctx.stroke()

    # The midplane, dashed like the program's midplane wall.
    ctx.set_source_rgba(1, 1, 1, 0.80)
    ctx.set_line_width(0.030)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_dash([0.055, 0.060], 0.0)
    ctx.move_to(cx, cy - HEX_R * 0.66)
    ctx.line_to(cx, cy + HEX_R * 0.66)
    ctx.stroke()
    ctx.set_dash([], 0.0)

    scale = HEX_R / LOGO_HEX_R
    for dx, dy, r, trail in MOLECULES:
        px, py, rr = cx + dx * scale, cy + dy * scale, r * scale * 1.15
        if trail is not None:
            tx, ty = trail
            n = math.hypot(tx, ty)
            tx, ty = tx / n, ty / n
            for j in range(1, 4):
                off = rr * 1.15 * j
                ctx.arc(px - tx * off, py - ty * off, rr * (1.0 - 0.22 * j), 0, 2 * math.pi)
                ctx.set_source_rgba(1, 1, 1, 0.45 - 0.12 * j)
                ctx.fill()
        ctx.arc(px, py, rr, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()


def write_svg(path):
    surface = cairo.SVGSurface(path, SVG_SIZE, SVG_SIZE)
    # Pixel units keep the picture the same size in every viewer.
    if hasattr(surface, "set_document_unit"):
        surface.set_document_unit(cairo.SVGUnit.PX)
    ctx = cairo.Context(surface)
    ctx.scale(SVG_SIZE, SVG_SIZE)
    draw_icon(ctx)
    surface.finish()


def write_png(path, size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(surface)
    ctx.scale(size, size)
    draw_icon(ctx)
    surface.write_to_png(path)


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    write_svg(os.path.join(OUT_DIR, "kelvarium.svg"))
    for size in PNG_SIZES:
        write_png(os.path.join(OUT_DIR, "kelvarium-%d.png" % size), size)


if __name__ == "__main__":
    main()
