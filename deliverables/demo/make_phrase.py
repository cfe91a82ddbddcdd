#!/usr/bin/env python3
"""Writes phrase.mid, the demo's Standard MIDI File: eight bars at 100 bpm,
a chord each bar with a bass note under it and a melody above, played twice
through an A minor progression; program 2 (the pad) from bar 5 on.

    python3 make_phrase.py phrase.mid
"""
import struct
import sys

DIVISION = 480          # ticks per quarter note
TEMPO_US = 600000       # 100 bpm
BAR = 4 * DIVISION
CHANNEL = 0

# (root of the bass, chord keys) per bar
PROGRESSION = [(45, (57, 60, 64)), (41, (57, 60, 65)), (48, (55, 60, 64)), (43, (55, 59, 62))]
# melody as (start in eighths within the bar, length in eighths, key) for one bar each
MELODY = [
    [(0, 2, 76), (2, 1, 74), (3, 1, 72), (4, 4, 69)],
    [(0, 3, 72), (3, 1, 74), (4, 2, 76), (6, 2, 77)],
    [(0, 2, 79), (2, 2, 76), (4, 3, 72), (7, 1, 74)],
    [(0, 4, 74), (4, 2, 71), (6, 2, 67)],
]
PAD_PROGRAM = 2
PAD_FROM_BAR = 4


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def events():
    ev = []  # (tick, order, bytes): note-offs sort before note-ons at one tick
    eighth = DIVISION // 2
    for bar in range(8):
        start = bar * BAR
        if bar == PAD_FROM_BAR:
            ev.append((start, 0, bytes([0xC0 | CHANNEL, PAD_PROGRAM])))
        bass, chord = PROGRESSION[bar % 4]
        for key, velocity, length in [(bass, 90, BAR - eighth)] + [(k, 64, BAR - 30) for k in chord]:
            ev.append((start, 1, bytes([0x90 | CHANNEL, key, velocity])))
            ev.append((start + length, 0, bytes([0x80 | CHANNEL, key, 0])))
        for at, length, key in MELODY[bar % 4]:
            on = start + at * eighth
            ev.append((on, 1, bytes([0x90 | CHANNEL, key, 100])))
            ev.append((on + length * eighth - 20, 0, bytes([0x80 | CHANNEL, key, 0])))
    ev.sort(key=lambda e: (e[0], e[1]))
    return ev


def track():
    data = bytearray()
    data += var_len(0) + b"\xFF\x51\x03" + TEMPO_US.to_bytes(3, "big")
    data += var_len(0) + b"\xFF\x58\x04\x04\x02\x18\x08"
    now = 0
    for tick, _, message in events():
        data += var_len(tick - now) + message
        now = tick
    data += var_len(BAR // 2) + b"\xFF\x2F\x00"
    return bytes(data)


def main():
    body = track()
    with open(sys.argv[1], "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, DIVISION))
        f.write(b"MTrk" + struct.pack(">I", len(body)) + body)


if __name__ == "__main__":
    main()
