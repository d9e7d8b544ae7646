#!/usr/bin/env python3
"""Builds assets/sprites/timeattack.spr: what the time attack draws.

- `ta_panel`: the results panel, a rounded navy board with a plain field; the game writes the
  time, the best and the difference on it and puts its three buttons along the bottom.
- `ta_button`: a raised button, in three colours as frames: 0 retry (green), 1 watch the best run
  (blue), 2 leave (red), and 3 the steel button of a level on a world menu. The game writes the
  words on the face.
- `ta_key`: a key cap of the input display, frame 0 up and frame 1 held; the game writes the key's
  letter on it.
- `ta_clock`: the plate behind the timer at the top of the view.

Run it from anywhere: python3 tools/art/make_timeattack.py
"""
from drawing import blank, depths, raised_button, rounded, rows, side
import sprfile

PALETTE = [
    ("L", "a9bdf0"), ("l", "7089d0"), ("M", "4c61a8"), ("m", "33457f"),
    ("k", "11163a"), ("P", "222c5e"), ("q", "171e48"), ("p", "303d7a"),
    ("A", "8ae884"), ("a", "3fbc4c"), ("e", "24813a"), ("E", "14502a"),
    ("B", "9fc4ff"), ("b", "4f86e0"), ("n", "2f5aa8"), ("N", "1b3466"),
    ("R", "ff8a78"), ("r", "e8453c"), ("s", "b4232c"), ("S", "6e1224"),
    ("T", "c9d2e6"), ("t", "8d99b8"), ("u", "5f6a8c"), ("U", "3a4260"),
    ("H", "ffe08a"), ("h", "e8b23c"), ("i", "b07c1c"), ("I", "6a4410"),
]


def board(w, h, profile):
    """A rounded board: a raised steel-blue frame round a navy field set a step below it."""
    img = blank(w, h)
    d = depths(rounded(w, h, profile))
    for (x, y), dep in d.items():
        s = side(d, (x, y))
        if dep == 0:
            ch = "K"
        elif dep <= 2:
            ch = {"lit": "L" if dep == 1 else "l", "shade": "m" if dep == 2 else "M", "mid": "l"}[s]
        elif dep == 3:
            ch = "k"
        elif dep == 4:
            ch = {"lit": "q", "shade": "p", "mid": "P"}[s]
        else:
            ch = "P"
        img[y][x] = ch
    return rows(img)


BUTTON_COLOURS = [("A", "a", "e", "E"), ("B", "b", "n", "N"), ("R", "r", "s", "S"), ("T", "t", "u", "U")]


def main():
    text = "# What the time attack draws: the results panel, its buttons, the input display's keys\n"
    text += "# and the timer's plate.\n"
    text += "# Made by tools/art/make_timeattack.py: edit that and run it again rather than this file.\n\n"
    text += sprfile.sprite_block("ta_panel", [board(150, 100, [6, 4, 3, 2, 1, 1])], scale=4, use="base",
                                 palette=PALETTE, comment="the results panel, 600 by 400 on screen")
    text += "\n"
    buttons = [rows(raised_button(44, 16, *c)) for c in BUTTON_COLOURS]
    text += sprfile.sprite_block("ta_button", buttons, scale=4, use="base", palette=PALETTE,
                                 comment="retry, watch, leave and a level's button, 176 by 64 on screen",
                                 notes=["retry", "watch the best run", "leave", "a level on a world menu"])
    text += "\n"
    keys = [rows(raised_button(12, 12, "T", "t", "u", "U", 2)), rows(raised_button(12, 12, "H", "h", "i", "I", 2))]
    text += sprfile.sprite_block("ta_key", keys, scale=4, use="base", palette=PALETTE,
                                 comment="a key of the input display, 48 by 48 on screen", notes=["up", "held"])
    text += "\n"
    text += sprfile.sprite_block("ta_clock", [board(70, 16, [3, 1, 1])], scale=4, use="base", palette=PALETTE,
                                 comment="the timer's plate, 280 by 64 on screen")
    sprfile.write("timeattack.spr", text)


if __name__ == "__main__":
    main()
