#!/usr/bin/env python3
"""A return the tax authority rejected (the project's filing server with
--outcome reject): after the status check, Review > Error List, greyed in
the interview for a return without rejects, lists each reject with its
solution over the forms; choosing the first reject shows Form 1040 at the
social security number the reject names, where the corrected number typed
goes onto the printed return."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run, wait_until  # noqa: E402
from efile_steps import file_rejected_and_check  # noqa: E402


def scenario(s):
    question = file_rejected_and_check(s)
    # Cancel keeps the rejects.
    s.key("Tab", "Return")
    wait_until(lambda: question[0] not in dict(s.windows()), 10, "the question to close")
    s.settle()
    # Review > Error List: the interview makes way for the forms, and the
    # Form Errors list at the top holds the two rejects.
    s.key("alt+r")
    s.settle()
    s.screenshot("review-menu")
    s.key("e")
    # The forms take the interview's place: the screen stays still a while.
    s.settle(quiet=1.5)
    s.screenshot("rejects-listed")
    # The first reject (its row below the list's header): Form 1040 shows
    # with its social security number selected and the caret there; the
    # corrected number typed replaces it.
    s.click_at(390, 169, wid=s.main_window())
    s.settle(quiet=1.0)
    s.screenshot("at-the-field")
    s.type("987654321")
    s.key("Tab")
    s.settle()
    text = " ".join(pdf_text(s.print_return()).split())
    s.check("987-65-4321" in text, f"the corrected SSN is not on the printed Form 1040:\n{text[:1500]}")
    s.check("123-45-6789" not in text, "the rejected SSN is still on the printed return")
    s.exit_program(answer="n")


run("efile_reject_error_list", scenario)
