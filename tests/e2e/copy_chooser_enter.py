#!/usr/bin/env python3
"""On a new return, Go > Open a Form > W-2 asks which W-2: the name of a new
copy typed in its box and Enter create it, as Create does (Enter used to do
nothing), and the W-2 opened is the form one works in: it prints with the
employer's name."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import Failure, page_with, pdf_page_texts, run  # noqa: E402

# The W-2's place in Go > Open a Form's catalogue (Form 1040 first).
W2_LINE = 6


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.key("ctrl+a")
    s.wait_for_window("Open Form")
    s.settle()
    s.step("w2-chosen", "Home", *(["Down"] * W2_LINE), change=False)
    s.key("Return")
    s.wait_no_window("Open Form")
    s.wait_for_window("Select Wage and Tax Statement")
    s.settle()
    s.type("Acme Corp")
    s.settle()
    s.screenshot("named")
    s.key("Return")
    try:
        s.wait_no_window("Select Wage and Tax Statement", timeout=10)
    except Failure:
        s.check(False, "Enter in the new copy's name box left the copy chooser open")
    s.settle()
    s.screenshot("created")
    pages = pdf_page_texts(s.print_return(choice=()))
    w2 = page_with(pages, r"Wage and Tax Statement")
    s.check(w2 is not None, "the form one works in after Enter is not the new W-2: " + repr("\n".join(pages)[:200]))
    if w2 is not None:
        s.check("Acme Corp" in pages[w2], "the printed W-2 does not carry the name typed for the new copy",
                go_on=True)
    s.exit_program()


run("copy_chooser_enter", scenario)
