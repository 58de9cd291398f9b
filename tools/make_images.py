#!/usr/bin/env python3
"""Draws the pictures shown on the menu and authors screens.

Writes, under resources/_internal/images:
  vorn_logo.jpg      the university's seal (menu header, authors header)
  ferun_logo.jpg     the faculty's badge (menu header)
  Maro_Brellin.jpg   author portrait illustration
  Ilva_Sorvena.png   author portrait illustration

Everything is drawn with Pillow from simple shapes, at a few times the final
size and then scaled down, so edges come out smooth.  Nothing is random: the
same Pillow version always writes the same bytes.

Usage, from the repository root:
    python3 tools/make_images.py
"""

import math
import os
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont
except ImportError:
    # The distribution's interpreter carries python3-pil; another python3 may
    # come first on PATH (a version manager, a virtual environment).
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != os.path.realpath(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    sys.exit("make_images.py needs Pillow: apt-get install python3-pil")

try:
    LANCZOS = Image.Resampling.LANCZOS
    BICUBIC = Image.Resampling.BICUBIC
except AttributeError:  # Pillow before 9.1
    LANCZOS = Image.LANCZOS
    BICUBIC = Image.BICUBIC

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "resources", "_internal", "images")

# Drawing happens at SS times the output size.
SS = 4

LOGO_SIZE = 512
# The authors screen stretches a photo to a square tile, so the portraits are
# square as well: a taller picture would come out squashed.
PORTRAIT_SIZE = (500, 500)

FONT_DIRS = ("/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype")
FONT_BOLD = "DejaVuSans-Bold.ttf"
FONT_CONDENSED_BOLD = "DejaVuSansCondensed-Bold.ttf"

# Program accent blue and its darker relatives.
ACCENT = (72, 104, 255)
NAVY = (22, 32, 86)
NAVY_LIGHT = (44, 66, 170)
WHITE = (255, 255, 255)


# --------------------------------------------------------------------------
# Small drawing helpers


def font(name, size):
    for folder in FONT_DIRS:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    sys.exit("font %s not found under %s" % (name, ", ".join(FONT_DIRS)))


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def new_mask(size):
    return Image.new("L", size, 0)


def ellipse_mask(size, box):
    m = new_mask(size)
    ImageDraw.Draw(m).ellipse(box, fill=255)
    return m


def polygon_mask(size, points):
    m = new_mask(size)
    ImageDraw.Draw(m).polygon(points, fill=255)
    return m


def rounded_mask(size, box, radius):
    m = new_mask(size)
    ImageDraw.Draw(m).rounded_rectangle(box, radius=radius, fill=255)
    return m


def scaled_mask(mask, factor):
    """Mask with every value multiplied by factor (0..1)."""
    return mask.point(lambda v: int(round(v * factor)))


def intersect(a, b):
    return ImageChops.multiply(a, b)


def subtract(a, b):
    return ImageChops.subtract(a, b)


def union(a, b):
    return ImageChops.lighter(a, b)


def linear_gradient(size, c1, c2, angle=0.0, t0=0.0, t1=1.0):
    """RGB image running from c1 to c2.  angle 0 runs top to bottom,
    90 runs left to right.  t0..t1 squeeze the ramp into part of the span."""
    w, h = size
    diag = int(math.ceil(math.hypot(w, h))) + 2
    ramp = Image.linear_gradient("L").resize((diag, diag), BICUBIC)
    if t0 != 0.0 or t1 != 1.0:
        ramp = ramp.point(lambda v: max(0, min(255, int(round((v / 255.0 - t0) / (t1 - t0) * 255)))))
    ramp = ramp.rotate(angle, resample=BICUBIC)
    left = (diag - w) // 2
    top = (diag - h) // 2
    ramp = ramp.crop((left, top, left + w, top + h))
    return Image.composite(Image.new("RGB", size, c2), Image.new("RGB", size, c1), ramp)


def radial_gradient(size, c_in, c_out, centre, radius, squash=1.0):
    """RGB image with c_in at centre fading to c_out at radius (and beyond).
    squash < 1 flattens the rings vertically."""
    w, h = size
    cx, cy = centre
    rx = int(round(radius))
    ry = max(1, int(round(radius * squash)))
    ramp = Image.radial_gradient("L").resize((2 * rx, 2 * ry), BICUBIC)
    # radial_gradient reaches 255 at distance 128 on a 256 tile; anything
    # outside the pasted area is the outer colour.
    field = Image.new("L", size, 255)
    field.paste(ramp, (int(round(cx - rx)), int(round(cy - ry))))
    return Image.composite(Image.new("RGB", size, c_out), Image.new("RGB", size, c_in), field)


def paint(canvas, mask, fill, opacity=1.0):
    """Lay fill (a colour or an image of the canvas's size) through mask."""
    if opacity < 1.0:
        mask = scaled_mask(mask, opacity)
    if isinstance(fill, tuple):
        fill = Image.new("RGB", canvas.size, fill)
    canvas.paste(fill, (0, 0), mask)


def rounded(mask, radius):
    """Round off the corners of a hard-edged shape by about radius."""
    m = soft(mask, radius * 0.55).point(lambda v: 255 if v > 150 else 0)
    return soft(m, SS * 0.6)


def soft(mask, radius):
    return mask.filter(ImageFilter.GaussianBlur(radius))


def shifted(mask, dx, dy):
    out = new_mask(mask.size)
    out.paste(mask, (int(round(dx)), int(round(dy))))
    return out


def stroke_mask(size, draw_fn):
    m = new_mask(size)
    draw_fn(ImageDraw.Draw(m))
    return m


def finish(canvas, size):
    return canvas.resize(size, LANCZOS)


def text_mask(size, text, fnt, centre):
    m = new_mask(size)
    d = ImageDraw.Draw(m)
    d.text(centre, text, font=fnt, fill=255, anchor="mm")
    return m


def spaced_text_mask(size, text, fnt, centre, tracking):
    """Single line centred on centre with extra space between letters."""
    m = new_mask(size)
    d = ImageDraw.Draw(m)
    widths = [fnt.getlength(ch) for ch in text]
    total = sum(widths) + tracking * (len(text) - 1)
    x = centre[0] - total / 2.0
    for ch, cw in zip(text, widths):
        d.text((x, centre[1]), ch, font=fnt, fill=255, anchor="lm")
        x += cw + tracking
    return m


def arc_text_mask(size, text, fnt, centre, radius, mid_angle, outward=True, tracking=0.0):
    """Letters set along a circle.  mid_angle is where the middle of the text
    sits, in degrees clockwise from the top.  outward=True reads clockwise with
    the letters' tops away from the centre (top of a seal); False reads
    anticlockwise with the tops towards the centre (bottom of a seal)."""
    m = new_mask(size)
    cx, cy = centre
    widths = [fnt.getlength(ch) for ch in text]
    total = sum(widths) + tracking * (len(text) - 1)
    span = math.degrees(total / radius)
    direction = 1.0 if outward else -1.0
    pos = -span / 2.0
    ascent, descent = fnt.getmetrics()
    tile = int((ascent + descent) * 2.2)
    for ch, cw in zip(text, widths):
        step = math.degrees(cw / radius)
        ang = mid_angle + direction * (pos + step / 2.0)
        pos += step + math.degrees(tracking / radius)
        if ch == " ":
            continue
        glyph = new_mask((tile, tile))
        ImageDraw.Draw(glyph).text((tile / 2.0, tile / 2.0), ch, font=fnt, fill=255, anchor="mm")
        rotation = -ang if outward else 180.0 - ang
        glyph = glyph.rotate(rotation, resample=BICUBIC)
        rad = math.radians(ang)
        gx = cx + radius * math.sin(rad)
        gy = cy - radius * math.cos(rad)
        m.paste(glyph, (int(round(gx - tile / 2.0)), int(round(gy - tile / 2.0))), glyph)
    return m


def flame_points(cx, base_y, width, height, lean=0.0, curl=0.0, steps=240):
    """Outline of a teardrop flame: round at the bottom, pointed at the top.
    lean tilts the tip sideways (as a fraction of width); curl bends the
    upper part into an S."""
    pts = []
    for i in range(steps):
        t = 2.0 * math.pi * i / steps
        # y runs from -1 (tip) to 1 (bottom of the drop).
        y = -math.cos(t)
        x = math.sin(t) * (math.sin(t / 2.0) ** 1.6)
        # rise: 0 at the bottom, 1 at the tip.
        rise = (1.0 - y) / 2.0
        x += lean * rise ** 2.2 + curl * math.sin(rise * math.pi) * rise
        px = cx + x * width / 2.0
        py = base_y - rise * height
        pts.append((px, py))
    return pts


# --------------------------------------------------------------------------
# University seal


def draw_vorn_logo():
    S = LOGO_SIZE * SS
    size = (S, S)
    c = S / 2.0
    img = Image.new("RGB", size, WHITE)

    r_outer = S * 0.485
    r_band_in = S * 0.345
    r_inner = S * 0.325

    # Faint drop shadow so the seal sits on the page rather than on a hole.
    shadow = soft(ellipse_mask(size, (c - r_outer, c - r_outer + S * 0.008,
                                      c + r_outer, c + r_outer + S * 0.008)), S * 0.006)
    paint(img, shadow, (150, 160, 190), 0.35)

    # Outer band: deep navy, lighter towards the upper left.
    band = ellipse_mask(size, (c - r_outer, c - r_outer, c + r_outer, c + r_outer))
    paint(img, band, linear_gradient(size, NAVY_LIGHT, NAVY, angle=35))

    # Thin rims at both edges of the band.
    def rim(r, width, colour):
        m = stroke_mask(size, lambda d: d.ellipse((c - r, c - r, c + r, c + r),
                                                 outline=255, width=int(width)))
        paint(img, m, colour)

    gold = (236, 190, 96)
    rim(r_outer - S * 0.018, S * 0.006, gold)
    rim(r_band_in + S * 0.004, S * 0.006, gold)

    # Lettering in the band.
    band_mid = (r_outer - S * 0.018 + r_band_in) / 2.0
    letters = font(FONT_BOLD, int(S * 0.074))
    top_text = arc_text_mask(size, "VORN UNIVERSITY", letters, (c, c),
                             band_mid - S * 0.026, 0.0, outward=True, tracking=S * 0.010)
    paint(img, top_text, WHITE)
    small = font(FONT_BOLD, int(S * 0.056))
    bottom_text = arc_text_mask(size, "EST. 1921", small, (c, c),
                                band_mid + S * 0.020, 180.0, outward=False, tracking=S * 0.012)
    paint(img, bottom_text, (226, 232, 255))

    # Star-like diamonds between the two inscriptions.
    for ang in (-105.0, 105.0):
        rad = math.radians(ang)
        px = c + band_mid * math.sin(rad)
        py = c - band_mid * math.cos(rad)
        k = S * 0.020
        diamond = polygon_mask(size, [(px, py - k), (px + k * 0.75, py), (px, py + k), (px - k * 0.75, py)])
        paint(img, diamond, gold)

    # Inner disc: pale, warmer towards the bottom where the flame sits.
    inner = ellipse_mask(size, (c - r_inner, c - r_inner, c + r_inner, c + r_inner))
    paint(img, inner, radial_gradient(size, (255, 250, 240), (232, 238, 255),
                                      (c, c + r_inner * 0.35), r_inner * 1.25))
    rim(r_inner, S * 0.005, (196, 206, 236))

    # Heat rising: three concentric arcs fanning behind the flame.
    for i, frac in enumerate((0.86, 0.72, 0.58)):
        rr = r_inner * frac
        colour = mix((210, 220, 250), (255, 214, 170), i / 2.0)
        m = stroke_mask(size, lambda d, rr=rr: d.arc((c - rr, c - rr + r_inner * 0.18,
                                                      c + rr, c + rr + r_inner * 0.18),
                                                     start=205, end=335, fill=255, width=int(S * 0.010)))
        paint(img, m, colour)

    # Flame: three nested tongues from red to pale yellow.
    base = c + r_inner * 0.52
    layers = [
        (S * 0.215, S * 0.395, 0.10, 0.10, ((214, 44, 40), (250, 120, 40))),
        (S * 0.150, S * 0.290, -0.06, -0.10, ((246, 110, 36), (255, 186, 64))),
        (S * 0.085, S * 0.175, 0.05, 0.05, ((255, 196, 70), (255, 244, 190))),
    ]
    for w, h, lean, curl, (c_low, c_high) in layers:
        pts = flame_points(c, base, w, h, lean=lean, curl=curl)
        m = polygon_mask(size, pts)
        grad = linear_gradient(size, c_high, c_low, angle=0,
                               t0=(base - h) / S, t1=base / S)
        paint(img, m, grad)

    # A base bar the flame stands on, in the band colour.
    bar_w = S * 0.24
    bar_h = S * 0.030
    bar = rounded_mask(size, (c - bar_w / 2, base + S * 0.020, c + bar_w / 2, base + S * 0.020 + bar_h),
                       radius=bar_h / 2)
    paint(img, bar, NAVY)
    bar2_w = bar_w * 0.62
    bar2 = rounded_mask(size, (c - bar2_w / 2, base + S * 0.062, c + bar2_w / 2, base + S * 0.062 + bar_h * 0.8),
                        radius=bar_h * 0.4)
    paint(img, bar2, NAVY_LIGHT)

    return finish(img, (LOGO_SIZE, LOGO_SIZE))


# --------------------------------------------------------------------------
# Faculty badge


def draw_ferun_logo():
    S = LOGO_SIZE * SS
    size = (S, S)
    c = S / 2.0
    img = Image.new("RGB", size, WHITE)

    cold = (52, 112, 240)
    hot = (232, 70, 58)

    # A rounded hexagon with a cold-to-hot wash from left to right, like the
    # two thermal walls of the demonstration.
    hex_r = S * 0.345
    hex_cy = S * 0.405
    corner = S * 0.055
    pts = []
    for k in range(6):
        ang = math.radians(60 * k + 30)
        pts.append((c + hex_r * math.cos(ang), hex_cy + hex_r * math.sin(ang)))
    core = rounded(polygon_mask(size, pts), corner)

    shadow = soft(shifted(core, 0, S * 0.012), S * 0.012)
    paint(img, shadow, (120, 130, 170), 0.40)
    paint(img, core, linear_gradient(size, cold, hot, angle=90, t0=0.22, t1=0.78))

    # Darken towards the bottom for depth.
    depth = intersect(core, Image.linear_gradient("L").resize(size, BICUBIC).point(lambda v: int(v * 0.22)))
    paint(img, depth, (0, 0, 0))

    # Inner frame line.
    inner_pts = []
    ir = hex_r * 0.86
    for k in range(6):
        ang = math.radians(60 * k + 30)
        inner_pts.append((c + ir * math.cos(ang), hex_cy + ir * math.sin(ang)))
    frame = stroke_mask(size, lambda d: d.line(inner_pts + [inner_pts[0]], fill=255,
                                               width=int(S * 0.008), joint="curve"))
    paint(img, frame, WHITE, 0.55)

    # Molecules: white discs of various sizes, a few with short motion trails.
    discs = [
        (-0.150, -0.120, 0.034, (-1.0, 0.35)),
        (0.155, -0.150, 0.028, (1.0, 0.6)),
        (-0.175, 0.105, 0.026, None),
        (0.190, 0.085, 0.032, (0.9, -0.4)),
        (-0.035, -0.205, 0.022, None),
        (0.040, 0.190, 0.024, (-0.6, 0.8)),
    ]
    for dx, dy, r, trail in discs:
        px = c + dx * S
        py = hex_cy + dy * S
        rr = r * S
        if trail is not None:
            tx, ty = trail
            n = math.hypot(tx, ty)
            tx, ty = tx / n, ty / n
            for j in range(1, 4):
                off = rr * 1.15 * j
                tr = rr * (1.0 - 0.22 * j)
                m = ellipse_mask(size, (px - tx * off - tr, py - ty * off - tr,
                                        px - tx * off + tr, py - ty * off + tr))
                paint(img, m, WHITE, 0.45 - 0.12 * j)
        m = ellipse_mask(size, (px - rr, py - rr, px + rr, py + rr))
        paint(img, m, WHITE)

    # The letter F in the middle.
    letter = font(FONT_BOLD, int(S * 0.300))
    f_mask = text_mask(size, "F", letter, (c + S * 0.004, hex_cy + S * 0.006))
    paint(img, soft(shifted(f_mask, S * 0.004, S * 0.008), S * 0.008), (30, 20, 60), 0.35)
    paint(img, f_mask, WHITE)

    # Name under the badge.
    name_font = font(FONT_BOLD, int(S * 0.120))
    name = spaced_text_mask(size, "FERUN", name_font, (c, S * 0.845), tracking=S * 0.018)
    paint(img, name, NAVY)

    # Thin rule and a small caption.
    rule_w = S * 0.11
    for side in (-1, 1):
        x0 = c + side * S * 0.245
        m = rounded_mask(size, (min(x0, x0 + side * rule_w), S * 0.937,
                                max(x0, x0 + side * rule_w), S * 0.946), radius=S * 0.004)
        paint(img, m, mix(cold, hot, 0.5 + 0.5 * side))
    cap_font = font(FONT_CONDENSED_BOLD, int(S * 0.046))
    cap = spaced_text_mask(size, "FACULTY", cap_font, (c, S * 0.942), tracking=S * 0.012)
    paint(img, cap, (88, 98, 130))

    return finish(img, (LOGO_SIZE, LOGO_SIZE))


# --------------------------------------------------------------------------
# Portraits


MARO = {
    "bg_in": (236, 243, 255),
    "bg_out": (186, 204, 242),
    "halo": (250, 252, 255),
    "skin": (236, 196, 164),
    "skin_shade": (206, 158, 126),
    "hair": (62, 44, 36),
    "hair_light": (104, 76, 60),
    "hair_style": "short",
    "brows": (58, 40, 32),
    "eyes": (44, 36, 36),
    "lips": (176, 96, 88),
    "jacket": (48, 70, 142),
    "jacket_dark": (30, 44, 98),
    "shirt": (244, 247, 252),
    "shirt_shade": (206, 214, 232),
    "accent": ACCENT,
    "glasses": (40, 44, 58),
    "beard": True,
    "earrings": False,
}

ILVA = {
    "bg_in": (255, 244, 236),
    "bg_out": (238, 200, 190),
    "halo": (255, 250, 246),
    "skin": (198, 140, 104),
    "skin_shade": (166, 108, 78),
    "hair": (46, 30, 30),
    "hair_light": (110, 60, 48),
    "hair_style": "bob",
    "brows": (40, 26, 24),
    "eyes": (34, 24, 24),
    "lips": (150, 66, 70),
    "jacket": (26, 128, 122),
    "jacket_dark": (14, 86, 84),
    "shirt": (250, 246, 240),
    "shirt_shade": (220, 210, 200),
    "accent": (255, 196, 90),
    "glasses": None,
    "beard": False,
    "earrings": True,
}


def draw_portrait(p):
    W, H = PORTRAIT_SIZE[0] * SS, PORTRAIT_SIZE[1] * SS
    size = (W, H)
    u = W  # one unit = the picture's width

    def X(v):
        return v * u

    def Y(v):
        return v * u + (H - W) * 0.5  # keep the figure centred if not square

    def box(x0, y0, x1, y1):
        return (X(x0), Y(y0), X(x1), Y(y1))

    def below(y):
        """Mask of everything under the height y."""
        return rounded_mask(size, box(-1.0, y, 2.0, 3.0), radius=0)

    img = radial_gradient(size, p["bg_in"], p["bg_out"], (X(0.5), Y(0.36)), u * 0.80)

    # Soft halo behind the head.
    halo = soft(ellipse_mask(size, box(0.16, 0.02, 0.84, 0.70)), u * 0.05)
    paint(img, halo, p["halo"], 0.55)

    head = ellipse_mask(size, box(0.335, 0.170, 0.665, 0.585))
    # Narrow the jaw towards the chin.
    head = intersect(head, ellipse_mask(size, box(0.318, 0.000, 0.682, 0.592)))

    # Hair behind the head (the bob).
    if p["hair_style"] == "bob":
        back = rounded_mask(size, box(0.286, 0.150, 0.714, 0.615), radius=u * 0.10)
        back = union(back, ellipse_mask(size, box(0.286, 0.115, 0.714, 0.470)))
        paint(img, soft(shifted(back, 0, u * 0.012), u * 0.014), (0, 0, 0), 0.16)
        paint(img, back, linear_gradient(size, p["hair_light"], p["hair"], angle=20, t0=0.15, t1=0.65))

    # Shoulders: a trapezoid sloping out to the edges, its corners rounded.
    torso = polygon_mask(size, [(X(0.280), Y(0.655)), (X(0.720), Y(0.655)), (X(0.930), Y(0.740)),
                                (X(0.985), Y(1.200)), (X(0.015), Y(1.200)), (X(0.070), Y(0.740))])
    torso = rounded(torso, u * 0.14)
    paint(img, soft(shifted(torso, 0, -u * 0.004), u * 0.022), (0, 0, 0), 0.14)
    paint(img, torso, linear_gradient(size, p["jacket"], p["jacket_dark"], angle=0, t0=0.66, t1=1.0))

    # Neck, with the shadow that the head casts on it.
    neck = rounded_mask(size, box(0.440, 0.480, 0.560, 0.720), radius=u * 0.035)
    paint(img, neck, p["skin_shade"])
    chin_shadow = intersect(neck, soft(shifted(head, 0, u * 0.030), u * 0.010))
    paint(img, chin_shadow, mix(p["skin_shade"], (60, 30, 20), 0.35), 0.55)

    # Shirt opening: a V of the shirt colour, the neck showing at its top.
    shirt = polygon_mask(size, [(X(0.400), Y(0.660)), (X(0.600), Y(0.660)),
                                (X(0.535), Y(0.880)), (X(0.465), Y(0.880))])
    shirt = intersect(shirt, torso)
    paint(img, shirt, linear_gradient(size, p["shirt"], p["shirt_shade"], angle=0, t0=0.66, t1=0.90))
    opening = polygon_mask(size, [(X(0.440), Y(0.640)), (X(0.560), Y(0.640)), (X(0.500), Y(0.765))])
    paint(img, opening, p["skin_shade"])
    for side in (-1, 1):
        pts = [(X(0.5 + side * 0.066), Y(0.648)), (X(0.5 + side * 0.010), Y(0.772)),
               (X(0.5 + side * 0.098), Y(0.730))]
        collar = polygon_mask(size, pts)
        paint(img, soft(shifted(collar, 0, u * 0.006), u * 0.005), (0, 0, 0), 0.18)
        paint(img, collar, p["shirt"])
        paint(img, stroke_mask(size, lambda d, pts=pts: d.line(pts + [pts[0]], fill=255, width=int(SS * 1.2))),
              p["shirt_shade"])
    # Lapels.
    for side in (-1, 1):
        pts = [(X(0.5 + side * 0.104), Y(0.672)), (X(0.5 + side * 0.030), Y(0.905)),
               (X(0.5 + side * 0.150), Y(0.845)), (X(0.5 + side * 0.130), Y(0.785)),
               (X(0.5 + side * 0.178), Y(0.742))]
        lapel = intersect(polygon_mask(size, pts), torso)
        paint(img, soft(shifted(lapel, side * u * 0.006, u * 0.006), u * 0.006), (0, 0, 0), 0.25)
        paint(img, lapel, linear_gradient(size, mix(p["jacket"], WHITE, 0.10), p["jacket_dark"],
                                          angle=0, t0=0.68, t1=0.95))
    # A small pin in the accent colour.
    pin = ellipse_mask(size, box(0.607, 0.792, 0.635, 0.820))
    paint(img, pin, p["accent"])

    # Ears.
    for ex in (0.337, 0.663):
        ear = ellipse_mask(size, box(ex - 0.027, 0.360, ex + 0.027, 0.452))
        paint(img, ear, p["skin_shade"])
        inner_ear = ellipse_mask(size, box(ex - 0.012, 0.376, ex + 0.012, 0.436))
        paint(img, inner_ear, mix(p["skin_shade"], (90, 50, 40), 0.25), 0.5)
        if p["earrings"]:
            ring = ellipse_mask(size, box(ex - 0.009, 0.447, ex + 0.009, 0.465))
            paint(img, ring, p["accent"])

    # Face, lit from the upper left.
    paint(img, head, radial_gradient(size, mix(p["skin"], WHITE, 0.12), p["skin_shade"],
                                     (X(0.45), Y(0.33)), u * 0.27))

    # Cheeks.
    for cx in (0.418, 0.582):
        blush = soft(ellipse_mask(size, box(cx - 0.034, 0.440, cx + 0.034, 0.480)), u * 0.012)
        paint(img, intersect(blush, head), (232, 120, 110), 0.22)

    # Short trimmed beard along the jaw, and a moustache.
    if p["beard"]:
        beard = intersect(head, below(0.395))
        beard = subtract(beard, ellipse_mask(size, box(0.364, 0.220, 0.636, 0.474)))
        paint(img, soft(beard, u * 0.003), p["hair"], 0.68)
        # Lighter lip area so the smile reads against the beard.
        lip = ellipse_mask(size, box(0.466, 0.486, 0.534, 0.521))
        paint(img, soft(lip, u * 0.004), mix(p["skin"], p["lips"], 0.35), 0.55)

    # Front hair.
    if p["hair_style"] == "short":
        cap = ellipse_mask(size, box(0.324, 0.135, 0.676, 0.455))
        forehead = ellipse_mask(size, box(0.352, 0.262, 0.706, 0.680))
        fringe = subtract(cap, forehead)
    else:
        cap = ellipse_mask(size, box(0.314, 0.125, 0.686, 0.470))
        forehead = ellipse_mask(size, box(0.392, 0.268, 0.770, 0.700))
        fringe = subtract(cap, forehead)
    paint(img, intersect(soft(shifted(fringe, 0, u * 0.008), u * 0.006), head), (60, 30, 20), 0.30)
    paint(img, fringe, linear_gradient(size, p["hair_light"], p["hair"], angle=25, t0=0.18, t1=0.55))
    sheen = stroke_mask(size, lambda d: d.arc(box(0.385, 0.165, 0.600, 0.380), start=205, end=255,
                                              fill=255, width=int(u * 0.010)))
    paint(img, intersect(soft(sheen, u * 0.004), fringe), WHITE, 0.22)

    # Eyebrows.
    for side in (-1, 1):
        cx = 0.5 + side * 0.062
        brow = stroke_mask(size, lambda d, cx=cx: d.arc(box(cx - 0.038, 0.365, cx + 0.038, 0.420),
                                                        start=210, end=330, fill=255, width=int(u * 0.010)))
        paint(img, soft(brow, SS * 0.5), p["brows"])

    # Eyes: dark ovals with a catch light.
    for side in (-1, 1):
        cx = 0.5 + side * 0.060
        eye = ellipse_mask(size, box(cx - 0.0140, 0.400, cx + 0.0140, 0.433))
        paint(img, eye, p["eyes"])
        glint = ellipse_mask(size, box(cx - 0.008, 0.405, cx - 0.001, 0.413))
        paint(img, glint, WHITE, 0.9)

    # Nose: a short soft curve.
    nose = stroke_mask(size, lambda d: d.arc(box(0.478, 0.428, 0.522, 0.470), start=20, end=160,
                                             fill=255, width=int(u * 0.006)))
    paint(img, soft(nose, u * 0.003), mix(p["skin_shade"], (90, 50, 40), 0.25), 0.85)

    # Smile.
    mouth = stroke_mask(size, lambda d: d.arc(box(0.456, 0.470, 0.544, 0.522), start=25, end=155,
                                              fill=255, width=int(u * 0.008)))
    paint(img, soft(mouth, SS * 0.5), p["lips"])

    # Glasses.
    if p["glasses"] is not None:
        frames = new_mask(size)
        d = ImageDraw.Draw(frames)
        lw = int(u * 0.0065)
        for side in (-1, 1):
            cx = 0.5 + side * 0.062
            d.rounded_rectangle(box(cx - 0.047, 0.386, cx + 0.047, 0.447), radius=u * 0.020,
                                outline=255, width=lw)
        d.arc(box(0.486, 0.395, 0.514, 0.425), start=200, end=340, fill=255, width=lw)
        d.line([(X(0.406), Y(0.402)), (X(0.345), Y(0.394))], fill=255, width=lw)
        d.line([(X(0.594), Y(0.402)), (X(0.655), Y(0.394))], fill=255, width=lw)
        for side in (-1, 1):
            cx = 0.5 + side * 0.062
            glare = polygon_mask(size, [(X(cx + 0.018), Y(0.391)), (X(cx + 0.032), Y(0.391)),
                                        (X(cx + 0.010), Y(0.442)), (X(cx - 0.004), Y(0.442))])
            paint(img, glare, WHITE, 0.20)
        paint(img, frames, p["glasses"])

    return finish(img, PORTRAIT_SIZE)


# --------------------------------------------------------------------------


def save_jpeg(image, name):
    path = os.path.join(OUT_DIR, name)
    image.save(path, "JPEG", quality=90, optimize=True, subsampling=0)
    return path


def save_png(image, name):
    path = os.path.join(OUT_DIR, name)
    image.save(path, "PNG", optimize=True)
    return path


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    written = [
        save_jpeg(draw_vorn_logo(), "vorn_logo.jpg"),
        save_jpeg(draw_ferun_logo(), "ferun_logo.jpg"),
        save_jpeg(draw_portrait(MARO), "Maro_Brellin.jpg"),
        save_png(draw_portrait(ILVA), "Ilva_Sorvena.png"),
    ]
    for path in written:
        print("%s  %d bytes" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
