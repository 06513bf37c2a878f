#!/usr/bin/env python3
"""A return filed through File > File Electronically with the project's
filing server: the filing check and the state page lead to the send page,
the progress window shows its steps while the server holds each exchange,
the status check right after the filing asks nothing and brings the
acceptance; Form 8453-OL, which the return did not have before, shows on
the screen with the mark in its box "File this return electronically"
(the box "Do not file this return electronically" empty), and the return
printed for the records carries on it that mark, the declaration control
number and the date of the acknowledgement with its four-digit year."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402
from efile_steps import (check_filing_boxes_on_screen, check_printed_filing_box, check_status,  # noqa: E402
                         file_from_send_page, open_filing_from_menu)


def scenario(s):
    s.start_server("--hold", "1")
    path = s.copy_return("filed.tax")
    s.start_program(path)
    s.wait_main_title("filed.tax - Calvarin")
    open_filing_from_menu(s)
    file_from_send_page(s, watch_progress=True)
    check_status(s)
    s.check(not s.dialogs(), f"the status check right after the filing left a question open: {s.titles()}")
    # Form 8453-OL on the screen: its two check boxes are the filing boxes,
    # the first marked.
    check_filing_boxes_on_screen(s)
    pdf = s.print_return(choice=("alt+r",))
    pages = pdf_page_texts(pdf)
    form = page_with(pages, r"8453-OL")
    s.check(form is not None, "Form 8453-OL was not printed with the return")
    text = pages[form]
    dcn = re.search(r"Declaration control number\s+(\d{14})", text)
    s.check(dcn is not None and dcn.group(1).startswith("98"),
            f"Form 8453-OL has no declaration control number from the server: {text[-1500:]!r}")
    date = re.search(r"Date acknowledged\s+(\S+)", text)
    s.check(date is not None and re.fullmatch(r"\d\d/\d\d/\d{4}", date.group(1)) is not None,
            f"the date of the acknowledgement reads {date.group(1) if date else None!r}, not MM/DD/YYYY", go_on=True)
    check_printed_filing_box(s, pdf, form, "the return printed for the records")
    s.exit_program(answer="n")


run("efile_file_menu", scenario)
