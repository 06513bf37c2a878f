#!/usr/bin/env python3
"""The ZIP code box takes no letters: on the interview's "Your home address"
page, "6a2b7c0" typed into the ZIP code box leaves 6270 there (each letter
refused); Tab then tells that this is not a ZIP code and keeps the box, with
the page, where they were; Tab again goes on, keeping 6270, and Next
leaves the page. The printed Form 1040 and the saved return hold 6270 and
none of the letters."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402


def to_home_address(s):
    """From the Welcome page of a new return to "Your home address", its
    first box (the street) holding the focus."""
    s.next_page("a-new-return", "Return")
    s.next_page("getting-started", "Tab", "Return")
    s.next_page("import", "Return")
    s.next_page("interview", "Return")
    s.next_page("name-and-ssn", "Return")
    s.type("John Q")
    s.key("Tab")
    s.type("Public")
    s.key("Tab")
    s.type("123456789")
    s.next_page("about-you", "Tab", "Return")
    s.next_page("home-address", "Tab", "Tab", "Tab", "Tab", "Return")


def printed_1040(s):
    pages = pdf_page_texts(s.print_return())
    form = page_with(pages, r"Springfield")
    s.check(form is not None, "no printed page carries the city typed on the address page")
    return pages[form]


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    to_home_address(s)
    s.type("1 Main St")
    s.key("Tab", "Tab")
    s.type("Springfield")
    s.key("Tab")
    s.type("IL")
    s.key("Tab")
    page = s.page_title_band()
    s.type("6a2b7c0")
    s.settle()
    s.screenshot("letters-refused", force=True)

    # Leaving the box tells that 6270 is no ZIP code: something new is
    # drawn (the message beside the box) while the page stays.
    s.step("told", "Tab")
    s.screenshot("told", force=True)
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

    s.exit_program()


run("zip_code_box", scenario)
