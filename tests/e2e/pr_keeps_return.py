#!/usr/bin/env python3
"""(e) Printing from the command line (/PR) leaves the return file
byte-identical and the user's window placement in the program INI as it was:
none stays none (a headless run has no window to remember), a saved one
stays. The printed PDF is named in the log."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402

PLACEMENT = ("FrameM", "FrameX", "FrameY", "FrameW", "FrameH")


def print_headless(s, path):
    """Runs /PR on path; answers whether the file kept its bytes and time."""
    with open(path, "rb") as f:
        before = f.read()
    stamp = os.stat(path).st_mtime_ns
    code, log = s.run_headless("/PR", path)
    s.check(code == 0, f"/PR ended with code {code}:\n{log}")
    m = re.search(r"the return was printed to (.+)", log)
    s.check(m is not None and os.path.exists(m.group(1).strip()), f"/PR named no printed file:\n{log}")
    pages = pdf_page_texts(m.group(1).strip())
    s.check(page_with(pages, r"U\.S\. Individual Income Tax Return") is not None, "Form 1040 was not printed")
    with open(path, "rb") as f:
        after = f.read()
    s.check(after == before and os.stat(path).st_mtime_ns == stamp,
            f"/PR rewrote the return ({len(before)} bytes before, {len(after)} after):\n{log}", fault=7,
            go_on=True)


def placement(s):
    return {k: v for k, v in s.ini_values("Preferences").items() if k in PLACEMENT}


def scenario(s):
    path = s.copy_return("kept.tax")
    # The INI of a user who never ran the program on a screen.
    s.check(placement(s) == {}, f"the starting INI holds a window placement {placement(s)}")
    print_headless(s, path)
    s.check(placement(s) == {}, f"/PR saved a window placement {placement(s)} in the INI", fault=7, go_on=True)

    saved = {"FrameM": "0", "FrameX": "37", "FrameY": "23", "FrameW": "811", "FrameH": "613"}
    s.set_ini("Preferences", **saved)
    print_headless(s, path)
    s.check(placement(s) == saved, f"/PR changed the saved window placement {saved} to {placement(s)}", fault=7)


run("pr_keeps_return", scenario)
