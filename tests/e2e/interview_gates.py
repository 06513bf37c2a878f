#!/usr/bin/env python3
"""The interview asks a single filer with wages only no page about a spouse,
interest, dividends or a business: after the filing status comes the
exemptions page, and "Your kinds of income" left unchecked leads from the
W-2 to capital gains and pensions. The keys below walk exactly those pages
and type 1,234 on the first field of "Other income" (line 10, taxable
refunds); a page too many would take the keys elsewhere, so the printed
line 10 tells that no other page was shown."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, pdf_page_texts, run  # noqa: E402


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.walk_to_w2_amounts("Jane", "Roe", "987654321")
    s.type("30000")
    # Boxes 2-7 and 9 left empty.
    s.next_page("another-w2", *(["Tab"] * 8), "Return")
    # No interest, dividend, business or self-employment pages.
    s.next_page("short-term-sales", "Tab", "Return")
    s.next_page("long-term-sales", "shift+Tab", "shift+Tab", "Return")
    s.next_page("other-capital-gains", "shift+Tab", "shift+Tab", "Return")
    s.next_page("first-1099-r", "Tab", "Tab", "Return")
    s.next_page("other-income", "Tab", "Return")
    s.type("1234")
    s.step("refund-typed", "Tab", change=False)
    s.save_as(os.path.join(s.home, "gates.tax"), keys=("ctrl+s",))

    page = pdf_page_texts(s.print_return())[0]
    s.check(line_amount(page, "7") == "30,000", f"line 7 reads {line_amount(page, '7')!r}, not 30,000", go_on=True)
    refunds = line_amount(page, "10")
    s.check(refunds == "1,234", f"line 10 reads {refunds!r}, not the 1,234 typed on the page after the W-2's, "
            "capital gains and pension pages: the interview showed other pages on the way")
    s.exit_program()


run("interview_gates", scenario)
