#!/usr/bin/env python3
"""One click in the help window acts though the main frame was in front, on
a display without a window manager: the help window opened from the
interview's Help > IRS Publications stays on top when Go > My Forms shows
the forms in the main frame again; then, each time after a click on the main
frame's caption, a single click on the help window's Contents button shows
the book's contents, and a single click on a topic's link there opens that
topic."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402

# Places relative to the help window: the Contents button along its top and,
# on the IRS Publications contents, the link "Who must file" (the first of
# its list). The help window's area below its caption, whose colour tells
# which window is active.
CONTENTS_BUTTON = (186, 57)
WHO_MUST_FILE_LINK = (94, 188)
BELOW_CAPTION = (0, 30, 0, 0)
# A spot on the main frame's caption.
MAIN_CAPTION = (400, 8)


def main_in_front(s):
    s.click_at(*MAIN_CAPTION, wid=s.main_window())
    s.settle()


def scenario(s):
    path = s.copy_return("click-after-main.tax")
    s.start_program(path)
    s.wait_main_title("click-after-main.tax - Calvarin")
    s.key("alt+h")
    s.settle()
    s.key("r")  # I&RS Publications, at the topic of the interview's field
    help_window = s.wait_for_window("Wages, salaries and tips")
    s.settle()
    shown = s.window_pixels(help_window, BELOW_CAPTION)
    s.screenshot("help-from-interview")

    # The main frame shown again with the forms: the help window stays on top.
    s.open_forms_view()
    s.screenshot("forms-shown")
    s.check(s.window_pixels(help_window, BELOW_CAPTION) == shown,
            "the help window went behind the main frame when it showed the forms")

    main_in_front(s)
    s.screenshot("main-in-front")
    s.click_at(*CONTENTS_BUTTON, wid=help_window)
    s.wait_for_window("IRS Publications", timeout=10)
    s.settle()
    s.screenshot("contents-after-one-click")

    main_in_front(s)
    s.click_at(*WHO_MUST_FILE_LINK, wid=help_window)
    s.wait_for_window("Who must file", timeout=10)
    s.settle()
    s.screenshot("link-after-one-click")


run("help_click_after_main", scenario)
