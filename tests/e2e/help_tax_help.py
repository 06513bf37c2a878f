#!/usr/bin/env python3
"""F1 on line 7 of Form 1040 opens that line's Tax Help in the help window;
Print Topic prints it to the PDF printer, says so, and the PDF, named after
the topic, holds its text. The FAQ tab then shows the questions about Form
1040, a text longer than the window, which Page Down, Up, End and Home scroll;
the Contents button along the top shows Program Help and the Back button
beside it the questions again; the IRS Publications tab opens the book at
its topic for line 7; and the close button near the top right corner closes
the help window."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run, wait_until  # noqa: E402


# Places in the help window (relative to its frame, 1024 x 768 screen): the
# tabs down the right side, 26 pixels apart from Program Help's, and the
# help text's area (the frame less an inset: left, top, right, bottom).
TAB_X, FIRST_TAB_Y, TAB_STEP = 523, 83, 26
FAQ_TAB, PUBS_TAB = 1, 4
TEXT_INSET = (13, 113, 120, 14)
# The buttons along the top and the close button (their middles, relative to
# the frame).
BACK_BUTTON, CONTENTS_BUTTON, CLOSE_BUTTON = (44, 57), (186, 57), (519, 55)


def scenario(s):
    path = s.copy_return("help.tax")
    s.start_program(path)
    s.wait_main_title("help.tax - Calvarin")
    s.open_forms_view()
    s.go_to_line(("Home", "7"))
    s.screenshot("line-7")
    s.key("F1")
    help_window = s.wait_for_window("Tax Help")
    s.settle()
    s.screenshot("tax-help")
    pdf = s.print_help_topic()
    text = pdf_text(pdf)
    s.check("Wages, salaries, tips" in text, f"the printed Tax Help of line 7 lacks its title: {text[:400]!r}")
    s.check(os.path.basename(pdf).startswith("Wages"), f"the PDF is named {os.path.basename(pdf)!r}, not after the topic")

    # The keys scroll the help text (some pages long): Page Down scrolls it,
    # more of them reach its end, Up shows a line before it, End the end
    # again and Home the top.
    s.click_at(TAB_X, FIRST_TAB_Y + FAQ_TAB * TAB_STEP, wid=help_window)
    s.wait_for_window("Frequently Asked Questions")
    s.settle()
    s.screenshot("faq-form-1040")
    top = s.window_pixels(help_window, TEXT_INSET)
    s.step("page-down", "Next")
    down = s.window_pixels(help_window, TEXT_INSET)
    s.check(down != top, "Page Down did not scroll the FAQ text")
    for _ in range(5):
        s.step("page-down-more", "Next", change=False)
        further = s.window_pixels(help_window, TEXT_INSET)
        if further == down:
            break
        down = further
    s.check(further == down, "Page Down did not reach the end of the FAQ text")
    s.step("line-up", "Up")
    s.check(s.window_pixels(help_window, TEXT_INSET) != down, "Up did not scroll the FAQ text back by a line")
    s.step("end", "End")
    s.check(s.window_pixels(help_window, TEXT_INSET) == down, "End did not scroll the FAQ text to its end")
    s.step("home", "Home")
    s.check(s.window_pixels(help_window, TEXT_INSET) == top, "Home did not bring back the top of the FAQ text")

    # Contents shows Program Help; Back brings the questions again.
    s.click_at(*CONTENTS_BUTTON, wid=help_window)
    s.wait_for_window("Program Help")
    s.settle()
    s.screenshot("contents")
    s.click_at(*BACK_BUTTON, wid=help_window)
    s.wait_for_window("Frequently Asked Questions")
    s.settle()
    s.screenshot("back-to-faq")

    # The book's topic for line 7.
    s.click_at(TAB_X, FIRST_TAB_Y + PUBS_TAB * TAB_STEP, wid=help_window)
    s.wait_for_window("Wages, salaries and tips")
    s.settle()
    s.screenshot("pub-wages")

    s.click_at(*CLOSE_BUTTON, wid=help_window)
    s.wait_no_window("Wages, salaries and tips")
    s.settle()
    s.screenshot("help-closed")
    s.check(s.find_window(s.HELP_TITLES) is None, "a help window is still shown after its close button")


run("help_tax_help", scenario)
