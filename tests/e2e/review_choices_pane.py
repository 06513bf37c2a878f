#!/usr/bin/env python3
"""Review > Review... asks which reviews to run in "Final Review Choices",
whose check boxes stand in a sunken pane: on the screen a line of button
shadow runs over a line of black along the pane's top, with the boxes inside
it; Enter (Review) runs the reviews picked and closes the dialog."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402

SHADOW, BLACK = (128, 128, 128), (0, 0, 0)


def runs(row, colour, least):
    """The runs of at least `least` pixels of the colour in a row: [(start, end)]."""
    out, start = [], None
    for x, pixel in enumerate(row + [None]):
        if pixel == colour and start is None:
            start = x
        elif pixel != colour and start is not None:
            if x - start >= least:
                out.append((start, x))
            start = None
    return out


def sunken_top(picture, least=100):
    """The row of a sunken pane's top edge in the picture (a run of shadow
    over a run of black as long), or None."""
    width, height = picture.size
    px = picture.load()
    rows = [[px[x, y] for x in range(width)] for y in range(height)]
    for y in range(height - 1):
        for start, end in runs(rows[y], SHADOW, least):
            if all(rows[y + 1][x] == BLACK for x in range(start + 1, end - 1)):
                return y
    return None


def scenario(s):
    path = s.copy_return("review.tax")
    s.start_program(path)
    s.wait_main_title("review.tax - Calvarin")
    s.open_forms_view()
    s.key("alt+r")
    s.settle()
    s.key("r")
    dialog = s.wait_for_window("Final Review Choices")
    s.settle()
    s.screenshot("choices")
    x, y, w, h = s.geometry(dialog)
    picture = s.grab().convert("RGB").crop((x, y, x + w, y + h))
    s.check(sunken_top(picture) is not None, "the review choices dialog shows no sunken pane around its check boxes")
    s.key("Return")
    s.wait_no_window("Final Review Choices")
    s.settle()
    s.screenshot("reviewed")
    s.exit_program()


run("review_choices_pane", scenario)
