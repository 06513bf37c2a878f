#!/usr/bin/env python3
"""Only looking changes nothing the user must save: a saved return reopened,
its forms viewed (Form 1040, then the W-2 by Go > My Forms), the field's
help (F1) opened and closed, and the return printed; File > Exit then ends the program without asking to save, and the
return file is byte for byte as it was."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402


def scenario(s):
    path = s.copy_return("looked.tax")
    with open(path, "rb") as f:
        before = f.read()
    s.start_program(path)
    s.wait_main_title("looked.tax - Calvarin")
    s.open_forms_view()
    # Go > My Forms: the W-2 under Form 1040.
    s.key("ctrl+m")
    s.wait_for_window("Open Form")
    s.settle()
    s.key("Down", "Return")
    s.wait_no_window("Open Form")
    s.settle()
    s.screenshot("w2")
    # The help of the field (F1), closed by its window's close box.
    s.key("F1")
    helper = s.wait_for_window("Tax Help")
    s.settle()
    s.screenshot("help")
    _, _, width, _ = s.geometry(helper)
    s.click_at(width - 12, 11, wid=helper)
    s.rest_pointer()
    s.wait_no_window("Tax Help")
    s.settle()
    s.print_return()
    asked = s.exit_program()
    s.check(not asked, "File > Exit asked to save a return that was only looked at and printed")
    with open(path, "rb") as f:
        s.check(f.read() == before, "the return file changed without being saved")


run("look_no_save_question", scenario)
