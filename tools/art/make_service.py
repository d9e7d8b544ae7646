#!/usr/bin/env python3
"""Builds assets/sprites/service.spr: the title's achievements and leaderboards buttons, the board
their screens are drawn on, the marks of a locked and an unlocked achievement, and the banner of
the toast that tells of a first unlock. The game writes every text.

Shapes and palette come from make_overlays.py (and through it make_continue.py and make_shop.py).

Run it from anywhere: python3 tools/art/make_service.py
"""
import drawing
import make_overlays as mo
import make_shop as ms
import sprfile

TROPHY = ["W.WWWWW.W", "W.WWWWW.W", ".WWWWWWW.", "..WWWWW..", "...WWW...", "....W....", "...WWW...",
          "..WWWWW.."]
PODIUM = ["...WW....", "..WWW....", "...WW....", "WWWWWWW..", "WWWWWWWWW", "WWWWWWWWW", "WWWWWWWWW"]
PADLOCK = [".WWW.", "W...W", "W...W", "WWWWW", "WW.WW", "WW.WW", "WWWWW"]


def mark(colours, symbol):
    img = drawing.blank(11, 11)
    mo.button_at(img, 0, 0, 11, 11, colours)
    sym = drawing.with_shadow(symbol, colours[3])
    drawing.stamp(img, sym, (11 - max(len(r) for r in sym)) // 2, 1)
    return drawing.rows(img)


def main():
    out = [
        "# The achievements and leaderboards buttons, their screens' board, the marks and the toast.",
        "# Made by tools/art/make_service.py: edit that and run it again rather than this file.",
        "",
        mo.sprite("achievements", mo.small(mo.GOLD, TROPHY), "opens the achievements screen"),
        mo.sprite("leaderboards", mo.small(mo.GREEN, PODIUM), "opens the leaderboards screen"),
        mo.sprite("service_panel", [drawing.rows(ms.plate(250, 160))] * 2,
                 "the board of the screens: 0 achievements, 1 leaderboards; the game writes the lists"),
        mo.sprite("service_mark", [mark(mo.GREY, PADLOCK), mark(mo.GOLD, mo.STAR)],
                 "an achievement: 0 locked, 1 unlocked"),
        mo.sprite("service_toast", [drawing.rows(ms.plate(120, 26))], "the banner of a first unlock"),
    ]
    sprfile.write("service.spr", "\n".join(out))


if __name__ == "__main__":
    main()
