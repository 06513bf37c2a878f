#!/usr/bin/env python3
"""The TXF file GnuCash's own export writes of a couple's book
(tests/fixtures/import/txf/gnucash/personal.txf, made by gnucash-cli
through its make_txf.py), imported through File > TXF Import into a copy of
the saved return: nothing is listed and the import completes. The printed
return carries what GnuCash wrote with a minus sign as positive amounts and
each payer by its account's name: the W-2s name their employers with
federal income tax withheld of 7,852 and 1,900, line 57 reads 14,952 (their
withholding with the 5,200 of the saved return's W-2), line 31a the alimony paid (3,909), line 58 the four
payments made for 1998 (4,800, the January 1999 one that GnuCash dates
December 31 among them), Schedule A line 1 the medicine and doctors' bills
rounded once (1,880), and Schedule B lists Cascade Savings Bank and
Café Müller Sparkasse by name."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
EXPORT = os.path.join(SOURCE, "tests", "fixtures", "import", "txf", "gnucash", "personal.txf")


def scenario(s):
    path = s.copy_return()
    with open(EXPORT, encoding="utf-8", newline="") as f:
        txf = s.write_txf(f.read(), name="gnucash.txf")
    s.start_program(path)
    s.wait_main_title("return.tax - Calvarin")
    s.settle()
    s.start_txf_import(txf)
    shown = wait_until(lambda: [t for _, t in s.dialogs() if t in ("Calvarin", "Import Error Message Log")], 30,
                       "the import's message")
    s.settle()
    s.screenshot("imported", force=True)
    s.check(shown == ["Calvarin"], f"the import shows {shown!r}, not its message of success alone", go_on=True)
    s.key("Return")
    s.settle()

    pages = pdf_page_texts(s.print_return())
    w2s = [p.replace(",", "") for p in pages if "Wage and Tax Statement" in p]
    for employer, wages, withheld in (("Acme Tools Inc", "42001", "7852"), ("River Clinic", "18500", "1900")):
        s.check(any(employer in p and wages in p and withheld in p and "-" + withheld not in p for p in w2s),
                f"no W-2 of {employer} with wages {wages} and {withheld} withheld (positive) is printed", go_on=True)
    for line, expected, what in (("57", "14,952", "the federal income tax withheld, 5,200 + 7,851.94 + 1,900"),
                                 ("58", "4,800", "the four estimated payments made for 1998"),
                                 ("31a", "3,909", "the alimony paid")):
        value = sornell_steps.line_on_pages(pages, line)
        s.check(value == expected, f"line {line} reads {value!r}, not {expected} ({what})", go_on=True)
    at = page_with(pages, "Itemized Deductions")
    s.check(at is not None, "no Schedule A was printed", go_on=True)
    if at is not None:
        medical = line_amount(pages[at], "1")
        s.check(medical == "1,880", f"Schedule A line 1 reads {medical!r}, not 1,880", go_on=True)
    at = page_with(pages, "Interest and Ordinary Dividends")
    s.check(at is not None, "no Schedule B was printed")
    schedule_b = pages[at]
    for payer in ("Cascade Savings Bank", "Café Müller Sparkasse", "Big Fund"):
        s.check(payer in schedule_b, f"{payer!r} is not named on the printed Schedule B", go_on=True)
    s.check("_IntInc" not in schedule_b and "01/01/1998" not in schedule_b,
            "Schedule B prints GnuCash's whole detail line as the payer")
    s.exit_program()


run("txf_gnucash_export", scenario)
