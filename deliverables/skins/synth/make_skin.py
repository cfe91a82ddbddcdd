#!/usr/bin/env python3
"""Draws the images of the default synth's skin and writes them as PNG
files with their animation descriptions beside this script. The files are
kept under version control; run this again only to change the look:

  python3 make_skin.py

  background.png  600 x 200: a dark vertical gradient with the program
                  bar at the top and three lighter plates below it that
                  group the knobs: filter, envelope, and output with the
                  meter
  knob_med.png    a strip of 49 frames of 40 x 40: a shaded cap with a
                  white pointer and an orange arc from the seven-o'clock
                  stop to the value; frame k shows the value k / 48
  bar_graph1.png  two frames of 10 x 96: frame 0 the lit meter (green,
                  then yellow, then red segments of 5 rows with a one-row
                  gap, counted from the bottom), frame 1 the same unlit

Only the standard library is used (zlib for the PNG stream).
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The editor and the plates behind the knob groups: these follow the
# "panel" places of deliverables/projects/default.json.
EDITOR = (600, 200)
PROGRAM_BAR = (12, 10, 576, 40)
PLATES = [(12, 62, 148, 126), (172, 62, 280, 126), (464, 62, 124, 126)]
KNOB = 40
KNOB_FRAMES = 49
BAR_WIDTH, BAR_SEGMENTS, BAR_PITCH = 10, 16, 6


def write_png(name, width, height, rows, alpha):
    """rows: a list of height lists of (r, g, b[, a]) tuples."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px)
    colour_type = 6 if alpha else 2

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


def write_text(name, lines):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def inside_rounded(x, y, rect, radius):
    left, top, width, height = rect
    right, bottom = left + width - 1, top + height - 1
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def background():
    width, height = EDITOR
    top, bottom = (38, 44, 56), (20, 23, 30)
    plate, edge = (46, 53, 68), (70, 80, 100)
    bar = (28, 32, 42)
    rows = []
    for y in range(height):
        base = mix(top, bottom, y / (height - 1))
        row = []
        for x in range(width):
            px = base
            for rect, fill in [(PROGRAM_BAR, bar)] + [(p, plate) for p in PLATES]:
                if inside_rounded(x, y, rect, 6):
                    inner = (rect[0] + 1, rect[1] + 1, rect[2] - 2, rect[3] - 2)
                    px = fill if inside_rounded(x, y, inner, 5) else edge
            row.append(px)
        rows.append(row)
    write_png("background.png", width, height, rows, False)


def knob_frame(value):
    """One 40 x 40 RGBA frame, supersampled 4 x 4."""
    centre = KNOB / 2
    start, sweep = math.radians(135), math.radians(270)  # clockwise from 7 o'clock
    angle_of_value = start + sweep * value
    cap_dark, cap_light = (52, 58, 72), (120, 130, 150)
    track, lit, pointer = (24, 27, 34), (240, 140, 40), (245, 245, 245)
    n = 4
    rows = []
    for y in range(KNOB):
        row = []
        for x in range(KNOB):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    px = x + (sx + 0.5) / n - centre
                    py = y + (sy + 0.5) / n - centre
                    r = math.hypot(px, py)
                    colour = None
                    if r <= 14.0:
                        # The cap: lit from the top left.
                        shade = max(0.0, min(1.0, 0.55 - (px + py) / 40.0))
                        colour = mix(cap_dark, cap_light, shade)
                        if r > 13.0:
                            colour = (30, 34, 42)
                        # The pointer: a bar along the value's angle.
                        ux, uy = math.cos(angle_of_value), math.sin(angle_of_value)
                        along = px * ux + py * uy
                        across = abs(-px * uy + py * ux)
                        if 4.0 <= along <= 12.5 and across <= 1.3:
                            colour = pointer
                    elif 16.0 <= r <= 19.0:
                        # The arc: clockwise angle measured from the start stop.
                        a = (math.atan2(py, px) - start) % (2 * math.pi)
                        if a <= sweep:
                            colour = lit if a <= sweep * value + 1e-9 and value > 0 else track
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1.0
            count = acc[3]
            if count == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / count), round(acc[1] / count), round(acc[2] / count),
                            round(255 * count / (n * n))))
        rows.append(row)
    return rows


def knob():
    rows = []
    for k in range(KNOB_FRAMES):
        rows += knob_frame(k / (KNOB_FRAMES - 1))
    write_png("knob_med.png", KNOB, KNOB * KNOB_FRAMES, rows, True)
    write_text("knob_med.txt", ["type knob", f"frame_size {KNOB} {KNOB}", "mouse_response rotary"])


def bar_graph():
    height = BAR_SEGMENTS * BAR_PITCH
    colours = []
    for k in range(BAR_SEGMENTS):
        if k >= BAR_SEGMENTS - 2:
            colours.append((235, 60, 45))
        elif k >= BAR_SEGMENTS - 6:
            colours.append((235, 200, 50))
        else:
            colours.append((70, 210, 90))
    rows = []
    for lit in (True, False):
        for y in range(height):
            from_bottom = height - 1 - y
            segment, row_in = divmod(from_bottom, BAR_PITCH)
            if row_in == BAR_PITCH - 1:
                px = (14, 16, 20)  # the gap above each segment
            else:
                c = colours[segment]
                px = c if lit else mix((14, 16, 20), c, 0.22)
            rows.append([px] * BAR_WIDTH)
    write_png("bar_graph1.png", BAR_WIDTH, 2 * height, rows, False)
    write_text("bar_graph1.txt", ["type bargraph", f"frame_size {BAR_WIDTH} {height}",
                                  f"segment_count {BAR_SEGMENTS - 1}", f"segment 1 {BAR_PITCH}"])


if __name__ == "__main__":
    background()
    knob()
    bar_graph()
