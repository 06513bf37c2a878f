#!/usr/bin/env python3
"""The ZIP code box takes no letters: on the interview's "Your home address"
page, "6a2b7c0x" typed into the ZIP code box leaves 6270 there (each letter
refused, the last one's tip shown); Tab then tells in a tip that this is
not a ZIP code and keeps the box, with the page, where they were; Tab
again goes on, keeping 6270, and Next leaves the page. The printed Form
1040 and the saved return hold 6270 and none of the letters. On Form
1040's window the same box, reached by Go > Line, takes 9 of "9x", tells
at Tab, and takes 62704 typed next, the printed ZIP code."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402


def printed_1040(s):
    pages = pdf_page_texts(s.print_return())
    form = page_with(pages, r"Springfield")
    s.check(form is not None, "no printed page carries the city typed on the address page")
    return pages[form]


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.walk_to_home_address("John Q", "Public", "123456789")
    s.type("1 Main St")
    s.key("Tab", "Tab")
    s.type("Springfield")
    s.key("Tab")
    s.type("IL")
    s.key("Tab")
    page = s.page_title_band()
    # Each letter is refused; the last one leaves its tip (asking for a
    # ZIP code) shown.
    s.type("6a2b7c0x")
    s.settle()
    s.screenshot("letters-refused", force=True)
    s.check(s.tip_shown(), "a letter typed into the ZIP code box showed no tip")

    # Leaving the box tells that 6270 is no ZIP code, in a tip beside the
    # box, while the page stays.
    s.step("told", "Tab")
    s.screenshot("told", force=True)
    s.check(s.tip_shown(), "leaving the ZIP code box with 6270 told nothing")
    s.check(s.page_title_band() == page, "leaving the ZIP code box with 6270 left the page")
    # Leaving it again goes on, and the page's Next leaves the page.
    s.key("Tab")
    s.settle()
    s.next_page("filing-status", "Return")

    path = os.path.join(s.home, "zip.tax")
    s.save_as(path, keys=("ctrl+s",))
    with open(path, "rb") as f:
        saved = f.read()
    s.check(b"6270" in saved, "the saved return lacks the ZIP code box's 6270")
    s.check(b"6a2" not in saved and b"b7c" not in saved, "the saved return keeps letters typed into the ZIP code box")
    text = printed_1040(s)
    s.check("6270" in text, "the printed Form 1040 lacks 6270, typed into the ZIP code box")
    s.check("6a2" not in text and "b7c" not in text, "the printed Form 1040 shows letters typed into the ZIP code box")

    # The same box on Form 1040's window: Go > Line to the ZIP code, whose
    # 6270 is selected; "9x" leaves 9, Tab tells and stays, and 62704
    # typed over the selected 9 goes on at the next Tab.
    s.open_forms_view()
    s.go_to_line(("Home", "Z"))
    s.screenshot("form-zip-box", force=True)
    s.type("9x")
    s.step("form-told", "Tab")
    s.screenshot("form-told", force=True)
    s.check(s.tip_shown(), "leaving Form 1040's ZIP code box with 9 told nothing")
    s.type("62704")
    s.key("Tab")
    s.settle()
    s.screenshot("form-zip-typed", force=True)
    text = printed_1040(s)
    s.check("62704" in text and "6270 " not in text, "the printed Form 1040 lacks 62704, typed on its window")

    s.exit_program()


run("zip_code_box", scenario)
