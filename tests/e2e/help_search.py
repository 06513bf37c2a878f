#!/usr/bin/env python3
"""Help > Search for Help: the words typed go to the "Type the first few
letters" box, where Ctrl+A selects them (it does not open the main
window's Open Form) so that "standard deduction" typed next replaces them
and selects its index entry; Display asks
which of its topics (the FAQ answer is one of them) and opens it in the help window,
whose printed topic gives the 1998 amounts. The same words searched in a
second book, Tax Q&A (its tab, then Search), list its topics that hold them:
the last of them shown and printed is "Should I itemize?", which compares
itemizing with the standard deduction."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run  # noqa: E402

# Places in the help window (relative to its frame): the tabs down its right
# side, 26 pixels apart from Program Help's (Tax Q&A is the seventh), and
# the Search button along its top.
TAB_X, FIRST_TAB_Y, TAB_STEP = 523, 83, 26
QNA_TAB = 6
SEARCH_BUTTON = (114, 57)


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

    # A second book's search: Tax Q&A's topics that hold the phrase.
    help_window = s.help_window()
    s.click_at(TAB_X, FIRST_TAB_Y + QNA_TAB * TAB_STEP, wid=help_window)
    s.wait_for_window(r"Tax Q&A|.+\?")
    s.settle()
    s.click_at(*SEARCH_BUTTON, wid=help_window)
    s.wait_for_window("Search")
    s.settle()
    s.type('"standard deduction"')
    s.key("Return")
    s.settle()
    s.screenshot("qna-topics-found")
    # Found, the list has the keys: its last topic is shown.
    s.key("End", "Return")
    s.wait_for_window("Should I itemize\\?")
    s.settle()
    s.screenshot("qna-topic-shown")
    text = pdf_text(s.print_help_topic())
    s.check("Itemize when" in text and "standard deduction" in text,
            f"the Tax Q&A topic found is not the one on itemizing: {text[:400]!r}")


run("help_search", scenario)
