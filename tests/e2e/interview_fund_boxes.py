#!/usr/bin/env python3
"""The spouse's Presidential Election Campaign answer on a joint return,
given on the interview's spouse page, shows in the form beside the
questions as the form draws it: its field, selected there, is edited in its
two boxes, the mark in the box of the answer ("No", then "Yes"), never a
list showing the stored number. A click on the "No" box in the form moves
the mark back, and the printed Form 1040 has it there."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import GrayPage, page_with, pdf_page_texts, pdf_words, run  # noqa: E402


def is_mark(pixel):
    """The blue of an entered value, in which the form draws a box's mark."""
    r, g, b = pixel[:3]
    return b >= 160 and r <= 90 and g <= 90


def marks(image):
    """The pixels of marks in the picture, as a set of (x, y)."""
    w, h = image.size
    data = image.load()
    return {(x, y) for y in range(h) for x in range(w) if is_mark(data[x, y])}


def cluster(points):
    """(left, top, right, bottom) of the points, or None for none."""
    if not points:
        return None
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def spouse_box_ink(pdf, page):
    """The ink in the boxes before the "Yes" and "No" of the spouse's fund
    question on the printed Form 1040 (each box with its edges), or None
    when they are not found."""
    words = pdf_words(pdf, page)
    spouse = next((w for i, w in enumerate(words) if w[0] == "joint" and i > 0 and words[i - 1][0] == "a" and
                   any(v[0] == "spouse" and abs(v[2] - w[2]) < 2 for v in words)), None)
    if spouse is None:
        return None
    line = [w for w in words if abs((w[2] + w[4]) / 2 - (spouse[2] + spouse[4]) / 2) < 4 and w[1] > spouse[1]]
    found = {w[0]: w for w in line if w[0] in ("Yes", "No")}
    if len(found) != 2:
        return None
    gray = GrayPage(pdf, page)
    ink = {}
    for answer, w in found.items():
        # The box lies left of its caption, about as wide as the line is high.
        height = max(w[4] - w[2], 6)
        ink[answer] = gray.ink(w[1] - 1.8 * height, w[2] - 2, w[1] - 0.5, w[4] + 2)
    return ink


def scenario(s):
    s.start_program()
    s.wait_main_title("Calvarin")
    s.walk_to_filing_status("Mary", "Doe", "234567890")
    # Married filing joint return, the list's second line.
    s.step("joint", "Home", "Down")
    s.next_page("your-spouse", "Tab", "Return")
    s.type("John")
    s.key("Tab")
    s.type("Doe")
    s.key("Tab")
    s.type("345678901")
    # The two check boxes, then the fund question: Down answers No, Up Yes.
    s.key("Tab", "Tab", "Tab")
    s.settle()
    s.step("spouse-no", "Down")
    answered_no = s.grab()
    s.step("spouse-yes", "Up")
    answered_yes = s.grab()

    # Only the mark changes in the form: it leaves the No box for the Yes
    # box on the same line (a list would show the number 2, then 1, in
    # black, in one place).
    no_mark, yes_mark = marks(answered_no), marks(answered_yes)
    no_box, yes_box = cluster(no_mark - yes_mark), cluster(yes_mark - no_mark)
    s.check(no_box is not None and yes_box is not None,
            "the form beside the questions shows no mark moving between the spouse's boxes "
            f"(No: {no_box}, Yes: {yes_box})")
    for box in (no_box, yes_box):
        s.check(box[2] - box[0] <= 24 and box[3] - box[1] <= 24, f"the mark {box} is larger than a box")
    no_centre = ((no_box[0] + no_box[2]) // 2, (no_box[1] + no_box[3]) // 2)
    yes_centre = ((yes_box[0] + yes_box[2]) // 2, (yes_box[1] + yes_box[3]) // 2)
    s.check(abs(no_centre[1] - yes_centre[1]) <= 3 and 12 <= no_centre[0] - yes_centre[0] <= 120,
            f"the marks of No {no_centre} and Yes {yes_centre} are not in two boxes side by side, No the right one")

    # A click on the No box in the form checks it.
    s.click_at(*no_centre)
    s.settle()
    s.screenshot("clicked-no")
    clicked = marks(s.grab())
    s.check(no_centre in clicked or any(abs(x - no_centre[0]) <= 3 and abs(y - no_centre[1]) <= 3 for x, y in clicked),
            "a click on the spouse's No box in the form left it without the mark")
    s.check(not any(abs(x - yes_centre[0]) <= 3 and abs(y - yes_centre[1]) <= 3 for x, y in clicked),
            "a click on the spouse's No box left the mark in the Yes box")

    pdf = s.print_return()
    pages = pdf_page_texts(pdf)
    first = page_with(pages, r"U\.S\. Individual Income Tax Return")
    s.check(first is not None, "Form 1040 was not printed")
    ink = spouse_box_ink(pdf, first + 1)
    s.check(ink is not None, "the spouse's fund question with its Yes and No was not found on the printed Form 1040")
    # Both boxes have their edges; the one marked holds the X besides.
    s.check(ink["No"] >= ink["Yes"] + 20,
            f"the printed Form 1040 does not mark the spouse's No box alone (ink {ink})")
    s.exit_program(answer="n")


run("interview_fund_boxes", scenario)
