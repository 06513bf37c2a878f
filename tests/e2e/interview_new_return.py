#!/usr/bin/env python3
"""(a) A new return made through the interview: name, SSN, filing status
Single, 6a checked and one W-2 of 45,000 with 5,200 withheld. The return
owes $2,166 (1998 tax 7,366 on 38,050 taxable): the test saves it (the other
scenarios start from this file), prints it and reads line 68 of the printed
Form 1040."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run  # noqa: E402


def scenario(s):
    # A first start without a last return opens a new, untitled one on the
    # Start step's Welcome page.
    s.start_program()
    s.wait_main_title("Calvarin")
    s.screenshot("welcome")
    s.walk_to_w2_amounts("John Q", "Public", "123456789")
    s.type("45000")
    s.key("Tab")
    s.type("5200")
    s.step("w2-amounts-typed", "Tab", change=False)

    # Saving the untitled return (Ctrl+S) asks for its name.
    path = os.path.join(s.home, "W2.tax")
    s.save_as(path, keys=("ctrl+s",))
    shared = os.path.join(s.root, "return")
    os.makedirs(shared, exist_ok=True)
    shutil.copyfile(path, os.path.join(shared, "W2.tax"))

    pages = pdf_page_texts(s.print_return())
    form = page_with(pages, r"AMOUNT YOU OWE")
    s.check(form is not None, "no printed page carries line 68, the amount you owe")
    for typed in ("John Q", "Public", "123-45-6789"):
        s.check(typed in pages[0], f"{typed!r} typed in the interview is not on the printed Form 1040", go_on=True)
    s.check(line_amount(pages[0], "7") == "45,000", f"line 7 reads {line_amount(pages[0], '7')!r}, not 45,000")
    owe = line_amount(pages[form], "68")
    s.check(owe == "2,166", f"line 68, the amount you owe, reads {owe!r}, not 2,166")
    s.exit_program()


run("interview_new_return", scenario)
