#!/usr/bin/env python3
"""(b) Keys go to the form the user sees: in the forms view, with Form
1040's field editor on line 10, Forms > Forms in Use > W-2 > OK brings up the
W-2 with its editor on box 1; 50000 typed there and Tab land in the W-2's
box 1 (line 7 follows), not in the 1040's line 10."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run  # noqa: E402


def scenario(s):
    path = s.copy_return("typing.tax")
    s.start_program(path)
    s.wait_main_title("typing.tax - Calvarin")
    s.open_forms_view()
    # Go > Line (Ctrl+L): the list's first line starting with "1" is
    # "10 Taxable refunds...".
    s.key("ctrl+l")
    s.wait_for_window("Select Line")
    s.settle()
    s.key("Home", "1", "Return")
    s.wait_no_window("Select Line")
    s.settle()
    s.screenshot("1040-line-10")
    # Forms in Use is a list of several choices.
    s.open_w2_from_forms_in_use()
    s.screenshot("w2-shown")
    # Box 1 shows 45,000: select it and type over it.
    s.key("Home", "shift+End")
    s.type("50000")
    s.step("typed", "Tab", change=False)

    pages = pdf_page_texts(s.print_return())
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    w2 = page_with(pages, r"Wage and Tax Statement")
    s.check(first is not None and w2 is not None, "Form 1040 or the W-2 was not printed")
    line10 = line_amount(pages[first], "10")
    s.check(line10 == "", f"the 1040's line 10 took the keys meant for the W-2: it reads {line10!r}",
            fault=1, go_on=True)
    s.check("50,000" in pages[w2] and "45,000" not in pages[w2],
            "the W-2's box 1 does not hold 50,000", fault=1, go_on=True)
    s.check(line_amount(pages[first], "7") == "50,000",
            f"line 7 reads {line_amount(pages[first], '7')!r}, not the W-2's 50,000",
            fault=1, go_on=True)
    s.exit_program()


run("forms_in_use_typing", scenario)
