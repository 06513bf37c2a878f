#!/usr/bin/env python3
"""The consulting sample book (a one-person business) imported into a new
return through File > Sornell Import > Ledgrove Sornell: the Setup dialog's
Continue, the summary's Import. The printed Schedule C carries the fees
(24,000), advertising (800) and the other business expenses (450) on line
27, not on line 25 (utilities)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402


def scenario(s):
    book = sornell_steps.copy_book(s, "consulting.gnucash")
    s.start_program()
    s.wait_main_title("Calvarin")
    # File > Sornell Import > Ledgrove Sornell.
    s.key("alt+f", "l", "l")
    wait_until(lambda: s.find_window("^Open$") or s.find_window("Ledgrove Sornell Setup"), 30,
               "the file dialog or the Setup dialog")
    if s.find_window("^Open$"):
        s.settle()
        s.type(book)
        s.key("Return")
    s.wait_for_window("Ledgrove Sornell Setup", timeout=30)
    s.settle()
    s.screenshot("setup", force=True)
    s.key("Return")
    s.wait_for_window("^Sornell$", timeout=30)
    s.settle()
    s.screenshot("summary", force=True)
    s.key("alt+i")
    sornell_steps.answer_completed(s)

    pages = pdf_page_texts(s.print_return())
    at = page_with(pages, "Profit or Loss From Business")
    s.check(at is not None, "no Schedule C was printed")
    if at is not None:
        for line, amount in (("1", "24,000"), ("8", "800"), ("27", "450")):
            read = line_amount(pages[at], line)
            s.check(read == amount, f"Schedule C line {line} reads {read!r}, not {amount}", go_on=True)
        s.check(line_amount(pages[at], "25") in (None, ""), "Schedule C line 25 (utilities) has an amount")
    s.exit_program()


run("sornell_consulting", scenario)
