#!/usr/bin/env python3
"""The schedules a return's figures require are made and printed without
being asked for: a business imported from a TXF file (Schedule C line 1,
33,600) and two Forms 1099-INT typed on the forms (500 and 360, neither
over $400 alone) in a copy of the saved return. The printed return holds
Schedule B with both payers and 860 on line 4 (Form 1040, line 8a 860) and
Schedule SE with its tax, 4,748 (33,600 x 92.35% = 31,030; x 15.3%), which
is Form 1040's line 50."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run  # noqa: E402

TXF = ("V042\r\nAFinance Program 1.0\r\nD01/20/1999\r\n^\r\n"
       "TD\r\nN293\r\nC1\r\nL1\r\nPConsulting fees\r\n$33600.00\r\n^\r\n")
# Go > Open a Form's catalogue: Form 1040, Schedules A, B, C, D and SE,
# the W-2, then the 1099-INT.
F1099INT_LINE = 7


def add_1099_int(s, label, payer, amount, another=False):
    """A new Form 1099-INT named by its payer (the copy chooser's name box,
    after "Create new copy" (Alt+C) when the return has one, and Enter),
    with the amount typed in its box 1."""
    s.open_catalogue_entry(label, F1099INT_LINE)
    s.wait_for_window("Select Interest Income")
    s.settle()
    if another:
        s.key("alt+c")
        s.settle()
    s.type(payer)
    s.settle()
    s.screenshot(f"{label}-chooser")
    s.key("Return")
    s.wait_no_window("Select Interest Income")
    s.settle()
    s.go_to_line(("Home", "1"))
    s.type(amount)
    s.step(f"{label}-typed", "Tab", change=False)


def scenario(s):
    path = s.copy_return()
    txf = s.write_txf(TXF, "business.txf")
    s.start_program(path)
    s.wait_main_title("return.tax - Calvarin")
    s.settle()
    s.open_forms_view()

    s.txf_import(txf)

    add_1099_int(s, "first-1099-int", "First Bank", "500")
    add_1099_int(s, "second-1099-int", "Thrift Savings", "360", another=True)

    pages = pdf_page_texts(s.print_return())
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    s.check(first is not None, "Form 1040 was not printed")
    at_b = page_with(pages, "Interest and Ordinary Dividends")
    s.check(at_b is not None, "no Schedule B was printed for 860 of interest", go_on=True)
    if at_b is not None:
        for value in ("First Bank", "Thrift Savings", "860"):
            s.check(value in pages[at_b], f"{value!r} is not on the printed Schedule B", go_on=True)
    if first is not None:
        s.check(line_amount(pages[first], "8a") == "860",
                f"line 8a reads {line_amount(pages[first], '8a')!r}, not 860", go_on=True)
    at_se = page_with(pages, "Self-Employment Tax")
    s.check(at_se is not None, "no Schedule SE was printed for the imported business of 33,600", go_on=True)
    if at_se is not None:
        s.check(line_amount(pages[at_se], "5") == "4,748",
                f"Schedule SE line 5 reads {line_amount(pages[at_se], '5')!r}, not 4,748", go_on=True)
    second = page_with(pages, r"Page 2")
    tax = line_amount(pages[second], "50") if second is not None else None
    s.check(tax == "4,748", f"Form 1040 line 50 reads {tax!r}, not the self-employment tax 4,748", go_on=True)
    s.exit_program(answer="n")


run("required_schedules", scenario)
