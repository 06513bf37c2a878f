#!/usr/bin/env python3
"""(e) Printing from the command line (/PR) leaves the return file
byte-identical and keeps the user's window placement in the program INI;
the printed PDF is named in the log."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402


def scenario(s):
    path = s.copy_return("kept.tax")
    with open(path, "rb") as f:
        before = f.read()
    stamp = os.stat(path).st_mtime_ns
    placement = {"FrameM": "0", "FrameX": "37", "FrameY": "23", "FrameW": "811", "FrameH": "613"}
    s.set_ini("Preferences", **placement)

    code, log = s.run_headless("/PR", path)
    s.check(code == 0, f"/PR ended with code {code}:\n{log}")
    m = re.search(r"the return was printed to (.+)", log)
    s.check(m is not None and os.path.exists(m.group(1).strip()), f"/PR named no printed file:\n{log}")
    pages = pdf_page_texts(m.group(1).strip())
    s.check(page_with(pages, r"U\.S\. Individual Income Tax Return") is not None, "Form 1040 was not printed")

    with open(path, "rb") as f:
        after = f.read()
    s.check(after == before and os.stat(path).st_mtime_ns == stamp,
            f"/PR rewrote the return ({len(before)} bytes before, {len(after)} after):\n{log}", fault=7)
    kept = {k: v for k, v in s.ini_values("Preferences").items() if k in placement}
    s.check(kept == placement, f"/PR changed the saved window placement {placement} to {kept}", fault=7)


run("pr_keeps_return", scenario)
