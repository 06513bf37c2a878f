#!/usr/bin/env python3
"""A TXF file written here, with a reference number no return imports
(N999) and a record without its amount, imported through File > TXF
Import into a copy of the saved return: the import lists both records it
could not take (its printed list names the unknown reference number, not
a lack of room), says nothing of success after the list, and the records
it could take reach the printed Schedule B."""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_page_texts, page_with, run, wait_until  # noqa: E402

TXF = ("V042\r\nAFinance Program 1.0\r\nD01/20/1999\r\n^\r\n"
       "TD\r\nN287\r\nC1\r\nL1\r\nPFirst Savings Bank\r\n$312.00\r\n^\r\n"
       "TD\r\nN999\r\nC1\r\nL1\r\nPSomething new\r\n$10.00\r\n^\r\n"
       "TD\r\nN286\r\nC1\r\nL1\r\nPBig Fund\r\n^\r\n"
       "TD\r\nN286\r\nC1\r\nL1\r\nPRiver Fund\r\n$640.00\r\n^\r\n")


def scenario(s):
    path = s.copy_return()
    txf = os.path.join(s.home, "export.txf")
    with open(txf, "w", newline="") as out:
        out.write(TXF)
    s.start_program(path)
    s.wait_main_title("return.tax - Calvarin")
    s.settle()
    # File > TXF Import...
    s.key("alt+f", "i")
    s.wait_for_window("Select TXF File for Import")
    s.settle()
    s.type(txf)
    s.key("Return")
    results = s.wait_for_window("Import Error Message Log", timeout=30)
    s.settle()
    s.screenshot("import-results", force=True)
    # The list printed: what the program says of each record.
    for stale in glob.glob(os.path.join(s.print_dir, "*.pdf")):
        os.remove(stale)
    s.key("alt+p")
    pdfs = wait_until(lambda: glob.glob(os.path.join(s.print_dir, "*.pdf")), 30, "the printed list of errors")
    s.wait_for_file(pdfs[0])
    listed = "\n".join(pdf_page_texts(pdfs[0]))
    s.check("not one this return imports" in listed, "the unknown reference number is not told as such:\n" + listed)
    s.check("no free row" not in listed, "the unknown reference number is told as a lack of room:\n" + listed)
    s.check("no amount" in listed, "the record without its amount is not listed:\n" + listed)
    s.key("Return")
    wait_until(lambda: results not in dict(s.windows()), 10, "the list of errors to close")
    s.settle()
    s.check(not [t for _, t in s.dialogs() if t == "Calvarin"],
            "a message follows the list of errors (\"completed successfully\")")
    s.screenshot("after-import", force=True)

    pages = pdf_page_texts(s.print_return())
    at = page_with(pages, "Interest and Ordinary Dividends")
    s.check(at is not None, "no Schedule B was printed")
    if at is not None:
        schedule_b = pages[at]
        for value in ("First Savings Bank", "312", "River Fund", "640"):
            s.check(value in schedule_b, f"{value!r} is not on the printed Schedule B", go_on=True)
        s.check("Something new" not in schedule_b, "the unknown record reached Schedule B")
    s.exit_program()


run("txf_import_partial", scenario)
