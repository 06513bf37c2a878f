#!/usr/bin/env python3
"""The link sheet's Zoom and Help: with a stand-in for GnuCash first on the
search path (it shows a window titled with the file it was given), a
transaction of "Gifts" selected in the household book's link sheet and
Zoom to Pellmark open the book in it after the note; Print writes the list
under the All tab's title; the All tab's Help shows the help of the tab,
whose printed topic has its title."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402


def largest(s, pattern):
    """The largest shown window whose title matches, or None."""
    found = []
    for wid, title in s.windows():
        place = s.geometry(wid)
        if place and __import__("re").fullmatch(pattern, title):
            found.append((place[2] * place[3], wid))
    return max(found)[1] if found else None


def scenario(s):
    book = sornell_steps.copy_book(s, "household.gnucash")
    stand_in = os.path.join(s.home, "bin")
    os.makedirs(stand_in)
    gnucash = os.path.join(stand_in, "gnucash")
    with open(gnucash, "w") as f:
        f.write('#!/bin/sh\nexec xmessage -title "GnuCash $1" "GnuCash opened $1"\n')
    os.chmod(gnucash, 0o755)
    environment = s.env
    s.env = lambda display=True: dict(environment(display),
                                      PATH=stand_in + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"))

    s.start_program()
    s.wait_main_title("Calvarin")
    sornell_steps.start_pellmark_import(s, book)
    s.wait_for_window("^Sornell$", timeout=30)
    s.settle()
    s.key("alt+a")
    wait_until(lambda: s.find_window("^Sornell$") and not s.find_window("Sornell Instructions"), 15, "the link sheet")
    s.settle()
    sheet = largest(s, "Sornell")
    s.rest_pointer(sheet)

    # A transaction of Gifts (the first row): Expand, then a click on the
    # row below the category (the list's third row of the sheet, 16 pixels
    # a row).
    s.key("Home")
    s.settle()
    s.check(not s.find_window("GnuCash .*"), "GnuCash was started before Zoom")
    s.key("alt+plus")
    s.settle()
    s.click_at(100, 120, wid=sheet)
    s.settle()
    s.screenshot("transaction-selected", force=True)
    s.key("alt+z")
    wait_until(lambda: sornell_steps.messages(s) or s.find_window("GnuCash .*"), 20, "the note or GnuCash")
    if sornell_steps.messages(s):
        s.settle()
        s.screenshot("zoom-note", force=True)
        s.key("Return")
    shown = wait_until(lambda: s.find_window("GnuCash .*"), 20, "GnuCash on the book")
    s.screenshot("gnucash-open", force=True)
    title = dict(s.windows()).get(shown, "")
    s.check(title == f"GnuCash {book}", f"GnuCash was given {title!r}, not the book {book!r}")

    # Print: the list under the All tab's title, in a PDF the message names.
    s.rest_pointer(sheet)
    s.key("alt+p")
    message = wait_until(lambda: sornell_steps.messages(s), 60, "the message that the list was printed")
    s.settle()
    s.screenshot("list-printed", force=True)
    text = pdf_text(s._printed_pdf(message[0]))
    s.check("Sornell - All Transactions" in text and "Red Cross" in text and "Gifts" in text,
            f"the printed list lacks its title or rows: {text[:400]!r}")

    # The All tab's Help.
    s.rest_pointer(sheet)
    s.key("alt+h")
    wait_until(s.help_window, 20, "the help of the tab")
    s.settle()
    s.rest_pointer(s.help_window())
    s.screenshot("tab-help", force=True)
    text = pdf_text(s.print_help_topic())
    s.check("All the categories of your book" in text and "Expand" in text,
            f"the help of the All tab is not shown: {text[:300]!r}")


run("sornell_sheet_zoom_help", scenario)
