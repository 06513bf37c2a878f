#!/usr/bin/env python3
"""The household book imported into the saved return; Schedule A opened in
its form window with Go > Open a Form (Ctrl+A) and line 6 (the book's real
estate taxes, 2,100) chosen with Go > Line. A key typed over the imported
figure asks whether to edit imported data (Yes and No), as the form beside
the interview's questions does: No leaves the 2,100 on the printed line 6;
Yes unlinks the field, the key that asked is not typed, and 2500 typed next
is the printed line 6, with no question asked again."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402

# Go > Open a Form's catalogue: Form 1040, then Schedule A.
SCHEDULE_A_LINE = 1


def open_schedule_a(s):
    """Go > Open a Form (Ctrl+A): Schedule A chosen, Enter; ends when the
    dialog is gone and the form is drawn."""
    s.key("ctrl+a")
    s.wait_for_window("Open Form")
    s.settle()
    s.step("schedule-a-chosen", "Home", *(["Down"] * SCHEDULE_A_LINE), change=False)
    s.key("Return")
    s.wait_no_window("Open Form")
    s.settle()


def line_6(s):
    """Go > Line (Ctrl+L): line 6 of Schedule A, its field open for typing."""
    s.go_to_line(["Home", "6"])
    s.rest_pointer()


def type_over(s, label, key):
    """Types the key into the open field: the question whether to edit
    imported data shows; answers its id."""
    s.type(key)
    shown = wait_until(lambda: sornell_steps.messages(s), 20, "the question whether to edit imported data")
    s.settle()
    s.screenshot(label, force=True)
    return shown[0]


def printed_line_6(s):
    """Line 6 of the printed Schedule A."""
    pages = pdf_page_texts(s.print_return())
    at = page_with(pages, "Itemized Deductions")
    return line_amount(pages[at], "6") if at is not None else None


def scenario(s):
    book = sornell_steps.copy_book(s, "household.gnucash")
    path = s.copy_return()
    s.start_program(path)
    s.wait_main_title("return.tax - Calvarin")
    s.settle()
    sornell_steps.start_pellmark_import(s, book)
    s.wait_for_window("^Sornell$", timeout=30)
    s.settle()
    s.key("alt+i")
    sornell_steps.answer_completed(s)

    open_schedule_a(s)
    s.screenshot("schedule-a", force=True)
    taxes = printed_line_6(s)
    s.check(taxes == "2,100", f"the imported Schedule A line 6 reads {taxes!r}, not the book's 2,100")

    # No: the imported figure stays.
    line_6(s)
    box = type_over(s, "edit-question-no", "7")
    s.key("n")
    wait_until(lambda: box not in dict(s.windows()), 10, "the question to close")
    s.settle()
    s.key("Tab")
    s.settle()
    taxes = printed_line_6(s)
    s.check(taxes == "2,100", f"after No Schedule A line 6 reads {taxes!r}, not the imported 2,100")

    # Yes: the field is unlinked; the 7 that asked is not typed, what
    # follows is.
    line_6(s)
    box = type_over(s, "edit-question-yes", "7")
    s.key("y")
    wait_until(lambda: box not in dict(s.windows()), 10, "the question to close")
    s.settle()
    s.type("2500")
    s.key("Tab")
    s.settle()
    s.screenshot("typed", force=True)
    s.check(not sornell_steps.messages(s), "the unlinked field asked again")
    taxes = printed_line_6(s)
    s.check(taxes == "2,500", f"after Yes and 2500 typed Schedule A line 6 reads {taxes!r}, not 2,500")
    s.exit_program()


run("forms_unlink_imported", scenario)
