"""Writing the game's sprite files: the palette and sprite blocks every art script writes, and the
file itself in assets/sprites/ (the format is the one tools/art/sprlib.py and the game read)."""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "assets", "sprites")


def palette_lines(entries, indent="  "):
    """Palette entries as lines: (letter, colour) pairs, and (comment, None) for a comment line."""
    return [indent + key if colour is None else "%s%s %s" % (indent, key, colour) for key, colour in entries]


def palette_block(name, entries):
    """A named palette of its own at the top of a file, known to every later file."""
    return "\n".join(["palette " + name] + palette_lines(entries) + ["end"]) + "\n"


def sprite_block(name, frames, scale=4, origin=(0, 0), size=None, number=None, mask=None, use=None,
                 palette=None, palette_name=None, comment=None, notes=None):
    """One sprite: `frames` is a list of frames, each a list of row strings, all `size` (width,
    height; the first frame's when left out). `use` names the shared palettes it draws with and
    `palette` gives entries of one of its own (see palette_lines); `comment` goes on a line above
    it and `notes`, one per frame, above each frame."""
    w, h = size if size else (len(frames[0][0]), len(frames[0]))
    for f in frames:
        if len(f) != h or any(len(r) != w for r in f):
            raise SystemExit("%s: a frame is not %d x %d" % (name, w, h))
    lines = ["# " + comment] if comment else []
    lines.append("sprite " + name)
    if number is not None:
        lines.append("number %d" % number)
    lines += ["size %d %d" % (w, h), "scale %d" % scale, "origin %g %g" % tuple(origin)]
    if mask:
        lines.append("mask %d %d %d %d" % tuple(mask))
    if use:
        lines.append("use " + use)
    if palette is not None:
        lines.append("palette" + (" " + palette_name if palette_name else ""))
        lines += palette_lines(palette)
        lines.append("end")
    for i, f in enumerate(frames):
        if notes:
            lines.append("# " + notes[i])
        lines.append("frame")
        lines += f
        lines.append("end")
    lines.append("endsprite")
    return "\n".join(lines) + "\n"


def write(filename, text, folder=SPRITES):
    """Writes a sprite file into assets/sprites/ (or another folder)."""
    path = os.path.join(folder, filename)
    with open(path, "w") as f:
        f.write(text)
    print("wrote", path)
