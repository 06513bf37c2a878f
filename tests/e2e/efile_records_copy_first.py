#!/usr/bin/env python3
"""A return that has Form 8453-OL without a mark in its filing boxes is
printed for the records before it is filed (the copy shows the boxes
empty); filed with the project's filing server and accepted, Form 8453-OL
shows the mark in its box "File this return electronically" on the screen
and in the return printed afterwards: the print before the filing left no
entry in the box that kept the mark out."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402
from efile_steps import (F8453OL_LINE, box_ink, check_filing_boxes_on_screen, check_printed_filing_box,  # noqa: E402
                         check_status, file_from_send_page, open_filing_from_menu)


def scenario(s):
    s.start_server()
    path = s.copy_return("records.tax")
    s.start_program(path)
    s.wait_main_title("records.tax - Calvarin")
    # Form 8453-OL made before the filing, its boxes empty.
    s.open_catalogue_entry("form-8453-ol-made", F8453OL_LINE)
    s.settle()
    before = s.print_return(choice=("alt+r",))
    pages = pdf_page_texts(before)
    form = page_with(pages, r"8453-OL")
    s.check(form is not None, "Form 8453-OL was not printed with the return before the filing")
    filed = box_ink(before, form + 1, "File", "this")
    not_filed = box_ink(before, form + 1, "Do", "not")
    s.check(filed is not None and not_filed is not None and filed < not_filed + 20,
            f"the copy for the records printed before the filing marks the box \"File this return electronically\" "
            f"(ink {filed} against {not_filed} in the empty box)", go_on=True)
    # Back to the interview (Go > Back to Interview), which files.
    s.key("ctrl+r")
    s.settle()
    open_filing_from_menu(s)
    file_from_send_page(s)
    check_status(s)
    check_filing_boxes_on_screen(s, "form-8453-ol-filed")
    after = s.print_return(choice=("alt+r",))
    pages = pdf_page_texts(after)
    form = page_with(pages, r"8453-OL")
    s.check(form is not None, "Form 8453-OL was not printed with the return after the filing")
    check_printed_filing_box(s, after, form, "the return printed for the records after the filing")
    s.exit_program(answer="n")


run("efile_records_copy_first", scenario)
