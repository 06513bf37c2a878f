#!/usr/bin/env python3
"""A return opened from the recent-file list goes to the top of the list and
stays there: the return saved under a second name (Save As), then the first
one opened again by File > 2 and the program ended; started again, the
program opens that first return (not the one saved last) and the list still
starts with it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import Failure, run  # noqa: E402


def recent(s):
    values = s.ini_values("Recent File List")
    return [values[k] for k in sorted(values) if k.startswith("File") and values[k]]


def scenario(s):
    first = s.copy_return("first.tax")
    second = os.path.join(s.home, "second.tax")
    s.start_program(first)
    s.wait_main_title("first.tax - Calvarin")
    s.save_as(second)
    s.check(recent(s)[:2] == [second, first], f"after Save As the recent files are {recent(s)}")
    s.key("alt+f", "2")
    s.wait_main_title("first.tax - Calvarin")
    s.settle()
    s.check(recent(s)[:2] == [first, second], f"File > 2 did not move the return it opened to the top: {recent(s)}")
    asked = s.exit_program()
    s.check(not asked, "File > Exit asked to save a return only opened")

    s.start_program()
    s.wait_for_main()
    try:
        s.wait_main_title("first.tax - Calvarin", timeout=20)
    except Failure:
        pass
    s.settle()
    s.screenshot("started-again")
    s.check(s.main_title() == "first.tax - Calvarin",
            f"started again, the program opened {s.main_title()!r}, not the return opened last")
    s.check(recent(s)[:2] == [first, second], f"started again, the recent files are {recent(s)}", go_on=True)
    s.exit_program()


run("recent_file_order", scenario)
