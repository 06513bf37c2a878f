#!/usr/bin/env python3
"""A bookmark kept with the return: in the Tax Help of line 7, Bookmarks >
Add Bookmark; the return, changed by it, is saved on Exit; after the
program starts again with the return, the Bookmarks menu holds the bookmark
and choosing it shows the Tax Help of line 7 again, as its print shows."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run  # noqa: E402


def scenario(s):
    path = s.copy_return("bookmark.tax")
    s.start_program(path)
    s.wait_main_title("bookmark.tax - Calvarin")
    s.open_forms_view()
    s.go_to_line(("Home", "7"))
    s.key("F1")
    s.wait_for_window("Tax Help")
    s.settle()
    s.key("alt+b", "a")
    s.settle()
    s.screenshot("bookmarked")
    s.key("alt+f", "x")  # the help window's File > Exit
    s.wait_no_window("Tax Help")
    s.settle()
    asked = s.exit_program(answer="y")
    s.check(asked, "Exit did not ask to save the return its bookmark changed")

    s.start_program(path)
    s.wait_main_title("bookmark.tax - Calvarin")
    s.open_forms_view()
    s.key("F1")  # the Tax Help of the form's first line
    s.wait_for_window("Tax Help")
    s.settle()
    s.key("alt+b")
    s.settle()
    s.screenshot("bookmarks-menu")
    # Add Bookmark, Delete Bookmark..., then the bookmark.
    s.key("Down", "Down", "Return")
    s.settle()
    s.screenshot("bookmark-shown")
    pdf = s.print_help_topic()
    text = pdf_text(pdf)
    s.check("Wages, salaries, tips" in text, f"the bookmark did not bring back the Tax Help of line 7: {text[:400]!r}")


run("help_bookmark", scenario)
