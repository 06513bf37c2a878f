#!/usr/bin/env python3
"""Help > Search for Help: the words typed go to the "Type the first few
letters" box, where Ctrl+A selects them (it does not open the main
window's Open Form) so that "standard deduction" typed next replaces them
and selects its index entry; Display asks
which of its topics (the FAQ answer is one of them) and opens it in the help window,
whose printed topic gives the 1998 amounts."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run  # noqa: E402


def scenario(s):
    path = s.copy_return("search.tax")
    s.start_program(path)
    s.wait_main_title("search.tax - Calvarin")
    s.key("alt+h", "s")
    s.wait_for_window("Help Topics: Calvarin")
    s.settle()
    s.type("tax")
    s.step("all-selected", "ctrl+a")
    s.check(s.find_window("Open Form") is None, "Ctrl+A in the box opened Open Form instead of selecting its text")
    s.type("standard deduction")
    s.settle()
    s.screenshot("typed")
    s.key("Return")
    s.wait_for_window("Topics Found.*")
    s.settle()
    s.screenshot("topics-found")
    # The topics in order of their titles: the FAQ answer is the last.
    s.key("End", "Return")
    s.wait_for_window("Frequently Asked Questions")
    s.settle()
    s.screenshot("faq-shown")
    pdf = s.print_help_topic()
    text = pdf_text(pdf)
    s.check("What is the standard deduction for 1998?" in text,
            f"the topic opened is not the FAQ answer on the standard deduction: {text[:400]!r}")
    s.check("$4,250 single" in text and "$7,100 married filing jointly" in text,
            f"the printed answer lacks the 1998 amounts: {text[:400]!r}")


run("help_search", scenario)
