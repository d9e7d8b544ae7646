#!/usr/bin/env python3
"""Builds assets/sprites/shop.spr: the upgrades shop of the character select room.

`jump_upgrade` and `run_upgrade` are the level displays: a navy plate with the upgrade's symbol and
four sockets, frame N lighting N of them (frames 0 to 4). `upgrade_jump` and `upgrade_run` are the
buy buttons: a raised button with a coin on its left; the game writes the price (or MAX) on the
plain part right of the coin, at 98 game pixels from the left edge, so nothing here draws digits.

The shapes reuse the corner profiles and edge shading of make_continue.py, in the same palette, so
the shop sits beside the continue offer and the unlock dialog without a seam.

Run it from anywhere: python3 tools/art/make_shop.py
"""
import drawing
import make_continue as mc
import sprfile

PALETTE = mc.PALETTE + [
    # the run upgrade's button: orange
    ("O", "ffc27a"), ("u", "f08a2c"), ("v", "b85a1a"), ("V", "6e3410"),
    ("W", "ffffff"),
]

DISPLAY_W, DISPLAY_H = 60, 16
BUTTON_W, BUTTON_H = 56, 18

# The symbols, white on the plate, with a dark drop under them.
JUMP = [
    "...WW...",
    "..WWWW..",
    ".WWWWWW.",
    "WWWWWWWW",
    "...WW...",
    "...WW...",
    "...WW...",
]
RUN = [
    "WW..WW..",
    ".WW..WW.",
    "..WW..WW",
    "...WW..W",
    "..WW..WW",
    ".WW..WW.",
    "WW..WW..",
]
COIN = [
    "..KKKK..",
    ".KCccdK.",
    "KCcddddK",
    "KcdCddDK",
    "KcdCddDK",
    "KddddDDK",
    ".KdDDDK.",
    "..KKKK..",
]


def plate(w, h):
    """The navy plate of make_continue's panel, at any size: a lit frame round a sunken field."""
    img = drawing.blank(w, h)
    d = drawing.depths(drawing.rounded(w, h, [3, 1, 1]))
    for (x, y), dep in d.items():
        # only the rings at depths 1 and 3 are lit or shaded; the deep field does not look
        s = drawing.side(d, (x, y)) if dep in (1, 3) else "mid"
        if dep == 0:
            ch = "K"
        elif dep == 1:
            ch = {"lit": "L", "shade": "M", "mid": "l"}[s]
        elif dep == 2:
            ch = "k"
        elif dep == 3:
            ch = {"lit": "q", "shade": "p", "mid": "P"}[s]
        else:
            ch = "P"
        img[y][x] = ch
    return img


def socket(img, x, y, lit):
    """A level socket, 8 x 8: a dark hole, or a gold stud when the level is owned."""
    rows = COIN if lit else [
        "..KKKK..",
        ".KggggK.",
        "KggqqggK",
        "KgqqqqGK",
        "KgqqqqGK",
        "KggqqGGK",
        ".KgGGGK.",
        "..KKKK..",
    ]
    drawing.stamp(img, rows, x, y)


def display(symbol):
    frames = []
    for level in range(5):
        img = plate(DISPLAY_W, DISPLAY_H)
        drawing.stamp(img, drawing.with_shadow(symbol, "k"), 5, 4)
        for i in range(4):
            socket(img, 18 + i * 10, 4, i < level)
        frames.append(["".join(r) for r in img])
    return frames


def buy_button(colours):
    img = drawing.raised_button(BUTTON_W, BUTTON_H, *colours)
    drawing.stamp(img, COIN, 8, 4)
    return [["".join(r) for r in img]]


def main():
    def block(name, frames, comment):
        return sprfile.sprite_block(name, frames, use="base", palette=PALETTE, comment=comment)

    out = [
        "# The upgrades shop: level displays (frame = level) and buy buttons (the game writes the price).",
        "# Made by tools/art/make_shop.py: edit that and run it again rather than this file.",
        "",
        block("jump_upgrade", display(JUMP), "the jump upgrade's level, 0 to 4"),
        block("run_upgrade", display(RUN), "the run upgrade's level, 0 to 4"),
        block("upgrade_jump", buy_button(("A", "a", "e", "E")), "buys the next jump level"),
        block("upgrade_run", buy_button(("O", "u", "v", "V")), "buys the next run level"),
    ]
    sprfile.write("shop.spr", "\n".join(out))


if __name__ == "__main__":
    main()
