#!/usr/bin/env python3
"""(l) Last year's return brought in from the Start step: on a first start,
Welcome, then "A new return" and its Transfer... button open the file
dialog; the sample 1997 return typed there fills the new return, the step
shows "Data you transferred", and the printed Form 1040 carries last year's
names, address and filing status."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_page_texts, run  # noqa: E402

# The middle of "A new return"'s Transfer... button in the main frame.
TRANSFER_BUTTON = (126, 269)


def scenario(s):
    sample = os.path.join(s.home, "smith1997.tax")
    shutil.copyfile(os.path.join(s.program_dir, "samples", "smith1997.tax"), sample)
    s.start_program()
    s.wait_main_title("Calvarin")
    s.next_page("a-new-return", "Return")
    # Transfer..., clicked: the button's middle, from the main frame's corner.
    s.click_at(*TRANSFER_BUTTON, wid=s.main_window())
    s.wait_for_window("Select Return to Transfer from")
    s.settle()
    s.type(sample)
    s.next_page("data-you-transferred", "Return", timeout=60)
    s.screenshot("data-you-transferred", force=True)

    page = pdf_page_texts(s.print_return())[0]
    for value in ("John Q.", "Smith", "Mary A.", "1414 Elm Street", "Springfield", "123-45-6789"):
        s.check(value in page, f"{value!r} of last year's return is not on the printed Form 1040", go_on=True)
    s.exit_program()


run("transfer_start_step", scenario)
