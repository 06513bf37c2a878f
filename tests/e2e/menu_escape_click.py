#!/usr/bin/env python3
"""On the W-2 in the forms view, with the editor on box 1: the Forms menu
opened (Alt+O) and closed by Escape leaves the menu bar in menu mode; a
click on box 2 then ends menu mode and lands there, so that 7000 typed next
is box 2's, and box 1 keeps its 45,000 (the click was swallowed and the
keys replaced box 1's value). The printed W-2 and Form 1040 lines 7 and 57
read 45,000 and 7,000."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run  # noqa: E402

# Box 2 of the W-2 ("Federal income tax withheld"), relative to the main
# frame at its place on the 1024 x 768 screen.
BOX_2 = (655, 192)


def scenario(s):
    path = s.copy_return("menus.tax")
    s.start_program(path)
    s.wait_main_title("menus.tax - Calvarin")
    s.open_forms_view()
    s.open_w2_from_forms_in_use()
    s.screenshot("w2-box-1")
    s.step("forms-menu", "alt+o")
    s.step("menu-closed", "Escape")
    s.click_at(*BOX_2, wid=s.main_window())
    s.settle()
    s.screenshot("box-2-clicked")
    s.key("Home", "shift+End")
    s.type("7000")
    s.step("box-2-typed", "Tab", change=False)

    pages = pdf_page_texts(s.print_return())
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    second = page_with(pages, r"Page 2")
    s.check(first is not None and second is not None, "Form 1040 was not printed")
    wages = line_amount(pages[first], "7")
    withheld = line_amount(pages[second], "57")
    s.check(wages == "45,000", f"line 7 reads {wages!r}: the keys typed after the click went to box 1", go_on=True)
    s.check(withheld == "7,000", f"line 57 reads {withheld!r}: the click on box 2 did not take the keys", go_on=True)
    s.exit_program()


run("menu_escape_click", scenario)
