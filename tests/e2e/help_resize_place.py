#!/usr/bin/env python3
"""The help window keeps the reader's place in its text when it is made
wider: the IRS Publications' "Business income" (opened from the Tax Help of
line 12 of Form 1040), scrolled down a line (its scroll bar's down arrow) in
a window 360 pixels wide, is still scrolled down by about that much of its
text when the window is made 380 pixels wide, where the text is still longer
than its pane; it does not jump back to its top. The FAQ text of Form 1040,
shown by the help texts' own view, does the same. The place is read from
the screen: the pane's picture is the picture of the text's top (one line
up) moved up."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, wait_until  # noqa: E402


# The FAQ and IRS Publications tabs down the right of the help window
# (relative to its frame at the layout's size, which it is given back).
FAQ_TAB, PUBS_TAB = (523, 109), (523, 187)
LAYOUT_SIZE = (588, 451)
# The sizes the window is made: narrow, then a little wider, both low enough
# for the topic to be longer than the pane.
NARROW, WIDER, HEIGHT = 360, 380, 260
WHITE = (255, 255, 255)


def resize(s, wid, width, height):
    s._xdotool("windowsize", wid, str(width), str(height))
    wait_until(lambda: (s.geometry(wid) or (0, 0, 0, 0))[2:] == (width, height), 10,
               f"the help window to become {width} x {height}")
    s.settle()


def text_pane(s, wid, shot):
    """The help text's pane (its white area, left of its scroll bar) in a
    screenshot of the text's top, as a box on the screen: the longest white
    run down a column a little in from the window's left edge, left of the
    text (not the headings above it, nor a button's white edge), as wide as
    its second row (blank above the first line) is white."""
    x, y, w, h = s.geometry(wid)
    runs = []
    for cx in (12, 14, 16):
        column = [shot.getpixel((x + cx, y + dy)) == WHITE for dy in range(h)] + [False]
        start = 0
        for dy, white in enumerate(column):
            if not white:
                runs.append((dy - start, start, dy, cx))
                start = dy + 1
    _, top, bottom, left = max(runs)
    right = left
    while left > 0 and shot.getpixel((x + left - 1, y + top + 1)) == WHITE:
        left -= 1
    while right < w and shot.getpixel((x + right, y + top + 1)) == WHITE:
        right += 1
    return (x + left, y + top, x + right, y + bottom)


def inked_rows(picture):
    """Which rows of the picture hold ink (a pixel darker than mid-grey):
    the pattern of its lines of text, whatever the weight of their strokes."""
    width, height = picture.size
    grey = picture.convert("L").load()
    return [any(grey[x, y] < 128 for x in range(width)) for y in range(height)]


def shift_between(scrolled, top):
    """How far up the scrolled picture shows the picture of the text's top:
    the shift (in rows) at which their lines of text match best, and the
    share of rows that differ there."""
    a, b = inked_rows(scrolled), inked_rows(top)
    best = (None, 1.0)
    for d in range(0, len(b) // 2):
        rows = len(b) - d
        share = sum(1 for y in range(rows) if a[y] != b[y + d]) / rows
        if share < best[1]:
            best = (d, share)
    return best


def click_and_wait(s, x, y, what):
    """Clicks at x, y on the screen and waits for the screen to change and
    settle."""
    before = s.grab().tobytes()
    s.click_at(x, y)
    wait_until(lambda: s.grab().tobytes() != before, 20, what)
    s.settle()


def keeps_place(s, help_window, label):
    """Makes the help window narrow, scrolls its text down a line (the down
    arrow at the foot of the text's scroll bar), makes it a little wider and
    checks from the screen that the text is still scrolled by about a line;
    ends scrolled back to the top (the up arrow) at the layout's size."""
    resize(s, help_window, NARROW, HEIGHT)
    s.screenshot(f"{label}-narrow")
    left, top, right, bottom = text_pane(s, help_window, s.grab().convert("RGB"))
    click_and_wait(s, right + 8, bottom - 8, f"the text of {label} to scroll down a line")
    s.screenshot(f"{label}-line-down")
    resize(s, help_window, WIDER, HEIGHT)
    scrolled = s.grab().convert("RGB")
    s.screenshot(f"{label}-wider")
    # A line up from about a line down is the text's top: the up arrow at
    # the head of the scroll bar, which moved with the window's right edge.
    click_and_wait(s, right + WIDER - NARROW + 8, top + 8, f"the text of {label} to scroll back up")
    s.screenshot(f"{label}-top")
    top = s.grab().convert("RGB")
    box = text_pane(s, help_window, top)
    scrolled, top = scrolled.crop(box), top.crop(box)
    s.check(scrolled.tobytes() != top.tobytes(),
            f"made wider, the help window showed the top of {label}: the place scrolled to was lost")
    shift, differ = shift_between(scrolled, top)
    s.check(differ < 0.1, f"the wider window does not show {label} moved up ({differ:.0%} of rows differ)")
    # One line down (16 pixels) at 360 pixels is a little less at 380 when
    # the text has fewer lines there.
    s.check(shift is not None and 6 <= shift <= 16,
            f"the wider window shows {label} scrolled by {shift} pixels, not by about a line")
    resize(s, help_window, *LAYOUT_SIZE)


def scenario(s):
    path = s.copy_return("help.tax")
    s.start_program(path)
    s.wait_main_title("help.tax - Calvarin")
    s.open_forms_view()
    s.go_to_line(("Home", "7", *(["Down"] * 6)))  # line 12, six lines below line 7
    s.key("F1")
    help_window = s.wait_for_window("Tax Help")
    s.settle()
    s.click_at(*PUBS_TAB, wid=help_window)
    s.wait_for_window("Business income")
    s.settle()
    s.screenshot("business-income")
    keeps_place(s, help_window, "the book's topic")

    # The help texts' own view: the questions about Form 1040.
    s.click_at(*FAQ_TAB, wid=help_window)
    s.wait_for_window("Frequently Asked Questions")
    s.settle()
    s.screenshot("faq")
    keeps_place(s, help_window, "the questions")

    s.key("alt+f", "x")  # the help window's File > Exit
    s.wait_no_window(s.HELP_TITLES)
    s.settle()
    s.exit_program()


run("help_resize_place", scenario)
