#!/usr/bin/env python3
"""Draws the page's icons: an eye (white almond, teal iris, black pupil, a glint) on Lorvane's
dark teal, as PNG files written with the standard library only.

    make_icons.py OUTPUT_DIR

writes icon-32.png, icon-192.png, icon-512.png (rounded square on a transparent corner),
maskable-512.png (full bleed, the eye inside the central safe circle) and apple-touch-icon.png
(180 px, full bleed: the system rounds it). Edges are antialiased from signed distances.
"""
import math
import os
import struct
import sys
import zlib

BACKGROUND_TOP = (0x16, 0x3a, 0x48)
BACKGROUND_BOTTOM = (0x0b, 0x1c, 0x25)
SCLERA = (0xf3, 0xf6, 0xf7)
IRIS_OUTER = (0x12, 0x6f, 0x80)
IRIS_INNER = (0x5e, 0xc8, 0xd8)
PUPIL = (0x08, 0x10, 0x14)
GLINT = (0xff, 0xff, 0xff)


# Colours kept in an icon's palette. The flat areas and the gradient's steps keep their exact
# colours; the antialiased edges share the rest. 128 looks the same as the unquantised picture
# even enlarged and packs the large icons some 45% smaller than true colour; at 64 the edges show
# steps and stray pixels.
PALETTE_SIZE = 128


def filter_row(kind, row, previous, bpp):
    """The row filtered with PNG filter `kind` (0 none, 1 sub, 2 up, 3 average, 4 Paeth)."""
    if kind == 0:
        return row
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = previous[i]
        if kind == 1:
            predicted = a
        elif kind == 2:
            predicted = b
        elif kind == 3:
            predicted = (a + b) // 2
        else:
            c = previous[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predicted = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
        out[i] = (x - predicted) & 0xFF
    return out


def pack_rows(pixels, width, height, bpp):
    """The zlib stream of the picture's rows, each with the one PNG row filter that packs this
    picture best (flat colours compress best unfiltered, gradients filtered)."""
    stride = width * bpp
    best = None
    for kind in range(5):
        raw = bytearray()
        previous = bytes(stride)
        for y in range(height):
            row = pixels[y * stride:(y + 1) * stride]
            raw.append(kind)
            raw += filter_row(kind, row, previous, bpp)
            previous = row
        packed = zlib.compress(bytes(raw), 9)
        if best is None or len(packed) < len(best):
            best = packed
    return best


def colour_counts(rgba):
    """How often each colour occurs, with every fully transparent pixel as (0, 0, 0, 0)."""
    counts = {}
    for k in range(0, len(rgba), 4):
        colour = tuple(rgba[k:k + 4]) if rgba[k + 3] else (0, 0, 0, 0)
        counts[colour] = counts.get(colour, 0) + 1
    return counts


def _weighted(colour):
    """A colour as a point in which distances compare as the eye sees them over any backdrop:
    premultiplied red, green and blue, and alpha."""
    r, g, b, a = colour
    f = a / 255.0
    return (r * f, g * f, b * f, float(a))


def quantise(counts, size):
    """At most `size` colours that stand for the picture's colours, and which of them stands for
    each colour. The picture's own colours are kept when there are few enough of them; else a
    k-means over the colours, weighted by how often each occurs, starts from the most frequent
    ones (the flat areas, which thus keep their exact colour) and moves the rest to the middle of
    the antialiased edges and gradient steps that they stand for."""
    colours = sorted(counts, key=lambda c: (-counts[c], c))
    if len(colours) <= size:
        return colours, {c: c for c in colours}
    points = [_weighted(c) for c in colours]
    centres = points[:size]
    assignment = [0] * len(colours)
    for _ in range(12):
        for n, p in enumerate(points):
            best, best_d = 0, None
            for m, q in enumerate(centres):
                d = (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 + (p[2] - q[2]) ** 2 + (p[3] - q[3]) ** 2
                if best_d is None or d < best_d:
                    best, best_d = m, d
            assignment[n] = best
        sums = [[0.0, 0.0, 0.0, 0.0, 0] for _ in centres]
        for n, p in enumerate(points):
            s, w = sums[assignment[n]], counts[colours[n]]
            for i in range(4):
                s[i] += p[i] * w
            s[4] += w
        moved = False
        for m, s in enumerate(sums):
            if s[4]:
                c = tuple(v / s[4] for v in s[:4])
                moved = moved or c != centres[m]
                centres[m] = c
        if not moved:
            break
    palette = []
    for r, g, b, a in centres:
        if a < 0.5:
            palette.append((0, 0, 0, 0))
            continue
        f = 255.0 / a
        palette.append(tuple(min(255, int(round(v))) for v in (r * f, g * f, b * f, a)))
    return palette, {colours[n]: palette[assignment[n]] for n in range(len(colours))}


def write_png(path, width, height, rgba):
    """rgba: bytearray of width*height*4 bytes, rows top to bottom.

    The picture is stored with a palette of at most PALETTE_SIZE colours (its antialiased edges
    and its gradient's steps brought to that many when it has more), or in true colour (RGB where it has
    no transparency) where that comes out smaller."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    def png(colour_type, body, *extra):
        head = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
        return b"\x89PNG\r\n\x1a\n" + head + b"".join(extra) + chunk(b"IDAT", body) + chunk(b"IEND", b"")

    counts = colour_counts(rgba)
    palette, stands_for = quantise(counts, PALETTE_SIZE)
    # Transparent entries first, so that the transparency chunk stops at the last of them.
    palette = sorted(set(palette), key=lambda c: (c[3] == 255, -sum(n for k, n in counts.items()
                                                                    if stands_for[k] == c), c))
    index = {c: i for i, c in enumerate(palette)}
    index_of = {k: index[stands_for[k]] for k in counts}
    indices = bytearray(width * height)
    for n in range(width * height):
        k = n * 4
        indices[n] = index_of[tuple(rgba[k:k + 4]) if rgba[k + 3] else (0, 0, 0, 0)]
    translucent = [c[3] for c in palette if c[3] < 255]
    candidates = [png(3, pack_rows(indices, width, height, 1),
                      chunk(b"PLTE", bytes(v for c in palette for v in c[:3])),
                      chunk(b"tRNS", bytes(translucent)) if translucent else b"")]
    opaque = all(rgba[i] == 255 for i in range(3, len(rgba), 4))
    if opaque:
        pixels = bytearray(width * height * 3)
        pixels[0::3], pixels[1::3], pixels[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    else:
        pixels = bytearray(rgba)
        for k in range(0, len(pixels), 4):
            if not pixels[k + 3]:
                pixels[k:k + 3] = b"\0\0\0"
    candidates.append(png(2 if opaque else 6, pack_rows(pixels, width, height, 3 if opaque else 4)))
    with open(path, "wb") as f:
        f.write(min(candidates, key=len))


def coverage(signed_distance_px):
    """Fraction of a pixel inside a shape whose edge is `signed_distance_px` away (negative inside)."""
    return min(1.0, max(0.0, 0.5 - signed_distance_px))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def over(dst_rgb, dst_a, src_rgb, src_a):
    out_a = src_a + dst_a * (1 - src_a)
    if out_a <= 0:
        return (0.0, 0.0, 0.0), 0.0
    rgb = tuple((src_rgb[i] * src_a + dst_rgb[i] * dst_a * (1 - src_a)) / out_a for i in range(3))
    return rgb, out_a


def draw(size, full_bleed, eye_width):
    """eye_width: the almond's width as a fraction of the icon."""
    px = bytearray(size * size * 4)
    s = float(size)
    corner = 0.0 if full_bleed else 0.22 * s
    w = eye_width * s
    h = 0.56 * w
    # The lids are two circular arcs through the corners of the eye.
    lid_r = ((w / 2) ** 2 + (h / 2) ** 2) / h
    lid_offset = lid_r - h / 2
    cx, cy = s / 2, s / 2
    iris_r = 0.47 * h
    pupil_r = 0.42 * iris_r
    glint_r = 0.26 * pupil_r
    glint_x, glint_y = cx + 0.55 * pupil_r, cy - 0.6 * pupil_r
    half = s / 2
    for j in range(size):
        y = j + 0.5
        for i in range(size):
            x = i + 0.5
            # Background: a rounded square (or the whole square) with a vertical gradient.
            if corner > 0:
                qx = max(abs(x - half) - (half - corner), 0.0)
                qy = max(abs(y - half) - (half - corner), 0.0)
                inside_x = min(max(abs(x - half) - (half - corner), abs(y - half) - (half - corner)), 0.0)
                sd = math.hypot(qx, qy) + inside_x - corner
                alpha = coverage(sd)
            else:
                alpha = 1.0
            rgb = mix(BACKGROUND_TOP, BACKGROUND_BOTTOM, y / s)
            a = alpha
            # The almond: inside both lid circles.
            dx, dy = x - cx, y - cy
            d_upper = math.hypot(dx, dy - lid_offset) - lid_r
            d_lower = math.hypot(dx, dy + lid_offset) - lid_r
            almond = max(d_upper, d_lower)
            eye_cov = coverage(almond) * alpha
            if eye_cov > 0:
                rgb, a = over(rgb, a, SCLERA, eye_cov)
                r = math.hypot(dx, dy)
                iris_cov = min(coverage(r - iris_r), coverage(almond)) * alpha
                if iris_cov > 0:
                    # Flat colours (they keep the files small): the iris, and a darker limbal
                    # ring at its edge.
                    ring = coverage((0.86 * iris_r - r))
                    iris = mix(IRIS_INNER, IRIS_OUTER, 0.55 + 0.45 * ring)
                    iris = mix(iris, PUPIL, 0.45 * ring)
                    rgb, a = over(rgb, a, iris, iris_cov)
                    pupil_cov = min(coverage(r - pupil_r), coverage(almond)) * alpha
                    if pupil_cov > 0:
                        rgb, a = over(rgb, a, PUPIL, pupil_cov)
                    glint_cov = coverage(math.hypot(x - glint_x, y - glint_y) - glint_r) * alpha
                    if glint_cov > 0:
                        rgb, a = over(rgb, a, GLINT, glint_cov * 0.95)
            k = (j * size + i) * 4
            px[k] = int(round(rgb[0]))
            px[k + 1] = int(round(rgb[1]))
            px[k + 2] = int(round(rgb[2]))
            px[k + 3] = int(round(a * 255))
    return px


ICONS = [
    # file, size, full bleed, eye width
    ("icon-32.png", 32, False, 0.84),
    ("icon-192.png", 192, False, 0.74),
    ("icon-512.png", 512, False, 0.74),
    ("maskable-512.png", 512, True, 0.62),
    ("apple-touch-icon.png", 180, True, 0.72),
]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_icons.py OUTPUT_DIR\n")
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, size, bleed, eye in ICONS:
        write_png(os.path.join(out, name), size, size, draw(size, bleed, eye))
    return 0


if __name__ == "__main__":
    sys.exit(main())
