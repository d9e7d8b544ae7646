#!/usr/bin/env python3
"""Builds assets/sprites/service.spr: the title's achievements and leaderboards buttons, the board
their screens are drawn on, the marks of a locked and an unlocked achievement, and the banner of
the toast that tells of a first unlock. The game writes every text.

Shapes and palette come from make_overlays.py (and through it make_continue.py and make_shop.py).

Run it from anywhere: python3 tools/art/make_service.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import make_continue as mc  # noqa: E402
import make_overlays as mo  # noqa: E402
import make_shop as ms  # noqa: E402

TROPHY = ["W.WWWWW.W", "W.WWWWW.W", ".WWWWWWW.", "..WWWWW..", "...WWW...", "....W....", "...WWW...",
          "..WWWWW.."]
PODIUM = ["...WW....", "..WWW....", "...WW....", "WWWWWWW..", "WWWWWWWWW", "WWWWWWWWW", "WWWWWWWWW"]
PADLOCK = [".WWW.", "W...W", "W...W", "WWWWW", "WW.WW", "WW.WW", "WWWWW"]


def mark(colours, symbol):
    img = mc.blank(11, 11)
    mo.button_at(img, 0, 0, 11, 11, colours)
    sym = mc.with_shadow(symbol, colours[3])
    mc.stamp(img, sym, (11 - max(len(r) for r in sym)) // 2, 1)
    return mo.rows(img)


def main():
    out = [
        "# The achievements and leaderboards buttons, their screens' board, the marks and the toast.",
        "# Made by tools/art/make_service.py: edit that and run it again rather than this file.",
        "",
        mo.block("achievements", mo.small(mo.GOLD, TROPHY), 20, 20, "opens the achievements screen"),
        mo.block("leaderboards", mo.small(mo.GREEN, PODIUM), 20, 20, "opens the leaderboards screen"),
        mo.block("service_panel", [mo.rows(ms.plate(250, 160))] * 2, 250, 160,
                 "the board of the screens: 0 achievements, 1 leaderboards; the game writes the lists"),
        mo.block("service_mark", [mark(mo.GREY, PADLOCK), mark(mo.GOLD, mo.STAR)], 11, 11,
                 "an achievement: 0 locked, 1 unlocked"),
        mo.block("service_toast", [mo.rows(ms.plate(120, 26))], 120, 26, "the banner of a first unlock"),
    ]
    with open(os.path.join(ROOT, "assets", "sprites", "service.spr"), "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
