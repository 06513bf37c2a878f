#!/usr/bin/env python3
"""A masked field refuses what its mask does not allow: on the W-2, box a
(the employee's social security number) takes nothing of "abc/def" typed
into it, and then 123456789 as 123-45-6789. The printed W-2 shows the
number and none of the letters, and the saved return keeps no letters."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402


def box_a(s, label):
    """Go > Line (Ctrl+L) on the W-2: "a" is box a."""
    s.key("ctrl+l")
    s.wait_for_window("Select Line")
    s.settle()
    s.key("Home", "a", "Return")
    s.wait_no_window("Select Line")
    s.settle()
    s.screenshot(label)


def scenario(s):
    path = s.copy_return("masked.tax")
    s.start_program(path)
    s.wait_main_title("masked.tax - Calvarin")
    s.open_forms_view()
    # Go > My Forms: the W-2 under Form 1040.
    s.key("ctrl+m")
    s.wait_for_window("Open Form")
    s.settle()
    s.key("Down", "Return")
    s.wait_no_window("Open Form")
    s.settle()

    box_a(s, "box-a")
    s.type("abc/def")
    s.step("letters-typed", "Tab", change=False)
    pages = pdf_page_texts(s.print_return())
    w2 = page_with(pages, r"Wage and Tax Statement")
    s.check(w2 is not None, "the W-2 was not printed")
    s.check("abc" not in pages[w2] and "def" not in pages[w2], "the W-2's box a kept letters typed into it")

    box_a(s, "box-a-again")
    s.type("123456789")
    s.step("digits-typed", "Tab", change=False)
    saved_at = os.stat(path).st_mtime
    s.key("ctrl+s")
    s.wait_for_file(path, newer_than=saved_at)
    s.settle()
    pages = pdf_page_texts(s.print_return())
    w2 = page_with(pages, r"Wage and Tax Statement")
    s.check(w2 is not None and "123-45-6789" in pages[w2], "the W-2's box a does not show 123-45-6789")
    with open(path, "rb") as f:
        saved = f.read()
    s.check(b"abc" not in saved, "the saved return keeps the letters typed into the W-2's box a")
    s.exit_program()


run("masked_ssn", scenario)
