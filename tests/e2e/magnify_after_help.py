#!/usr/bin/env python3
"""On Form 1040 in the forms view, the help window opened by F1 and closed
by its close button: Forms > Magnify is not greyed (it was, until another
form was opened), and its 140% widens the page past the window, which then
shows its horizontal scroll bar."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, white_share  # noqa: E402

# The help window's close button (its middle, relative to the help window).
HELP_CLOSE = (519, 55)


def scenario(s):
    path = s.copy_return("magnify-help.tax")
    s.start_program(path)
    s.wait_main_title("magnify-help.tax - Calvarin")
    s.open_forms_view()
    s.key("F1")
    help_window = s.wait_for_window(s.HELP_TITLES)
    s.settle()
    s.screenshot("help")
    s.click_at(*HELP_CLOSE, wid=help_window)
    s.wait_no_window(s.HELP_TITLES)
    s.settle()
    s.check(white_share(s.scroll_bar_strip()) > 0.5, "at 100% the strip above the status bar does not show the page")

    # Forms > Magnify (its submenu opens only when it is not greyed), then
    # 140%, five items below Fit Page.
    s.step("forms-menu", "alt+o")
    s.step("magnify-menu", "m")
    s.key(*(["Down"] * 5), "Return")
    s.settle()
    s.screenshot("form-1040-140")
    share = white_share(s.scroll_bar_strip())
    s.check(share < 0.2, f"Forms > Magnify > 140% after the help window did nothing ({share:.2f} white where the "
            "scroll bar goes)", go_on=True)
    s.exit_program()


run("magnify_after_help", scenario)
