#!/usr/bin/env python3
"""Builds assets/sprites/options.spr: the gear button that opens the options (on the title and the
paused screen), the board the options are drawn on, the minus and plus of the volumes, and the
key cap every choice and binding stands on (0 at rest, 1 waiting for a key). The game writes every
text.

Shapes and palette come from make_overlays.py (and through it make_continue.py and make_shop.py).

Run it from anywhere: python3 tools/art/make_options.py
"""
import drawing
import make_overlays as mo
import make_shop as ms
import sprfile

GEAR = ["..W.W..", ".WWWWW.", "WWW.WWW", ".W...W.", "WWW.WWW", ".WWWWW.", "..W.W.."]
MINUS = [".....", ".....", "WWWWW", "WWWWW", ".....", "....."]
PLUS = ["..W..", "..W..", "WWWWW", "WWWWW", "..W..", "..W.."]


def step(symbol):
    img = drawing.blank(11, 11)
    mo.button_at(img, 0, 0, 11, 11, mo.GREEN, symbol)
    return drawing.rows(img)


def cap(colours):
    img = drawing.blank(40, 11)
    mo.button_at(img, 0, 0, 40, 11, colours)
    return drawing.rows(img)


def main():
    out = [
        "# The options: the gear that opens them, their board, the volumes' steps and the key cap.",
        "# Made by tools/art/make_options.py: edit that and run it again rather than this file.",
        "",
        mo.sprite("options", mo.small(mo.GREY, GEAR), "opens the options"),
        mo.sprite("options_panel", [drawing.rows(ms.plate(250, 160))], "the options' board; the game writes the rest"),
        mo.sprite("options_step", [step(MINUS), step(PLUS)], "a volume's step: 0 down, 1 up"),
        mo.sprite("options_cap", [cap(mo.GREY), cap(mo.GOLD)], "a choice or a binding: 0 at rest, 1 waiting for a key"),
    ]
    sprfile.write("options.spr", "\n".join(out))


if __name__ == "__main__":
    main()
