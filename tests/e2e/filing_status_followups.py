#!/usr/bin/env python3
"""The filing-status page's own follow-up questions show as soon as the
answer that asks for them is given, and hide when it changes: choosing
"Married filing separate return" brings "You lived apart from your spouse
all year" and the spouse's itemizing onto the page at once, before Next;
going back to Single takes them away. Checked there and passed with Next,
the first lands on the printed Form 1040 (its box beside line 20a)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import Failure, GrayPage, page_with, pdf_page_texts, pdf_words, run, wait_until  # noqa: E402

# The questions of the interview's page (above the form beside them),
# relative to the main frame.
QUESTIONS = (30, 130, 550, 320)


def questions(s):
    x, y, _, _ = s.geometry(s.main_window())
    left, top, right, bottom = QUESTIONS
    return s.grab().crop((x + left, y + top, x + right, y + bottom)).tobytes()


def apart_box_ink(pdf, page):
    """The ink in the check box before "Married filing separately: you lived
    apart..." on the printed Form 1040, or None when the line is missing."""
    words = pdf_words(pdf, page)
    for i, w in enumerate(words[:-1]):
        if w[0] == "Married" and words[i + 1][0] == "filing" and i + 2 < len(words) and \
                words[i + 2][0] == "separately:":
            height = w[4] - w[2]
            return GrayPage(pdf, page).ink(w[1] - 1.6 * height, w[2] - 1, w[1] - 1, w[4] + 1)
    return None


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.walk_to_filing_status("Mary", "Doe", "234567890")

    s.step("single", "Home", change=False)
    single = questions(s)
    # The page follows the answer once the return has taken it (the form
    # beside the questions shows it first).
    s.key("Down", "Down")
    try:
        wait_until(lambda: questions(s) != single, 15, "the separate filer's questions")
    except Failure:
        pass
    s.settle()
    s.screenshot("separate")
    s.check(questions(s) != single, "choosing a separate return showed no further question on the page")
    s.key("Up", "Up")
    try:
        wait_until(lambda: questions(s) == single, 15, "the page of a single filer again")
    except Failure:
        pass
    s.settle()
    s.screenshot("single-again")
    s.check(questions(s) == single, "back on Single, the separate filer's questions stayed on the page",
            go_on=True)

    # Separate again; Tab reaches "You lived apart...", Space checks it, Tab
    # twice more reaches Next.
    s.key("Down", "Down")
    wait_until(lambda: questions(s) != single, 15, "the separate filer's questions again")
    s.settle()
    s.step("lived-apart", "Tab", "space")
    s.next_page("your-spouse", "Tab", "Tab", "Return")

    pdf = s.print_return()
    pages = pdf_page_texts(pdf)
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    s.check(first is not None, "Form 1040 was not printed")
    ink = apart_box_ink(pdf, first + 1)
    s.check(ink is not None, "the line \"Married filing separately: you lived apart...\" was not found")
    s.check(ink > 0, "the box of \"you lived apart from your spouse all year\" is empty on the printed Form 1040")
    s.exit_program()


run("filing_status_followups", scenario)
