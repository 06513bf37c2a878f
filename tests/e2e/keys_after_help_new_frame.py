#!/usr/bin/env python3
"""Keys reach the program while the pointer is off its windows, after the
window that had the keyboard went: on a display without a window manager,
the help window opened by F1, clicked (which gives it the keyboard) and
closed, Ctrl+A typed with the pointer over no window of the program opens
Go > Open a Form; then File > New Tax Return (Ctrl+N) makes the main frame
again, and Ctrl+A, still with the pointer away, opens it in the new frame."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import Failure, run  # noqa: E402

# The help window's close button and a spot on its caption (relative to
# the help window).
HELP_CLOSE = (519, 55)
HELP_CAPTION = (150, 8)
# Places on the 1024 x 768 screen where the pointer may rest, the first
# over no window of the program being taken.
SPOTS = ((1020, 764), (1020, 4), (4, 764), (4, 4), (512, 764), (1020, 384))


def pointer_away(s):
    """Moves the pointer where no window of the program lies; answers the
    spot."""
    places = [s.geometry(wid) for wid, _ in s.windows()]
    for x, y in SPOTS:
        if not any(p and p[0] <= x < p[0] + p[2] and p[1] <= y < p[1] + p[3] for p in places):
            s._xdotool("mousemove", str(x), str(y))
            under = re.search(r"WINDOW=(\d+)", s._xdotool("getmouselocation", "--shell"))
            shown = {wid for wid, _ in s.windows()}
            if not under or under.group(1) not in shown:
                return x, y
    raise Failure(f"no place on the screen is free of the program's windows: {places}")


def focus(s):
    return s._xdotool("getwindowfocus", check=False).strip()


def keys_away(s, *keys):
    """Presses keys as X sends them, the pointer left off the program's
    windows (the session's own key() rests it on the main frame first)."""
    s._xdotool("key", "--delay", "40", *keys)


def open_form_away(s, label):
    """Ctrl+A with the pointer away must bring Go > Open a Form; Escape
    closes it again."""
    spot = pointer_away(s)
    s.settle()
    keys_away(s, "ctrl+a")
    try:
        s.wait_for_window("Open Form", timeout=10)
    except Failure:
        raise Failure(f"{label}: Ctrl+A with the pointer at {spot} reached nothing (the X keyboard focus is "
                      f"{focus(s)!r}; the program's windows: {s.windows()})")
    s.settle()
    s.screenshot(label)
    keys_away(s, "Escape")
    s.wait_no_window("Open Form")
    s.settle()


def scenario(s):
    path = s.copy_return("keys-new-frame.tax")
    s.start_program(path)
    s.wait_main_title("keys-new-frame.tax - Calvarin")
    s.open_forms_view()
    s.key("F1")
    help_window = s.wait_for_window(s.HELP_TITLES)
    s.settle()
    # A click gives the help window the keyboard; closing it takes the
    # keyboard away with it.
    s.click_at(*HELP_CAPTION, wid=help_window)
    s.settle()
    s.click_at(*HELP_CLOSE, wid=help_window)
    s.wait_no_window(s.HELP_TITLES)
    s.settle()
    open_form_away(s, "open-form-after-help")

    old_frame = s.main_window()
    keys_away(s, "ctrl+n")
    # The new return's frame replaces the old one.
    s.wait_main_title("Calvarin", timeout=20)
    s.settle()
    s.check(s.main_window() != old_frame, "File > New Tax Return did not make the main frame again", go_on=True)
    s.screenshot("new-return")
    open_form_away(s, "open-form-in-new-frame")
    s.exit_program()


run("keys_after_help_new_frame", scenario)
