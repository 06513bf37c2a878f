#!/usr/bin/env python3
"""The household book held open by GnuCash (its lock, taken by GnuCash's
own engine when its Python bindings are installed, else the lock file
GnuCash writes beside an XML book): linking "Gifts" in the link sheet is
refused with a message, and the book stays byte-identical, with no backup
or temporary file beside it."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402

HOLD = """
import sys, time
from gnucash import Session, SessionOpenMode
s = Session('xml://' + sys.argv[1], SessionOpenMode.SESSION_NORMAL_OPEN)
print('held', flush=True)
sys.stdin.read()
s.end()
"""


def hold_book(book):
    """GnuCash's engine holding the book open; None without its bindings
    (the lock file is then written as GnuCash writes it)."""
    try:
        holder = subprocess.Popen(["/usr/bin/python3", "-c", HOLD, book], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    except OSError:
        holder = None
    if holder is not None and holder.stdout.readline().strip() == "held":
        return holder
    if holder is not None:
        holder.kill()
        holder.wait()
    with open(book + ".LCK", "w"):
        pass
    return None


def scenario(s):
    book = sornell_steps.copy_book(s, "household.gnucash")
    holder = hold_book(book)
    try:
        s.check(os.path.exists(book + ".LCK"), "the book is not locked")
        with open(book, "rb") as f:
            before = f.read()
        listing = sorted(os.listdir(os.path.dirname(book)))
        s.start_program()
        s.wait_main_title("Calvarin")
        sornell_steps.start_pellmark_import(s, book)
        s.wait_for_window("^Sornell$", timeout=30)
        s.settle()
        s.key("alt+a")
        s.settle()
        s.screenshot("link-sheet", force=True)
        refusals = sornell_steps.link_category(s, "g", "Cash charity contributions")
        s.check(refusals >= 1, "linking the category of a book GnuCash holds told nothing")
        s.screenshot("sheet-after-refusal", force=True)
        # The sheet's Cancel leaves without importing.
        s.key("Escape")
        wait_until(lambda: not s.find_window("^Sornell$"), 20, "the link sheet to close")
        s.settle()
        with open(book, "rb") as f:
            s.check(f.read() == before, "the book held by GnuCash was changed")
        after = sorted(os.listdir(os.path.dirname(book)))
        s.check(after == listing, f"files appeared beside the book: {sorted(set(after) - set(listing))}")
        s.exit_program()
    finally:
        if holder is not None:
            holder.stdin.close()
            holder.wait(timeout=20)


run("sornell_locked_book", scenario)
