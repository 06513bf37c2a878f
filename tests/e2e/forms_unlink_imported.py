#!/usr/bin/env python3
"""The household book imported into the saved return; Schedule A opened in
its form window with Go > Open a Form (Ctrl+A) and line 6 (the book's real
estate taxes, 2,100) chosen with Go > Line. A key typed over the imported
figure asks whether to edit imported data (Yes and No), as the form beside
the interview's questions does: No leaves the 2,100 on the printed line 6;
Yes unlinks the field, the key that asked is not typed, and 2500 typed next
is the printed line 6, with no question asked again."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402
import sornell_steps  # noqa: E402

# Go > Open a Form's catalogue: Form 1040, then Schedule A.
SCHEDULE_A_LINE = 1


def open_schedule_a(s):
    """Go > Open a Form (Ctrl+A): Schedule A chosen, Enter; ends when the
    dialog is gone and the form is drawn."""
    s.key("ctrl+a")
    s.wait_for_window("Open Form")
    s.settle()
    s.step("schedule-a-chosen", "Home", *(["Down"] * SCHEDULE_A_LINE), change=False)
    s.key("Return")
    s.wait_no_window("Open Form")
    s.settle()


def line_6(s):
    """Go > Line (Ctrl+L): line 6 of Schedule A, its field open for typing."""
    s.go_to_line(["Home", "6"])
    s.rest_pointer()


def scenario(s):
    sornell_steps.import_household_into_saved_return(s)

    open_schedule_a(s)
    s.screenshot("schedule-a", force=True)
    taxes = sornell_steps.printed_schedule_a_line_6(s)
    s.check(taxes == "2,100", f"the imported Schedule A line 6 reads {taxes!r}, not the book's 2,100")

    # No: the imported figure stays.
    line_6(s)
    box = sornell_steps.type_over_imported(s, "edit-question-no", "7")
    sornell_steps.answer_edit_question(s, box, "n")
    s.key("Tab")
    s.settle()
    taxes = sornell_steps.printed_schedule_a_line_6(s)
    s.check(taxes == "2,100", f"after No Schedule A line 6 reads {taxes!r}, not the imported 2,100")

    # Yes: the field is unlinked.
    line_6(s)
    box = sornell_steps.type_over_imported(s, "edit-question-yes", "7")
    sornell_steps.yes_unlinks_and_takes_2500(s, box)
    s.exit_program()


run("forms_unlink_imported", scenario)
