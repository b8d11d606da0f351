"""The board on the screens of the chain's PCs and laptops: at 1024x768,
1280x1024 and 1366x768 every figure's text lies whole inside what can be seen
of it (its label, the scroll box's viewport, the window and the screen).
A screenshot of each is kept under the build folder's journeys/telas-*.
Under Wine, whose session has one display, the host's window takes each size."""

import re

from harness import WINE, Session, check, run

ADDR = "127.0.0.175"
SIZES = [(1024, 768)] if WINE else [(1024, 768), (1280, 1024), (1366, 768)]


def inside(inner, outer):
    # The glyphs' tight box reaches past what reads: a pixel of antialiasing, and
    # an italic last digit's slant; a cut digit loses far more than two pixels.
    x, y, w, h = inner[0] + 2, inner[1] + 2, inner[2] - 4, inner[3] - 4
    ox, oy, ow, oh = outer
    return ow > 0 and oh > 0 and x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def cut_figures(board):
    cut = []
    for w in board["widgets"]:
        if "/SCContent/" not in w["path"] or not re.fullmatch(r"Label\d+", w["name"]):
            continue
        if not w.get("accessibleName") or "inkRect" not in w:
            continue
        # The text drawn is the whole figure the label names (nothing elided)...
        named = w["accessibleName"].rsplit(": ", 1)[-1]
        # ...and its glyphs lie inside what is seen of the label.
        if w["text"] != named or not inside(w["inkRect"], w["visible"]):
            cut.append(w)
    return cut


def journey():
    failures = []
    for width, height in SIZES:
        with Session(f"telas-{width}x{height}", ADDR, screen=(width, height)) as s:
            # The host's window takes the whole screen, as a maximised one does
            # (krv-host opens at 1400x900 at most).
            s.xdotool("windowsize", s.board()["winId"], width, height)
            board = s.wait(lambda: (lambda b: b if b["rect"][2:] == [width, height] else None)(
                s.board()), 15, f"a janela do KRV ocupar {width}x{height}")
            s.screenshot(f"quadro-{width}x{height}.png")
            cut = cut_figures(board)
            if cut:
                shown = [f"{w['accessibleName']} (texto em {w['inkRect']}, visível "
                         f"{w['visible']})" for w in cut[:4]]
                failures.append(f"{width}x{height}: {len(cut)} figuras cortadas ou fora da vista: "
                                + "; ".join(shown))
    check(not failures, "o quadro na tela:\n  " + "\n  ".join(failures))


if __name__ == "__main__":
    run(journey)
