#!/usr/bin/env python3
"""Makes the image files the image-decoder tests read, once; the files are
kept under version control, so this runs only when the set changes.

PNG files are written by this script with Python's standard library (zlib),
one per colour type and bit depth, some interlaced (Adam7). BMP files are
written by ImageMagick's convert from the same pictures (BMP3: info header;
BMP: V5 header with bit fields); the top-down variants are those files with
their rows reversed and the height negated.

The pictures follow the formulas that tests/platform/image/ImagePattern.h
repeats, so the tests know every pixel:
  colour(x, y) = ((37x + 91y) & 255, (53x + 17y + 40) & 255, (11x + 71y + 90) & 255)
  alpha(x, y)  = (36x + 50y + 5) & 255
on a 7 x 5 picture.

Run from this folder: python3 make_images.py
"""
import os
import struct
import subprocess
import zlib

W, H = 7, 5


def colour(x, y):
    return ((37 * x + 91 * y) & 255, (53 * x + 17 * y + 40) & 255, (11 * x + 71 * y + 90) & 255)


def alpha(x, y):
    return (36 * x + 50 * y + 5) & 255


def grey_level(x, y, depth):
    return (x + 2 * y) % (1 << depth)


def wide(x, y, channel):
    return (9000 * x + 3000 * y + 123 + 7000 * channel) & 0xFFFF


def palette_entry(i):
    return ((i * 40) & 255, (255 - i * 30) & 255, (i * 70) & 255)


def palette_index(x, y, count):
    return (x + 2 * y) % count


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """Packs one row of samples of `depth` bits (MSB first) into bytes."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def write_png(name, colour_type, depth, pixel, extra=b"", interlace=False):
    """pixel(x, y) gives the samples of one pixel as a list."""
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, W, dx))
        ys = list(range(y0, H, dy))
        if not xs or not ys:
            continue
        for y in ys:
            samples = []
            for x in xs:
                samples.extend(pixel(x, y))
            raw.append(0)  # filter type none
            raw.extend(pack_row(samples, depth))
    ihdr = struct.pack(">IIBBBBB", W, H, depth, colour_type, 0, 0, 1 if interlace else 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(data)


def plte(count, transparent=0):
    pal = b"".join(bytes(palette_entry(i)) for i in range(count))
    out = chunk(b"PLTE", pal)
    if transparent:
        out += chunk(b"tRNS", bytes(((i * 60 + 15) & 255) for i in range(transparent)))
    return out


def make_pngs():
    for depth in (1, 2, 4, 8):
        write_png("grey%d.png" % depth, 0, depth, lambda x, y, d=depth: [grey_level(x, y, d)])
    write_png("grey16.png", 0, 16, lambda x, y: [wide(x, y, 0)])
    # Grey with a transparent grey level (level 3 of the 8-bit picture).
    write_png("grey8_trns.png", 0, 8, lambda x, y: [grey_level(x, y, 8)], chunk(b"tRNS", struct.pack(">H", 3)))
    write_png("grey_alpha8.png", 4, 8, lambda x, y: [(grey_level(x, y, 8) * 17) & 255, alpha(x, y)])
    write_png("grey_alpha16.png", 4, 16, lambda x, y: [wide(x, y, 0), wide(x, y, 3)])
    for depth in (1, 2, 4, 8):
        count = min(1 << depth, 12)
        write_png("palette%d.png" % depth, 3, depth, lambda x, y, c=count: [palette_index(x, y, c)], plte(count))
    write_png("palette8_trns.png", 3, 8, lambda x, y: [palette_index(x, y, 12)], plte(12, transparent=5))
    write_png("rgb8.png", 2, 8, lambda x, y: list(colour(x, y)))
    write_png("rgb16.png", 2, 16, lambda x, y: [wide(x, y, c) for c in range(3)])
    write_png("rgba8.png", 6, 8, lambda x, y: list(colour(x, y)) + [alpha(x, y)])
    write_png("rgba16.png", 6, 16, lambda x, y: [wide(x, y, c) for c in range(4)])
    write_png("rgba8_interlaced.png", 6, 8, lambda x, y: list(colour(x, y)) + [alpha(x, y)], interlace=True)
    write_png("grey1_interlaced.png", 0, 1, lambda x, y: [grey_level(x, y, 1)], interlace=True)
    write_png("palette4_interlaced.png", 3, 4, lambda x, y: [palette_index(x, y, 12)], plte(12), interlace=True)


def write_pam(name, with_alpha, pixel):
    depth = 4 if with_alpha else 3
    header = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n" % (
        W, H, depth, "RGB_ALPHA" if with_alpha else "RGB")
    body = bytearray()
    for y in range(H):
        for x in range(W):
            body.extend(pixel(x, y))
    with open(name, "wb") as f:
        f.write(header.encode() + bytes(body))


def convert(*args):
    subprocess.run(["convert", *args], check=True)


def flip_bmp(source, target):
    """The same bitmap with its rows top-down (negative height)."""
    data = bytearray(open(source, "rb").read())
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    bpp = struct.unpack("<H", data[28:30])[0]
    stride = ((width * bpp + 31) // 32) * 4
    rows = [data[offset + r * stride: offset + (r + 1) * stride] for r in range(height)]
    data[offset:offset + stride * height] = b"".join(reversed(rows))
    data[22:26] = struct.pack("<i", -height)
    open(target, "wb").write(bytes(data))


def make_bmps():
    write_pam("_checker.pam", False, lambda x, y: (255, 255, 255) if (x + y) % 2 else (0, 0, 0))
    write_pam("_sixteen.pam", False, lambda x, y: palette_entry(palette_index(x, y, 16)))
    write_pam("_full.pam", False, lambda x, y: colour(x, y))
    write_pam("_alpha.pam", True, lambda x, y: colour(x, y) + (alpha(x, y),))
    convert("_checker.pam", "-type", "Bilevel", "-compress", "None", "BMP3:bmp1.bmp")
    convert("_sixteen.pam", "-type", "Palette", "-compress", "None", "BMP3:bmp4.bmp")
    convert("_full.pam", "-type", "Palette", "-compress", "None", "BMP3:bmp8.bmp")
    convert("_full.pam", "-type", "TrueColor", "BMP3:bmp24.bmp")
    convert("_alpha.pam", "-type", "TrueColorAlpha", "BMP:bmp32_alpha.bmp")
    for name in ("bmp1", "bmp4", "bmp8", "bmp24", "bmp32_alpha"):
        flip_bmp(name + ".bmp", name + "_topdown.bmp")
    # A skin picture with its transparency companion: grey 0, 128 and 255.
    write_pam("_mask.pam", False, lambda x, y: ((0, 0, 0), (128, 128, 128), (255, 255, 255))[x % 3])
    convert("_full.pam", "-type", "TrueColor", "BMP3:skin.bmp")
    convert("_mask.pam", "-type", "TrueColor", "BMP3:skin_mask.bmp")
    for f in ("_checker.pam", "_sixteen.pam", "_full.pam", "_alpha.pam", "_mask.pam"):
        os.remove(f)


if __name__ == "__main__":
    make_pngs()
    make_bmps()
