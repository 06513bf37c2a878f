#!/usr/bin/env python3
"""(g) Go > My Forms (Ctrl+M): in the Open Form dialog the W-2 is chosen with
the Down arrow and Enter, and the W-2 opens. The form shown is read back by
printing the form one is working in (the Printing dialog's own choice)."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_page_texts, run  # noqa: E402


def scenario(s):
    path = s.copy_return("forms.tax")
    s.start_program(path)
    s.wait_main_title("forms.tax - Calvarin")
    s.key("ctrl+m")
    s.wait_for_window("Open Form")
    s.settle()
    # The list holds Form 1040 (chosen) and the W-2 under it.
    s.step("w2-chosen", "Down", change=False)
    s.key("Return")
    s.wait_no_window("Open Form")
    s.settle()
    s.screenshot("opened")
    pages = pdf_page_texts(s.print_return(choice=()))
    printed = "\n".join(pages)
    is_w2 = re.search(r"Form\s+W-2", printed) and "Wage and Tax Statement" in printed
    is_1040 = "U.S. Individual Income Tax Return" in printed
    s.check(is_w2 and not is_1040,
            "the form opened is not the W-2 but " + ("Form 1040" if is_1040 else f"{printed[:200]!r}"),
            fault=2, go_on=True)
    # Printing went through the return's print records, so Exit may ask to
    # save: the answer is No.
    s.exit_program()


run("open_form_dialog", scenario)
