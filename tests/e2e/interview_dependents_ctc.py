#!/usr/bin/env python3
"""The dependents' column 4 on the interview's page is a check box, as on
Form 1040: a single filer with wages of 30,000 types a dependent's name
on the page "Your dependents" and clicks the box of column 4 beside it.
The printed Form 1040 holds the mark in that dependent's column (4) and
the child tax credit of one qualifying child, 400, on line 43."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import GrayPage, line_amount, page_with, pdf_page_texts, pdf_words, run  # noqa: E402

# The check box of the table's first record on the page, in the main
# window (the page as the program lays it out in the scenarios' screen).
FIRST_BOX = (486, 233)


def column4_ink(pdf, page, name):
    """The ink in column (4) on the line of the dependent's name: from the
    column's heading "(4)" to the right edge, as high as the name."""
    words = pdf_words(pdf, page)
    heading = next((w for w in words if w[0] == "(4)"), None)
    line = next((w for w in words if w[0] == name), None)
    if heading is None or line is None:
        return None
    gray = GrayPage(pdf, page)
    return gray.ink(heading[1], line[2] - 1, heading[1] + 150, line[4] + 1)


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.walk_to_dependents("Ann", "Lee", "111223333")
    # The first record's name (the page's first cell holds the focus), then
    # a click on its box in column 4.
    s.type("Tom")
    s.key("Tab")
    s.settle()
    s.screenshot("name-typed", force=True)
    main = s.main_window()
    s.click_at(*FIRST_BOX, wid=main)
    s.settle()
    s.screenshot("box-clicked", force=True)
    # Next, by its key (Alt+N).
    s.next_page("kinds-of-income", "alt+n")
    s.next_page("first-w2", "Tab", "Tab", "Tab", "Return")
    s.type("Acme Corp")
    s.next_page("w2", "Tab", "Return")
    s.next_page("w2-amounts", "Tab", "Tab", "Tab", "Tab", "Return")
    s.type("30000")
    s.step("wages-typed", "Tab", change=False)
    s.save_as(os.path.join(s.home, "dependent.tax"), keys=("ctrl+s",))

    pdf = s.print_return()
    pages = pdf_page_texts(pdf)
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    s.check(first is not None, "Form 1040 was not printed")
    s.check("Tom" in pages[first], "the dependent's name typed on the page is not on the printed Form 1040")
    ink = column4_ink(pdf, first + 1, "Tom")
    s.check(ink is not None, "the dependent's line and column (4) were not found on the printed Form 1040")
    s.check(ink > 0, "the printed column (4) holds no mark for the dependent whose box was clicked", go_on=True)
    second = page_with(pages, r"Page 2")
    credit = line_amount(pages[second], "43") if second is not None else None
    s.check(credit == "400", f"line 43, the child tax credit, reads {credit!r}, not 400 for one qualifying child")
    s.exit_program()


run("interview_dependents_ctc", scenario)
