#!/usr/bin/env python3
"""The household sample book imported into a new return through File >
Sornell Import > Pellmark Sornell: the book copied into the documents
folder is chosen in the file dialog, the summary's Change Links opens the
link sheet, "Gifts" (gifts to charities, without tax code) is linked to
Schedule A's cash charity contributions (the Link to Tax Form/Line dialog
first left with Escape, which closes it alone), Import. The printed return carries
both W-2s, Schedule B's payers, Schedule A line 15 (350) and line 58, the
four estimated payments made for 1998 (4,800, the installment of January 15,
1999 included); the link is written into the book as GnuCash marks it."""
import gzip
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402


def scenario(s):
    book = sornell_steps.copy_book(s, "household.gnucash")
    s.start_program()
    s.wait_main_title("Calvarin")
    sornell_steps.start_pellmark_import(s, book)
    # The summary: Change Links opens the link sheet.
    s.wait_for_window("^Sornell$")
    s.settle()
    s.screenshot("summary", force=True)
    s.key("alt+a")
    wait_until(lambda: s.find_window("^Sornell$") and not s.find_window("Sornell Instructions"), 15, "the link sheet")
    s.settle()
    s.screenshot("link-sheet", force=True)
    sornell_steps.link_category(s, "g", "Cash charity contributions", escape_first=True)
    s.screenshot("gifts-linked", force=True)
    # Import, from the sheet.
    s.key("alt+i")
    sornell_steps.answer_completed(s)

    with gzip.open(book, "rb") as packed:
        text = packed.read().decode("utf-8")
    s.check("N280" in text, "the link of Gifts was not written into the book")

    pages = pdf_page_texts(s.print_return())
    w2s = [p for p in pages if "Wage and Tax Statement" in p]
    s.check(any("Acme Tools Inc" in p and "52000" in p.replace(",", "") for p in w2s),
            "the W-2 of Acme Tools Inc (52,000) is not printed", go_on=True)
    s.check(any("River Clinic" in p and "18500" in p.replace(",", "") for p in w2s),
            "the W-2 of River Clinic (18,500) is not printed", go_on=True)
    at = page_with(pages, "Interest and Ordinary Dividends")
    s.check(at is not None and "First Savings Bank" in pages[at] and "Big Fund" in pages[at],
            "Schedule B does not list the payers", go_on=True)
    at = page_with(pages, "Itemized Deductions")
    s.check(at is not None, "no Schedule A was printed")
    if at is not None:
        gifts = line_amount(pages[at], "15")
        s.check(gifts == "350", f"Schedule A line 15 reads {gifts!r}, not 350", go_on=True)
    payments = sornell_steps.line_on_pages(pages, "58")
    s.check(payments == "4,800", f"line 58 reads {payments!r}, not 4,800 (the four payments made for 1998)", go_on=True)
    s.exit_program()


run("sornell_household", scenario)
