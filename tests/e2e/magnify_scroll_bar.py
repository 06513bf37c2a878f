#!/usr/bin/env python3
"""Forms > Magnify > 140% on Form 1040 makes the page wider than its window:
the window shows its horizontal scroll bar at once, where the page at 100%
was drawn before (a strip of the old picture stayed there, with no bar), and
Forms > Magnify > 100% takes the bar away again."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, white_share  # noqa: E402


def magnify(s, label, downs):
    """Forms > Magnify, then the item `downs` below Fit Page."""
    s.key("alt+o")
    s.settle()
    s.key("m")
    s.settle()
    s.key(*(["Down"] * downs), "Return")
    s.settle()
    s.screenshot(label)


def scenario(s):
    path = s.copy_return("magnified.tax")
    s.start_program(path)
    s.wait_main_title("magnified.tax - Calvarin")
    s.open_forms_view()
    s.screenshot("form-1040-100")
    page = s.scroll_bar_strip()
    s.check(white_share(page) > 0.5, "at 100% the strip above the status bar does not show the page "
            f"({white_share(page):.2f} white)")

    magnify(s, "form-1040-140", 5)
    bar = s.scroll_bar_strip()
    s.check(bar.tobytes() != page.tobytes(), "at 140% the strip of the page at 100% stayed where the scroll bar goes")
    s.check(white_share(bar) < 0.2, f"at 140% no horizontal scroll bar is shown ({white_share(bar):.2f} white)")

    magnify(s, "form-1040-100-again", 3)
    again = s.scroll_bar_strip()
    s.check(white_share(again) > 0.5, "back at 100% the horizontal scroll bar stayed "
            f"({white_share(again):.2f} white)", go_on=True)
    s.exit_program()


run("magnify_scroll_bar", scenario)
