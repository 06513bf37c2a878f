#!/usr/bin/env python3
"""The household book imported into the saved return from the interview's
question page; Review > Search... finds the "Interest you paid" topic,
whose page shows Schedule A beside its questions, with the book's real
estate taxes (2,100) on line 6 drawn as imported (green). A key typed into
that field of the form asks whether to edit imported data (Yes and No): No
leaves the 2,100 on the printed line 6; Yes unlinks the field, the key that
asked is not typed, and what is typed next is the printed line 6."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, wait_until  # noqa: E402
import sornell_steps  # noqa: E402


def search_topic(s, words):
    """Review > Search...: the words typed, Search, the first topic found
    and Jump To; ends when the interview shows the topic's page."""
    s.key("alt+r", "s")
    s.wait_for_window("Calvarin Topic List Search")
    s.settle()
    s.type(words)
    s.key("Return")
    s.settle()
    s.screenshot("topics-found", force=True)
    before = s.page_title_band()
    s.key("alt+j")
    s.wait_no_window("Calvarin Topic List Search")
    wait_until(lambda: (band := s.page_title_band()) is not None and band != before, 30,
               "the interview to show the topic's page")
    s.settle()


def imported_amount(s):
    """The middle of the imported amount in the form beside the questions
    (the lower part of the main frame), where the form draws imported
    figures in green; None when none shows."""
    x, y, width, height = s.geometry(s.main_window())
    top = y + height * 6 // 10
    picture = s.grab().convert("RGB").crop((x, top, x + width, y + height))
    green = [(px, py) for py in range(picture.height) for px in range(picture.width)
             if (lambda r, g, b: g >= 120 and g - r >= 60 and g - b >= 60)(*picture.getpixel((px, py)))]
    if not green:
        return None
    xs = [px for px, _ in green]
    ys = [py for _, py in green]
    return x + (min(xs) + max(xs)) // 2, top + (min(ys) + max(ys)) // 2


def type_into_imported(s, at, label, key):
    """Clicks the imported amount at `at` in the form beside the questions
    and types the key: the question whether to edit imported data shows;
    answers its id."""
    s.click_at(*at)
    s.settle()
    s.rest_pointer()
    return sornell_steps.type_over_imported(s, label, key)


def scenario(s):
    sornell_steps.import_household_into_saved_return(s)

    # The page's first question is line 10, which the form beside it edits;
    # line 6 above it shows the book's real estate taxes as imported.
    search_topic(s, "interest paid")
    # On a loaded machine the page may stand a while before it is drawn.
    wait_until(lambda: imported_amount(s), 30, "an imported amount in the form beside the questions")
    s.settle(quiet=1.0)
    s.screenshot("interest-you-paid", force=True)
    at = imported_amount(s)

    # No: the imported figure stays.
    box = type_into_imported(s, at, "edit-question-no", "7")
    sornell_steps.answer_edit_question(s, box, "n")
    taxes = sornell_steps.printed_schedule_a_line_6(s)
    s.check(taxes == "2,100", f"after No Schedule A line 6 reads {taxes!r}, not the imported 2,100")

    # Yes: the field is unlinked.
    box = type_into_imported(s, at, "edit-question-yes", "7")
    sornell_steps.yes_unlinks_and_takes_2500(s, box)
    s.exit_program()


run("interview_unlink_imported", scenario)
