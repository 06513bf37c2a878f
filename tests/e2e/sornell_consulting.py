#!/usr/bin/env python3
"""The consulting sample (a one-person business) as GnuCash itself writes
it (its engine, through Debian's python3-gnucash, with the tax type set as
GnuCash's Edit > Tax Report Options set it), imported into a new return
through File > Sornell Import > Ledgrove Sornell: the Setup dialog's
Continue, the summary's Import. The printed Schedule C carries each account
on the line GnuCash's tax table gives its code: the fees (24,000) on line 1,
advertising (800) on line 8, utilities (600, code 318) on line 25 and the
other business expenses (450, code 302) on line 27."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def gnucash_book(s, name):
    """The consulting sample written by GnuCash's engine into the session's
    documents folder; its path."""
    documents = os.path.join(s.home, "Documents")
    os.makedirs(documents, exist_ok=True)
    path = os.path.join(documents, name)
    made = subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "scripts", "gnucashbook"), "--engine",
                           os.path.join(SOURCE, "import", "data", "samples", "consulting.book"), path],
                          capture_output=True, text=True)
    s.check(made.returncode == 0 and os.path.exists(path),
            "GnuCash's engine did not write the book (python3-gnucash missing?): " + made.stderr[-400:])
    return path


def scenario(s):
    book = gnucash_book(s, "consulting.gnucash")
    s.start_program()
    s.wait_main_title("Calvarin")
    # File > Sornell Import > Ledgrove Sornell.
    s.key("alt+f", "l", "l")
    wait_until(lambda: s.find_window("^Open$") or s.find_window("Ledgrove Sornell Setup"), 30,
               "the file dialog or the Setup dialog")
    if s.find_window("^Open$"):
        s.settle()
        s.type(book)
        s.key("Return")
    s.wait_for_window("Ledgrove Sornell Setup", timeout=30)
    s.settle()
    s.screenshot("setup", force=True)
    s.key("Return")
    s.wait_for_window("^Sornell$", timeout=30)
    s.settle()
    s.screenshot("summary", force=True)
    s.key("alt+i")
    sornell_steps.answer_completed(s)

    pages = pdf_page_texts(s.print_return())
    at = page_with(pages, "Profit or Loss From Business")
    s.check(at is not None, "no Schedule C was printed")
    if at is not None:
        for line, amount in (("1", "24,000"), ("8", "800"), ("25", "600"), ("27", "450")):
            read = line_amount(pages[at], line)
            s.check(read == amount, f"Schedule C line {line} reads {read!r}, not {amount}", go_on=True)
    s.exit_program()


run("sornell_consulting", scenario)
