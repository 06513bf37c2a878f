#!/usr/bin/env python3
"""A TXF file written here, with a reference number no return imports
(N999), a record without its amount, a line that is none of a record's and
a payer whose amount has more digits than Schedule B takes, imported
through File > TXF Import into a copy of the saved return: the import lists
the four (its printed list names the unknown reference number, not a lack
of room), its list of errors scrolls with the mouse wheel to the last of
them, printing the list says where the PDF went, nothing of success follows
the list, the records it could take reach the printed Schedule B and the
refused payer does not."""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_page_texts, page_with, run, wait_until  # noqa: E402

TXF = ("V042\r\nAFinance Program 1.0\r\nD01/20/1999\r\n^\r\n"
       "TD\r\nN287\r\nC1\r\nL1\r\nPFirst Savings Bank\r\n$312.00\r\n^\r\n"
       "TD\r\nN999\r\nC1\r\nL1\r\nPSomething new\r\n$10.00\r\n^\r\n"
       "TD\r\nN286\r\nC1\r\nL1\r\nPBig Fund\r\n^\r\n"
       "TD\r\nN287\r\nC1\r\nL1\r\nPOverflow Trust\r\n$12345678901.00\r\n^\r\n"
       "TD\r\nN286\r\nC1\r\nL1\r\nPRiver Fund\r\nZebra note\r\n$640.00\r\n^\r\n")

# The list of errors in the log's window (its dialog units: the list from 19
# to 133 of 160 down, 7 to 253 of 260 across): the band of its first row,
# and a point within it for the wheel.
LIST_TOP, LIST_BOTTOM, LIST_LEFT, LIST_RIGHT = 19 / 160, 133 / 160, 7 / 260, 253 / 260


def first_rows(s, wid):
    """The pixels of the top of the log's list."""
    x, y, w, h = s.geometry(wid)
    top = y + int(h * LIST_TOP) + 4
    return s.grab().crop((x + int(w * LIST_LEFT) + 4, top, x + int(w * LIST_RIGHT) - 24, top + 40)).tobytes()


def scenario(s):
    path = s.copy_return()
    txf = s.write_txf(TXF)
    s.start_program(path)
    s.wait_main_title("return.tax - Calvarin")
    s.settle()
    s.start_txf_import(txf)
    results = s.wait_for_window("Import Error Message Log", timeout=30)
    s.settle()
    s.screenshot("import-results", force=True)
    # The wheel over the list (clicked first: the wheel turns the list that
    # has the focus) brings its later errors up: the list scrolls.
    x, y, w, h = s.geometry(results)
    inside = (int(w * 0.5), int(h * (LIST_TOP + LIST_BOTTOM) / 2))
    s.click_at(*inside, wid=results)
    s.settle()
    before = first_rows(s, results)
    for _ in range(2):
        s.click_at(*inside, wid=results, button=5)
    s.settle()
    s.screenshot("import-results-scrolled", force=True)
    s.check(first_rows(s, results) != before, "the list of errors does not scroll to its later errors", go_on=True)
    # The list printed: what the program says of each record.
    for stale in glob.glob(os.path.join(s.print_dir, "*.pdf")):
        os.remove(stale)
    frame = s.main_window()
    s.key("alt+p")
    pdfs = wait_until(lambda: glob.glob(os.path.join(s.print_dir, "*.pdf")), 30, "the printed list of errors")
    s.wait_for_file(pdfs[0])
    # "The list of errors was printed to the PDF file ... Open it now?": No.
    told = wait_until(lambda: [w for w, t in s.windows() if t == "Calvarin" and w not in (frame, results)], 20,
                      "the message that says where the list was printed")
    s.settle()
    s.screenshot("list-printed", force=True)
    s.key("n")
    wait_until(lambda: told[0] not in dict(s.windows()), 10, "the message to close")
    listed = "\n".join(pdf_page_texts(pdfs[0]))
    s.check("not one this return imports" in listed, "the unknown reference number is not told as such:\n" + listed)
    s.check("no free row" not in listed, "the unknown reference number is told as a lack of room:\n" + listed)
    s.check("no amount" in listed, "the record without its amount is not listed:\n" + listed)
    s.check("more digits" in listed and "Overflow Trust" in listed,
            "the payer of too many digits is not listed:\n" + listed, go_on=True)
    s.check("none of a TXF record" in listed and "Zebra note" in listed,
            "the line that is no TXF is not listed:\n" + listed, go_on=True)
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
        s.check("Something new" not in schedule_b, "the unknown record reached Schedule B", go_on=True)
        s.check("Overflow Trust" not in schedule_b, "the refused payer is on Schedule B")
    s.exit_program()


run("txf_import_partial", scenario)
