#!/usr/bin/env python3
"""A new return worked on the forms alone: from the Welcome page of a new
return, Go > Open a Form (Ctrl+A) lists Form 1040 first among the library's
forms and opens it; Go > Open a Form again adds a W-2 (a new copy named by
its employer), whose box 1 takes 45,000 and box 2 5,200. The printed return carries the W-2 and, on Form
1040, its wages on line 7 and its withholding on line 57."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run  # noqa: E402

# The catalogue of Go > Open a Form, in its order: Form 1040 first, then
# Schedules A, B, C, D and SE, then the W-2.
W2_LINE = 6


def go_to_line(s, label, *keys):
    """Go > Line (Ctrl+L) and the keys that choose the line, then Enter."""
    s.key("ctrl+l")
    s.wait_for_window("Select Line")
    s.settle()
    s.key(*keys)
    s.key("Return")
    s.wait_no_window("Select Line")
    s.settle()
    s.screenshot(label)


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.screenshot("welcome")

    s.open_catalogue_entry("form-1040", 0)
    s.settle()
    s.screenshot("form-1040-opened")
    pages = pdf_page_texts(s.print_return(choice=()))
    s.check(page_with(pages, r"U\.S\. Individual Income Tax Return") is not None,
            "Go > Open a Form on a new return did not open Form 1040: " + repr("\n".join(pages)[:200]))

    s.open_catalogue_entry("w2", W2_LINE)
    # A form of several copies asks which one: a new copy, named by its
    # employer, is the choice when the return has none.
    chooser = s.wait_for_window("Select Wage and Tax Statement")
    s.settle()
    s.type("Acme Corp")
    s.settle()
    # Create, at the chooser's lower right, beside Cancel.
    _, _, width, height = s.geometry(chooser)
    s.click_at(width - 128, height - 22, wid=chooser)
    s.rest_pointer()
    s.wait_no_window("Select Wage and Tax Statement")
    s.settle()
    s.screenshot("w2-created")
    # The new W-2's first line with an amount, box 1: "1 Wages...".
    go_to_line(s, "w2-box-1", "Home", "1")
    s.type("45000")
    s.key("Tab")
    s.type("5200")
    s.step("w2-typed", "Tab", change=False)

    pages = pdf_page_texts(s.print_return())
    w2 = page_with(pages, r"Wage and Tax Statement")
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    s.check(w2 is not None, "the W-2 added on the forms was not printed")
    s.check(first is not None, "Form 1040 was not printed")
    if w2 is not None:
        s.check("45,000" in pages[w2] and "5,200" in pages[w2], "the printed W-2 does not hold 45,000 and 5,200",
                go_on=True)
    if first is not None:
        s.check(line_amount(pages[first], "7") == "45,000",
                f"line 7 reads {line_amount(pages[first], '7')!r}, not the W-2's 45,000", go_on=True)
        second = page_with(pages, r"Page 2")
        withheld = line_amount(pages[second], "57") if second is not None else None
        s.check(withheld == "5,200", f"line 57 reads {withheld!r}, not the W-2's 5,200", go_on=True)
    s.exit_program()


run("forms_new_return", scenario)
