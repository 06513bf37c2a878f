#!/usr/bin/env python3
"""A new return worked on the forms alone: Form 1040 opened by Go > Open a
Form, a TXF file of two interest payers imported through File > TXF Import,
Schedule B (which the import made) opened by Go > Open a Form, and Form
1040's window closed (Ctrl+F6 to it, Ctrl+F4), so that Schedule B's is the
return's only form window. File > Remove Imported Data takes the payers out
with Schedule B: its window goes with it and Form 1040 opens again as the
form one works in (printing that form prints Form 1040), with no empty
frame left where Schedule B was."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run, wait_until  # noqa: E402

TXF = ("V042\r\nAFinance Program 1.0\r\nD01/20/1999\r\n^\r\n"
       "TD\r\nN287\r\nC1\r\nL1\r\nPFirst Savings Bank\r\n$312.00\r\n^\r\n"
       "TD\r\nN287\r\nC1\r\nL1\r\nPSecond Bank\r\n$95.00\r\n^\r\n")
# Go > Open a Form's catalogue: Form 1040, then Schedules A and B.
SCHEDULE_B_LINE = 2


def scenario(s):
    txf = s.write_txf(TXF)
    s.start_program()
    s.wait_main_title("Calvarin")
    s.open_catalogue_entry("form-1040", 0)
    s.settle()

    s.txf_import(txf)

    s.open_catalogue_entry("schedule-b", SCHEDULE_B_LINE)
    s.settle()
    s.screenshot("schedule-b", force=True)
    pages = pdf_page_texts(s.print_return(choice=()))
    shown = "\n".join(pages)
    s.check("Interest and Ordinary Dividends" in shown and "First Savings Bank" in shown,
            "Schedule B with the imported payers is not the form one works in: " + repr(shown[:200]))

    # Form 1040's window closed: Schedule B's is the only one left.
    s.step("form-1040-current", "ctrl+F6")
    s.step("form-1040-closed", "ctrl+F4")
    pages = pdf_page_texts(s.print_return(choice=()))
    shown = "\n".join(pages)
    s.check("Interest and Ordinary Dividends" in shown and "U.S. Individual Income Tax Return" not in shown,
            "Schedule B's window is not the one left: " + repr(shown[:200]))

    # File > Remove Imported Data, OK.
    s.key("alt+f", "d")
    wait_until(lambda: [w for w, t in s.dialogs() if t == "Calvarin" and w != s.main_window()], 20,
               "the question to remove")
    s.settle()
    s.key("Return")
    s.settle(timeout=60)
    s.screenshot("removed", force=True)
    pages = pdf_page_texts(s.print_return(choice=()))
    shown = "\n".join(pages)
    s.check(page_with(pages, r"U\.S\. Individual Income Tax Return") is not None,
            "after the removal the form one works in is not Form 1040 (an empty frame is left?): "
            + repr(shown[:200]))
    s.check("First Savings Bank" not in shown, "the imported payer is still printed")
    pages = pdf_page_texts(s.print_return())
    s.check(page_with(pages, "Interest and Ordinary Dividends") is None, "Schedule B is still printed")
    s.exit_program()


run("forms_remove_imported", scenario)
