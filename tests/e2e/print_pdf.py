#!/usr/bin/env python3
"""(d) The saved return printed for the records through File > Print on the
PDF printer, read back: the name, the filing status (the box of the Single
line holds the mark) and lines 7, 40 and 68 on Form 1040."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import GrayPage, line_amount, page_with, pdf_page_texts, pdf_words, run  # noqa: E402

STATUS_LINES = ["Single", "Married filing joint", "Married filing separate", "Head of household",
                "Qualifying widow(er)"]


def filing_status_marks(pdf, page):
    """The ink in the box of each filing-status line (1 to 5) of the printed
    Form 1040: the space between the line's number and its text, from
    halfway to the line above to halfway to the line below."""
    words = pdf_words(pdf, page)
    single = next((w for w in words if w[0] == "Single"), None)
    if single is None:
        return None
    label_x = single[1]
    numbers = []
    for number in "12345":
        # The line's number: left of the texts, at or below the Single line.
        low = numbers[-1][2] + 3 if numbers else single[2] - 3
        found = [w for w in words if w[0] == number and label_x - 60 < w[3] < label_x and low <= w[2] <= low + 30]
        if not found:
            return None
        numbers.append(min(found, key=lambda w: w[2]))
    right = max(w[3] for w in numbers) + 0.5
    centres = [(w[2] + w[4]) / 2 for w in numbers]
    pitch = (centres[-1] - centres[0]) / 4
    gray = GrayPage(pdf, page)
    return [gray.ink(right, c - pitch / 2, label_x - 0.5, c + pitch / 2) for c in centres]


def scenario(s):
    path = s.copy_return("printed.tax")
    s.start_program(path)
    s.wait_main_title("printed.tax - Calvarin")
    pdf = s.print_return()
    pages = pdf_page_texts(pdf)
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    s.check(first is not None, "Form 1040 was not printed")
    text = pages[first]
    s.check("John Q" in text and "Public" in text, "the name John Q Public is not on Form 1040")
    s.check("123-45-6789" in text, "the SSN is not on Form 1040")
    s.check(line_amount(text, "7") == "45,000", f"line 7 reads {line_amount(text, '7')!r}, not 45,000")
    second = page_with(pages, r"Page 2")
    s.check(second is not None, "page 2 of Form 1040 was not printed")
    s.check(line_amount(pages[second], "40") == "7,366",
            f"line 40, the tax, reads {line_amount(pages[second], '40')!r}, not 7,366")
    s.check(line_amount(pages[second], "68") == "2,166",
            f"line 68, the amount you owe, reads {line_amount(pages[second], '68')!r}, not 2,166")

    marks = filing_status_marks(pdf, first + 1)
    s.check(marks is not None, "the filing-status lines 1 to 5 were not found on the printed Form 1040")
    marked = [STATUS_LINES[i] for i, ink in enumerate(marks) if ink > 0]
    s.check(marks[0] > 0 and all(marks[0] > ink for ink in marks[1:]),
            f"the box of the Single line does not hold the only mark; ink per line {marks}, "
            f"marked: {marked}", fault=4, go_on=True)
    asked = s.exit_program()
    s.check(not asked, "File > Exit asked to save the return, opened and printed without a change", fault=6)


run("print_pdf", scenario)
