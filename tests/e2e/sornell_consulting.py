#!/usr/bin/env python3
"""The consulting sample (a one-person business) as GnuCash itself writes
it (its engine, through Debian's python3-gnucash), imported into a new
return through File > Sornell Import > Ledgrove Sornell. First the book
names no income tax form (GnuCash's Tax Report Options never set): the
import stops with one message box (which says what to set in GnuCash) and
fills nothing. Then the book's tax type and name are set as GnuCash's Edit >
Tax Report Options set them, and the import goes through: the Setup dialog's
Continue, the summary's Import. The printed Schedule C names the business
on line A and carries each account on the line GnuCash's tax table gives
its code: the fees (24,000) on line 1, advertising (800) on line 8,
utilities (600, code 318) on line 25 and the other business expenses (450,
code 302) on line 27."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import line_amount, page_with, pdf_page_texts, run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def gnucash_book(s, name, tax=True):
    """The consulting sample written by GnuCash's engine into the session's
    documents folder (without tax: its tax type and name never set); its
    path."""
    documents = os.path.join(s.home, "Documents")
    os.makedirs(documents, exist_ok=True)
    path = os.path.join(documents, name)
    source = os.path.join(SOURCE, "import", "data", "samples", "consulting.book")
    if not tax:
        with open(source, encoding="utf-8") as f:
            text = f.read()
        source = os.path.join(s.home, "untaxed.book")
        with open(source, "w", encoding="utf-8") as f:
            f.write(re.sub(r"(?m)^book .*$", "book Other", text))
    made = subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "scripts", "gnucashbook"), "--engine",
                           source, path], capture_output=True, text=True)
    s.check(made.returncode == 0 and os.path.exists(path),
            "GnuCash's engine did not write the book (python3-gnucash missing?): " + made.stderr[-400:])
    return path


def start_import(s, book, label):
    """File > Sornell Import > Ledgrove Sornell up to the Setup dialog's
    Continue (the book typed when the file dialog asks for it)."""
    s.key("alt+f", "l", "l")
    wait_until(lambda: s.find_window("^Open$") or s.find_window("Ledgrove Sornell Setup"), 30,
               "the file dialog or the Setup dialog")
    if s.find_window("^Open$"):
        s.settle()
        s.type(book)
        s.key("Return")
    s.wait_for_window("Ledgrove Sornell Setup", timeout=30)
    s.settle()
    s.screenshot(label, force=True)
    s.key("Return")


def scenario(s):
    book = gnucash_book(s, "consulting.gnucash", tax=False)
    s.start_program()
    s.wait_main_title("Calvarin")
    start_import(s, book, "setup-untaxed")
    # One message box, then nothing more.
    wait_until(lambda: sornell_steps.messages(s), 30, "the message that the book names no tax form")
    s.settle()
    s.screenshot("no-tax-form", force=True)
    s.check(len(sornell_steps.messages(s)) == 1, "more than one message box")
    s.key("Return")
    wait_until(lambda: not sornell_steps.messages(s) and not s.find_window("^Sornell$"), 30,
               "the message box closed and no summary")
    s.check(s.find_window("^Sornell$") is None, "the import went on without a tax form")

    # The user sets the book's tax type in GnuCash.
    gnucash_book(s, "consulting.gnucash")
    start_import(s, book, "setup")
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
        # Line A: the business as the book's tax name gives it.
        s.check(re.search(r"Principal business.*Sornell Consulting", pages[at]) is not None,
                "Schedule C line A does not name Sornell Consulting", go_on=True)
        s.check("Untitled" not in pages[at], "Schedule C prints Untitled", go_on=True)
    s.exit_program()


run("sornell_consulting", scenario)
