#!/usr/bin/env python3
"""Makes the skin folders that the skin tests read from disk, once; the
files are kept under version control, so this runs only when the set
changes. Pictures are written as PAM by this script and turned into BMP and
PNG files by ImageMagick's convert; the descriptions and "global.txt" are
plain text.

  default/knob.bmp     a strip of 4 frames of 12 x 12: frame k is filled
                       with knob_colour(k), with a white dot at (6, 2 + k)
  default/knob_mask.bmp  its transparency: white (transparent) in the
                       corners (x + y < 3 or the mirrored ones), grey 128 on
                       the edge rows and columns, black elsewhere
  default/knob.txt     type, frame size and mouse response
  default/led.bmp      2 frames of 8 x 8 on a magenta background whose
                       colour the description names as transparent
  default/strip.png    RGBA, 10 x 20, two frames; alpha 255 in the left
                       half, 0 in the right half of each frame, 128 in row 0
  default/broken.png   not a PNG at all
  default/global.txt   text styles
  panel/knob.bmp       the same strip in other colours (the skin's own
                       image, found before the default one)

Run from this folder: python3 make_skins.py
"""
import os
import subprocess


def knob_colour(k, shift=0):
    return ((40 + 50 * k + shift) % 256, (200 - 40 * k) % 256, (90 + 30 * k + shift) % 256)


def write_pam(path, width, height, alpha, pixel):
    depth = 4 if alpha else 3
    tupl = "RGB_ALPHA" if alpha else "RGB"
    with open(path, "wb") as f:
        f.write(f"P7\nWIDTH {width}\nHEIGHT {height}\nDEPTH {depth}\nMAXVAL 255\nTUPLTYPE {tupl}\nENDHDR\n".encode())
        for y in range(height):
            for x in range(width):
                f.write(bytes(pixel(x, y)))


def convert(*args):
    subprocess.run(["convert", *args], check=True)


def knob(shift):
    def pixel(x, y):
        k, fy = divmod(y, 12)
        if x == 6 and fy == 2 + k:
            return (255, 255, 255)
        return knob_colour(k, shift)
    return pixel


def knob_mask(x, y):
    fy = y % 12
    corner = min(x, 11 - x) + min(fy, 11 - fy) < 2
    if corner:
        return (255, 255, 255)
    if x in (0, 11) or fy in (0, 11):
        return (128, 128, 128)
    return (0, 0, 0)


def led(x, y):
    k, fy = divmod(y, 8)
    if x in (0, 7) or fy in (0, 7):
        return (255, 0, 255)
    return (250, 40, 30) if k == 0 else (90, 20, 15)


def strip(x, y):
    k, fy = divmod(y, 10)
    a = 128 if fy == 0 else (255 if x < 5 else 0)
    return (20 + 100 * k, 180, 60 + 15 * x, a)


def main():
    os.makedirs("default", exist_ok=True)
    os.makedirs("panel", exist_ok=True)
    write_pam("_knob.pam", 12, 48, False, knob(0))
    write_pam("_panel_knob.pam", 12, 48, False, knob(100))
    write_pam("_knob_mask.pam", 12, 48, False, knob_mask)
    write_pam("_led.pam", 8, 16, False, led)
    write_pam("_strip.pam", 10, 20, True, strip)
    convert("_knob.pam", "-type", "TrueColor", "BMP3:default/knob.bmp")
    convert("_knob_mask.pam", "-type", "TrueColor", "BMP3:default/knob_mask.bmp")
    convert("_panel_knob.pam", "-type", "TrueColor", "BMP3:panel/knob.bmp")
    convert("_led.pam", "-type", "TrueColor", "BMP3:default/led.bmp")
    convert("_strip.pam", "-strip", "PNG32:default/strip.png")
    for f in ("_knob.pam", "_panel_knob.pam", "_knob_mask.pam", "_led.pam", "_strip.pam"):
        os.remove(f)
    with open("default/knob.txt", "w") as f:
        f.write("type knob\nframe_size 12 12 ; four frames\nmouse_response rotary\n")
    with open("default/led.txt", "w") as f:
        f.write("type animated\nframe_size 8,8\ntransparent_pixel 0 0\n")
    with open("default/strip.txt", "w") as f:
        f.write("frame_size 10 10\npadding 1 2 3 4\nhandle_rect 0 0 400 400\n")
    with open("default/broken.png", "w") as f:
        f.write("this is not a picture\n")
    with open("default/global.txt", "w") as f:
        f.write("; text styles of the default skin\n"
                "FONT_CATEGORY \"Heading 1\"\n"
                "font-family Foo, 'DejaVu Sans', Arial\n"
                "font-size 16\n"
                "font-color #0000FF\n"
                "font-weight bold\n"
                "FONT_CATEGORY normal\n"
                "font-size 11\n"
                "font-color 255\n"
                "background-color #FFFFFF\n"
                "text-align centre\n")


if __name__ == "__main__":
    main()
