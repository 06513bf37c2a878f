#!/usr/bin/env python3
"""The household book imported into the saved return (a W-2 of 45,000
typed through the interview) from the interview's question page, with the
form beside the questions: the import completes (no error, Schedule D's
sale and the four payments made for 1998 on line 58 arrive). File > Sornell Import >
Remove Sornell Data then takes the book's figures out and leaves what was
typed: the printed return has the typed W-2 and no Schedule B."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402


def scenario(s):
    book = sornell_steps.copy_book(s, "household.gnucash")
    path = s.copy_return()
    s.start_program(path)
    s.wait_main_title("return.tax - Calvarin")
    s.settle()
    s.screenshot("interview", force=True)
    sornell_steps.start_pellmark_import(s, book)
    s.wait_for_window("^Sornell$", timeout=30)
    s.settle()
    s.key("alt+i")
    sornell_steps.answer_completed(s)

    pages = pdf_page_texts(s.print_return())
    s.check(page_with(pages, "Capital Gains and Losses") is not None, "the sale did not reach Schedule D", go_on=True)
    payments = sornell_steps.line_on_pages(pages, "58")
    s.check(payments == "4,800", f"line 58 reads {payments!r}, not 4,800 (the four payments made for 1998)", go_on=True)
    s.check(page_with(pages, "Interest and Ordinary Dividends") is not None, "Schedule B was not printed", go_on=True)

    # File > Sornell Import > Remove Sornell Data, Yes.
    s.key("alt+f", "l", "r")
    wait_until(lambda: [w for w, t in s.dialogs() if t in ("Calvarin", "Calvarin for Windows")], 20, "the question to remove")
    s.settle()
    s.screenshot("remove-question", force=True)
    s.key("Return")
    s.settle(timeout=60)
    pages = pdf_page_texts(s.print_return())
    wages = line_amount(pages[0], "7")
    s.check(wages == "45,000", f"line 7 reads {wages!r}, not the typed 45,000")
    s.check(page_with(pages, "Interest and Ordinary Dividends") is None, "Schedule B is still printed")
    s.check(not any("Acme Tools Inc" in p for p in pages), "the book's W-2 is still printed")
    s.exit_program()


run("sornell_remove_keeps_typed", scenario)
