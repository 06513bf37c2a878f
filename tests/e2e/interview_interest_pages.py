#!/usr/bin/env python3
"""The interest pages follow the statement: "Interest" checked on "Your
kinds of income", the first Form 1099-INT's payer typed on its page, and
Next brings that 1099-INT's own page (payer, payer's number, box 1 ...),
not "Other interest" in between. The keys below type 500 in the third field
of the page after the payer's; the printed line 8a shows it was box 1 of
the 1099-INT."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, pdf_page_texts, run  # noqa: E402


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.walk_to_dependents("Ann", "Lee", "111223333")
    s.next_page("kinds-of-income", "shift+Tab", "shift+Tab", "Return")
    # Interest checked; dividends and a business left unchecked.
    s.next_page("first-w2", "space", "Tab", "Tab", "Tab", "Return")
    s.type("Acme Corp")
    s.next_page("w2", "Tab", "Return")
    s.next_page("w2-amounts", "Tab", "Tab", "Tab", "Tab", "Return")
    s.type("30000")
    s.next_page("another-w2", *(["Tab"] * 8), "Return")
    s.next_page("first-1099-int", "Tab", "Return")
    s.type("First Bank")
    s.next_page("1099-int", "Tab", "Return")
    # The payer and the payer's number, then box 1.
    s.key("Tab", "Tab")
    s.type("500")
    s.step("box-1-typed", "Tab", change=False)
    s.save_as(os.path.join(s.home, "interest.tax"), keys=("ctrl+s",))

    page = pdf_page_texts(s.print_return())[0]
    interest = line_amount(page, "8a")
    s.check(interest == "500", f"line 8a reads {interest!r}, not the 500 typed on the page after the 1099-INT's "
            "payer: another page came between them")
    s.exit_program()


run("interview_interest_pages", scenario)
