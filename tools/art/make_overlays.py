#!/usr/bin/env python3
"""Builds assets/sprites/overlays.spr: the paused screen and the small buttons around it.

`pausemenu` is a navy plate with two pages: frame 0 the main page (resume, restart and quit, stacked
on the touch regions the menu tests, with a gap where the entry that only sounds has no button),
frame 1 the quit confirmation (quit on the
left, back on the right). The game writes the words over them. `volume` is the sound toggle, frame 0
off and frame 1 on. `instructions` is the help panel (the game writes its text); `info` and `tip`
open it; `shop` is the sign of the paused screen; `goto_credits`, `facebook` and `twitter` are the
buttons of the front end.

The touch regions are fixed in game pixels; at scale 4 the main page's buttons take columns 20..60
and the rows 25..42, 43..60 and 83..100, the confirmation's buttons columns 10..28 and 53..72 over
rows 79..100. Moving a button here without moving its region makes it lie.

Shapes and palette come from make_continue.py and make_shop.py.

Run it from anywhere: python3 tools/art/make_overlays.py
"""
import drawing
import make_continue as mc
import make_shop as ms
import sprfile
from drawing import rows

PALETTE = ms.PALETTE + [
    # the link buttons: a deep blue and a sky blue
    ("F", "8aa8ff"), ("f", "3b5fd0"), ("j", "2a4296"), ("J", "172660"),
    ("T", "a8e4ff"), ("t", "3fb2ec"), ("w", "2680b4"), ("Z", "12486e"),
]

GREEN, RED, GREY, GOLD, ORANGE = ("A", "a", "e", "E"), ("R", "r", "s", "S"), ("B", "b", "n", "N"), \
    ("C", "d", "D", "o"), ("O", "u", "v", "V")
BLUE, SKY = ("F", "f", "j", "J"), ("T", "t", "w", "Z")

SPEAKER = [
    "....W.",
    "...WW.",
    "WWWWW.",
    "WWWWW.",
    "WWWWW.",
    "WWWWW.",
    "...WW.",
    "....W.",
]
WAVES = [
    "..W...",
    "W..W..",
    ".W..W.",
    ".W..W.",
    ".W..W.",
    ".W..W.",
    "W..W..",
    "..W...",
]
MUTED = [
    "......",
    "W...W.",
    ".W.W..",
    "..W...",
    ".W.W..",
    "W...W.",
    "......",
    "......",
]
LETTER_I = ["WW", "..", "WW", "WW", "WW", "WW", "WW"]
QUESTION = [".WWW.", "W...W", "...W.", "..W..", "..W..", ".....", "..W.."]
STAR = ["...W...", "...W...", "WWWWWWW", ".WWWWW.", "..WWW..", ".WW.WW.", "W.....W"]
LETTER_F = ["..WWW", ".WW..", "WWWW.", ".WW..", ".WW..", ".WW..", ".WW.."]
BIRD = ["W....WW", "WW..WWW", "WWWWWW.", ".WWWWW.", "..WWW..", ".WW....", "W......"]


def centre(img, rows, x, y, w, h, shadow):
    sym = drawing.with_shadow(rows, shadow)
    sw, sh = max(len(r) for r in sym), len(sym)
    drawing.stamp(img, sym, x + (w - sw) // 2, y + (h - 3 - sh) // 2)


def button_at(img, x, y, w, h, colours, symbol=None):
    drawing.stamp(img, drawing.raised_button(w, h, *colours), x, y)
    if symbol:
        centre(img, symbol, x, y, w, h, colours[3])


def pausemenu():
    main = ms.plate(80, 105)
    # The third entry only sounds: it has no button of its own, the plate shows there.
    for top, colours in ((25, GREEN), (43, ORANGE), (83, RED)):
        button_at(main, 20, top, 40, 17, colours)
    confirm = ms.plate(80, 105)
    button_at(confirm, 10, 79, 18, 21, RED, mc.CROSS)
    button_at(confirm, 53, 79, 19, 21, GREY, mc.BACK)
    return [rows(main), rows(confirm)]


def small(colours, symbol):
    img = drawing.blank(20, 20)
    button_at(img, 0, 0, 20, 20, colours, symbol)
    return [rows(img)]


def volume():
    frames = []
    for on in (False, True):
        img = drawing.blank(40, 40)
        button_at(img, 0, 0, 40, 40, GREEN if on else GREY)
        side = [a + b for a, b in zip(SPEAKER, WAVES if on else MUTED)]
        big = [("".join(c * 2 for c in r)) for r in side for _ in range(2)]
        centre(img, big, 0, 0, 40, 40, (GREEN if on else GREY)[3])
        frames.append(rows(img))
    return frames


def shop_sign():
    img = ms.plate(40, 24)
    drawing.stamp(img, ms.COIN, 6, 8)
    drawing.stamp(img, ms.COIN, 16, 8)
    drawing.stamp(img, ms.COIN, 26, 8)
    return [rows(img)]


def sprite(name, frames, comment):
    return sprfile.sprite_block(name, frames, use="base", palette=PALETTE, comment=comment)


def main():
    out = [
        "# The paused screen (pause menu, sound toggle, help) and the credits and link buttons.",
        "# Made by tools/art/make_overlays.py: edit that and run it again rather than this file.",
        "",
        sprite("pausemenu", pausemenu(), "page 0 the main page, page 1 the quit confirmation"),
        sprite("volume", volume(), "the sound toggle: 0 off, 1 on"),
        sprite("instructions", [rows(ms.plate(270, 72))], "the help panel; the game writes the text"),
        sprite("info", small(BLUE, LETTER_I), "opens the help panel"),
        sprite("tip", small(GOLD, QUESTION), "opens the help panel too"),
        sprite("shop", shop_sign(), "the sign of the paused screen"),
        sprite("goto_credits", small(ORANGE, STAR), "to the credits"),
        sprite("facebook", small(BLUE, LETTER_F), "the maker's page on the first network"),
        sprite("twitter", small(SKY, BIRD), "the maker's page on the second network"),
    ]
    sprfile.write("overlays.spr", "\n".join(out))


if __name__ == "__main__":
    main()
