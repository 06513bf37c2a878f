#!/usr/bin/env python3
"""(c) File > Save As under a new name, File > Close Tax Return, and the
return reopened through the recent-file item of the File menu (its first
entry, "&1 NAME"): the figures are there, and closing it unchanged asks
nothing."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import Failure, line_amount, page_with, pdf_page_texts, run  # noqa: E402


def scenario(s):
    path = s.copy_return("first.tax")
    s.start_program(path)
    s.wait_main_title("first.tax - Calvarin")
    saved = os.path.join(s.home, "renamed.tax")
    s.save_as(saved)
    asked = s.close_return()
    s.check(not asked, "closing the return just saved asked to save it", fault=6, go_on=True)

    # The File menu's first recent file is the return saved last. When it is
    # not there the return is opened through File > Open for the checks
    # that follow.
    s.key("alt+f", "1")
    try:
        s.wait_main_title("renamed.tax - Calvarin", timeout=10)
    except Failure:
        s.check(False, "File > 1 (the first recent file) did not reopen renamed.tax", fault="recent-menu",
                go_on=True)
        s.key("Escape", "Escape")
        s.settle()
        s.key("ctrl+o")
        s.wait_for_window("Open Tax Return")
        s.settle()
        s.type(saved)
        s.key("Return")
        s.wait_main_title("renamed.tax - Calvarin")
    s.settle()
    s.screenshot("reopened")

    pages = pdf_page_texts(s.print_return())
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    s.check(first is not None, "Form 1040 was not printed")
    s.check("John Q" in pages[first], "the name is not on the reopened return", go_on=True)
    s.check(line_amount(pages[first], "7") == "45,000", f"line 7 reads {line_amount(pages[first], '7')!r}",
            go_on=True)
    owe = page_with(pages, r"AMOUNT YOU OWE")
    s.check(owe is not None and line_amount(pages[owe], "68") == "2,166", "line 68 does not read 2,166",
            go_on=True)

    asked = s.close_return()
    s.check(not asked, "closing the reopened, unchanged return asked to save it", fault=6)
    s.exit_program()


run("save_reopen_recent", scenario)
