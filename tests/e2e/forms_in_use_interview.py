#!/usr/bin/env python3
"""Forms > Forms in Use in the interview: the W-2 chosen there and OK open
it, so that it is the form one works in (printing that form prints the
W-2)."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_page_texts, run  # noqa: E402


def scenario(s):
    path = s.copy_return("interview.tax")
    s.start_program(path)
    s.wait_main_title("interview.tax - Calvarin")
    s.screenshot("interview")
    # Forms in Use is a list of several choices.
    s.open_w2_from_forms_in_use()
    s.screenshot("after-ok")
    pages = pdf_page_texts(s.print_return(choice=()))
    printed = "\n".join(pages)
    is_w2 = re.search(r"Form\s+W-2", printed) and "Wage and Tax Statement" in printed
    is_1040 = "U.S. Individual Income Tax Return" in printed
    s.check(is_w2 and not is_1040, "the form one works in after Forms in Use > W-2 > OK is not the W-2 but " +
            ("Form 1040" if is_1040 else f"{printed[:200]!r}"), fault=3, go_on=True)
    s.exit_program()


run("forms_in_use_interview", scenario)
