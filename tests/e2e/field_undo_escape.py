#!/usr/bin/env python3
"""On the W-2 in the forms view: 60000 typed over box 1's 45,000 and then
Escape show 45,000 again, as it was before the typing, and Tab keeps it; in
box 2, 7777 typed over 5,200 and Edit > Undo (Ctrl+Z) bring back the whole
5,200 (not the value less its last digit typed). The printed W-2 and Form
1040 lines 7 and 57 carry 45,000 and 5,200."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run  # noqa: E402

# The main frame less its status bar, whose prompt may change with the keys.
FRAME_INSET = (0, 0, 0, 30)


def scenario(s):
    path = s.copy_return("undo.tax")
    s.start_program(path)
    s.wait_main_title("undo.tax - Calvarin")
    s.open_forms_view()
    # The W-2 comes with its editor on box 1.
    s.open_w2_from_forms_in_use()
    s.step("box-1-selected", "Home", "shift+End", change=False)
    frame = s.main_window()
    before = s.window_pixels(frame, FRAME_INSET)

    s.type("60000")
    s.settle()
    s.screenshot("box-1-typed")
    s.check(s.window_pixels(frame, FRAME_INSET) != before, "60000 typed into box 1 did not show")
    s.step("box-1-escape", "Escape")
    s.check(s.window_pixels(frame, FRAME_INSET) == before,
            "Escape did not bring back box 1 as it was (45,000, selected)", go_on=True)
    s.step("box-2", "Tab", change=False)

    s.key("Home", "shift+End")
    s.type("7777")
    s.settle()
    s.step("box-2-undone", "ctrl+z")
    s.step("box-2-left", "Tab", change=False)

    pages = pdf_page_texts(s.print_return())
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    w2 = page_with(pages, r"Wage and Tax Statement")
    s.check(first is not None and w2 is not None, "Form 1040 or the W-2 was not printed")
    s.check("60,000" not in pages[w2] and "45,000" in pages[w2],
            "box 1 of the printed W-2 does not hold 45,000 after Escape", go_on=True)
    s.check("5,200" in pages[w2] and "777" not in pages[w2],
            "box 2 of the printed W-2 does not hold the whole 5,200 after Undo", go_on=True)
    s.check(line_amount(pages[first], "7") == "45,000",
            f"line 7 reads {line_amount(pages[first], '7')!r}, not 45,000", go_on=True)
    second = page_with(pages, r"Page 2")
    withheld = line_amount(pages[second], "57") if second is not None else None
    s.check(withheld == "5,200", f"line 57 reads {withheld!r}, not 5,200", go_on=True)
    s.exit_program()


run("field_undo_escape", scenario)
