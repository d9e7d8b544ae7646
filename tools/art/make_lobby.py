#!/usr/bin/env python3
"""Builds assets/sprites/lobby.spr: the two-player mode's pictures.

`lobby_host` and `lobby_join` are the title's lobby buttons, in the style of its other small buttons
(a house: host a game at home; an arrow into a door: join one). `lobby_waiting` is the waiting
screen's animation: two little players, one each side, a signal hopping from one to the other and
back. `chat_button` opens the chat's prompt, `chat_line` is the strip of the chat box behind each
line, `playerlist_panel` the board the player list is written on. The game writes every text.

Shapes and palette come from make_overlays.py (and through it make_continue.py and make_shop.py).

Run it from anywhere: python3 tools/art/make_lobby.py
"""
import drawing
import make_overlays as mo
import make_shop as ms
import sprfile

HOUSE = ["....W....", "...WWW...", "..WWWWW..", ".WWWWWWW.", "WWWWWWWWW", ".WW...WW.", ".WW.W.WW.",
         ".WW.W.WW."]
DOOR = ["....WWWW", "..W.W..W", "WWWWW..W", "..W.W..W", "....W.WW", "....W..W", "....WWWW"]
BUBBLE = [".WWWWWWW.", "WWWWWWWWW", "WW.W.W.WW", "WWWWWWWWW", ".WWWWWWW.", "..WW.....", ".W......."]

# A little player facing right, 7 x 10 in the overlays' colours: a red cap, a face, a blue body.
PLAYER = [
    "..rrr..",
    ".rrrrr.",
    ".OOOO..",
    ".OKOO..",
    ".OOOO..",
    "..ff...",
    ".ffff..",
    ".ffff..",
    "..f.f..",
    ".KK.KK.",
]
SIGNAL = [".CC.", "CddC", "CddC", ".CC."]
WAIT_W, WAIT_H = 60, 22
HOPS = 8  # frames of the signal's way across; the animation goes there and back


def mirrored(rows):
    return [r[::-1] for r in rows]


def waiting():
    frames = []
    left_x, right_x, feet = 2, WAIT_W - 9, WAIT_H - 10
    path = list(range(HOPS)) + list(range(HOPS - 1, -1, -1))
    for step in path:
        img = drawing.blank(WAIT_W, WAIT_H)
        drawing.stamp(img, PLAYER, left_x, feet)
        drawing.stamp(img, mirrored(PLAYER), right_x, feet)
        # the signal arcs from one head to the other
        t = step / (HOPS - 1)
        x = round(left_x + 6 + t * (right_x - left_x - 10))
        y = round(feet - 2 - 12 * 4 * t * (1 - t))
        drawing.stamp(img, SIGNAL, x, max(0, y))
        frames.append(drawing.rows(drawing.outline(img)))
    return frames


def strip():
    return [drawing.rows(ms.plate(156, 6))]


def main():
    out = [
        "# The lobby buttons, the waiting screen, the chat's button and box and the player list's board.",
        "# Made by tools/art/make_lobby.py: edit that and run it again rather than this file.",
        "",
        mo.sprite("lobby_host", mo.small(mo.GREEN, HOUSE), "the title's button that hosts a two-player game"),
        mo.sprite("lobby_join", mo.small(mo.SKY, DOOR), "the title's button that joins a two-player game"),
        mo.sprite("lobby_waiting", waiting(), "the waiting screen: a signal hopping between two players"),
        mo.sprite("chat_button", mo.small(mo.BLUE, BUBBLE), "opens the chat's prompt"),
        mo.sprite("chat_line", strip(), "the chat box's strip behind a line"),
        mo.sprite("playerlist_panel", [drawing.rows(ms.plate(75, 28))], "the player list's board"),
    ]
    sprfile.write("lobby.spr", "\n".join(out))


if __name__ == "__main__":
    main()
