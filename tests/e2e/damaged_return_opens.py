#!/usr/bin/env python3
"""A damaged return opens and saves: a return whose first name is stored
as "Thrif" and a zero byte (e2e.damaged_return_make writes it) opened with
File > Open tells the user that a text was shortened; after OK, 1234 typed
into line 10 and File > Save succeed, the notice names the file kept beside
it, and the kept file is the damaged one byte for byte. The program started
again on the saved return opens it without a message and prints "Thrif" as
the first name and 1,234 on line 10."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run, wait_until  # noqa: E402


def scenario(s):
    path = s.copy_return("damaged.tax", ("damaged", "damaged.tax"), "e2e.damaged_return_make")
    with open(path, "rb") as f:
        damaged = f.read()
    kept = path + ".bak"

    s.start_program(s.copy_return("start.tax"))
    s.wait_main_title("start.tax - Calvarin")
    frame = s.main_window()
    s.key("alt+f", "o")
    s.wait_for_window("Open Tax Return")
    s.settle()
    s.type(path)
    s.key("Return")
    # "Some information of this tax return was damaged: a text has been
    # shortened ...", a message of the program's own.
    wait_until(lambda: s._messages_beside(frame), 30, "the message that a text was shortened")
    s.settle()
    s.screenshot("text-shortened")
    s.key("Return")
    s.wait_main_title("damaged.tax - Calvarin", timeout=30)
    s.settle()

    s.open_forms_view()
    s.go_to_line(("Home", "1"))  # line 10
    s.type("1234")
    s.step("line-10-typed", "Tab", change=False)
    frame = s.main_window()
    s.key("ctrl+s")
    # The save keeps the file as it was opened and says so in a notice.
    notice = s.wait_for_window("Save Tax Return", timeout=30)
    s.settle()
    s.screenshot("kept-notice")
    s.key("Return")
    s.wait_no_window("Save Tax Return")
    s.settle()
    s.check(not s._messages_beside(frame), "a message followed the save (the save failed?)")
    s.check(notice is not None and os.path.exists(kept), f"no {os.path.basename(kept)} beside the saved return")
    with open(kept, "rb") as f:
        s.check(f.read() == damaged, "the kept file is not the damaged return as it was opened", go_on=True)
    with open(path, "rb") as f:
        s.check(f.read() != damaged, "the saved return is the damaged file unchanged")
    s.exit_program()

    # Started again on the saved return: no message, the shortened name and
    # the typed line 10.
    frame = s.start_program(path)
    s.wait_main_title("damaged.tax - Calvarin", timeout=30)
    s.settle()
    s.check(not s._messages_beside(frame), "the saved return opens with a message")
    s.screenshot("reopened")
    pages = pdf_page_texts(s.print_return())
    form = page_with(pages, r"Form\s+1040")
    s.check(form is not None, "Form 1040 was not printed")
    s.check(re.search(r"\bThrif\b", pages[form]) is not None and "Thrift" not in pages[form],
            "the printed Form 1040 does not show the shortened first name Thrif")
    s.check(line_amount(pages[form], "10") == "1,234", "the printed line 10 is not the typed 1,234")
    s.exit_program()


run("damaged_return_opens", scenario)
