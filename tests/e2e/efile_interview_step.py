#!/usr/bin/env python3
"""A return filed through the interview's File & Print step: with "File
this return electronically" ticked the step offers "File electronically"
(Alt+F on the page, not the File menu), which leads through the filing
check and the state page to the send page; the progress window shows while
the server holds each exchange; the window title keeps the program's name
after the filing saved the return, and the status check right after the
filing asks nothing."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402
from efile_steps import check_status, file_from_send_page  # noqa: E402


def scenario(s):
    s.start_server("--hold", "1")
    path = s.copy_return("step.tax")
    s.start_program(path)
    s.wait_main_title("step.tax - Calvarin")
    s.next_page("file-and-print", "alt+6")
    s.next_page("filing-check", "alt+f")
    s.next_page("state-page", "Return")
    s.next_page("send-page", "alt+f")
    file_from_send_page(s, watch_progress=True)
    s.check(s.main_title() == "step.tax - Calvarin", f"the title after the filing's save is {s.main_title()!r}")
    check_status(s)
    s.check(not s.dialogs(), f"the status check right after the filing left a window open: {s.titles()}")
    s.exit_program(answer="n")


run("efile_interview_step", scenario)
