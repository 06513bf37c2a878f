#!/usr/bin/env python3
"""A question page taller than its pane scrolls with the mouse wheel, when
Next brings it and when a step tab brings it back: on "Form W-2 amounts"
(nine boxes) a turn of the wheel over the questions moves them both times.
The turn comes through the X server and the program's host, which the
headless tests leave out; a page put up while the step changes once kept
no scroll bar at all."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, wait_until  # noqa: E402

# The questions of the interview's page, relative to the main frame.
QUESTIONS = (30, 140, 520, 420)
# The "3. Interview" step tab, relative to the main frame.
INTERVIEW_TAB = (224, 57)


def questions(s):
    x, y, _, _ = s.geometry(s.main_window())
    left, top, right, bottom = QUESTIONS
    return s.grab().crop((x + left, y + top, x + right, y + bottom)).tobytes()


def turn_wheel(s, button, label):
    """Turns the wheel one notch over the questions (5 toward the user, 4
    away) and answers whether the questions moved."""
    before = questions(s)
    x, y, _, _ = s.geometry(s.main_window())
    s._xdotool("mousemove", str(x + 250), str(y + 250))
    s._xdotool("click", str(button))
    s.settle()
    s.screenshot(label)
    moved = questions(s) != before
    s.rest_pointer()
    return moved


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.walk_to_w2_amounts("Jane", "Roe", "987654321")
    s.check(turn_wheel(s, 5, "wheel-after-next"), "the wheel did not scroll the W-2 amounts reached by Next",
            go_on=True)
    turn_wheel(s, 4, "wheel-back")

    # Away to the first step and back by the Interview tab.
    s.next_page("start-step", "alt+1")
    before = s.page_title_band()
    x, y = INTERVIEW_TAB
    s.click_at(x, y, wid=s.main_window())
    wait_until(lambda: (band := s.page_title_band()) is not None and band != before, 30,
               "the Interview tab to bring its page back")
    s.settle()
    s.screenshot("back-by-tab")
    s.check(turn_wheel(s, 5, "wheel-after-tab"),
            "the wheel did not scroll the W-2 amounts brought back by the Interview tab")
    # The session ends the program: how it exits is the other scenarios'
    # business.


run("question_page_scroll", scenario)
