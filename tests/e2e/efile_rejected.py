#!/usr/bin/env python3
"""A return the tax authority rejects (the project's filing server with
--outcome reject): the status check's question names each reject with its
solution; Cancel keeps them on the status page, whose printed report lists
them; File > File Electronically then files the return again, and the next
check brings the filing center's new answer."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run, wait_until  # noqa: E402
from efile_steps import file_from_send_page, file_rejected_and_check, open_filing_from_menu, open_status_from_menu  # noqa: E402

REJECTS = ["The SSN does not match the name on file.", "Check the SSN against your card.",
           "The total payments do not match the withholding reported.", "Check the amounts of your W-2 forms."]


def scenario(s):
    question = file_rejected_and_check(s)
    s.screenshot("rejects-question")
    # Cancel (the second button) keeps the messages on the status page.
    s.key("Tab", "Return")
    wait_until(lambda: question[0] not in dict(s.windows()), 10, "the question to close")
    s.settle()
    s.screenshot("rejects-on-page")
    # Print: the status report, with the rejects.
    before = os.path.join(s.print_dir, "Electronic Filing Status.pdf")
    s.key("alt+p")
    report = s.wait_for_file(before, timeout=60) and before
    text = pdf_text(report)
    for reject in REJECTS:
        s.check(reject in " ".join(text.split()), f"the printed status report lacks {reject!r}:\n{text[-2000:]}",
                go_on=True)
    s.check("None of your returns has been filed" not in text,
            "the status report of the rejected return says that nothing was filed")
    # File > File Electronically again: the rejected return may be filed
    # again, and is.
    open_filing_from_menu(s)
    file_from_send_page(s)
    open_status_from_menu(s)
    s.key("alt+s")
    wait_until(lambda: [w for w, t in s.dialogs() if t == "Calvarin"], 60,
               "the filing center's answer to the return filed again")
    s.settle()
    s.screenshot("answer-again")
    s.key("Tab", "Return")
    s.settle()
    s.exit_program(answer="n")


run("efile_rejected", scenario)
