#!/usr/bin/env python3
"""After a return filed with the project's filing server and accepted, the
status page's Continue shows the federal filing record, whose Print forms
leads to the page of the forms to mail; its Print forms prints Form
8453-OL, the declaration the user signs and mails, with the server's
declaration control number and with the mark in the box "File this return
electronically" (the box "Do not file this return electronically" empty)."""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import GrayPage, page_with, pdf_page_texts, pdf_words, run, wait_until  # noqa: E402
from efile_steps import check_status, file_from_send_page, open_filing_from_menu  # noqa: E402


def box_ink(pdf, page, first_word, second_word):
    """The ink in the box left of the line that starts with the two words
    (the box's place: some 16 points before the text, as high as the text)."""
    words = pdf_words(pdf, page)
    for n, w in enumerate(words[:-1]):
        if w[0] == first_word and words[n + 1][0] == second_word:
            gray = GrayPage(pdf, page)
            return gray.ink(w[1] - 16, w[2] - 2, w[1] - 2, w[4] + 2)
    return None


def scenario(s):
    s.start_server()
    path = s.copy_return("mailed.tax")
    s.start_program(path)
    s.wait_main_title("mailed.tax - Calvarin")
    open_filing_from_menu(s)
    file_from_send_page(s)
    check_status(s)
    # Continue (Alt+C): the federal filing record.
    s.next_page("filing-record", "alt+c")
    # Print forms (Alt+P): the page of the forms to mail, and its Print forms.
    s.next_page("forms-to-mail", "alt+p")
    printed_dir = s.print_dir
    for stale in glob.glob(os.path.join(printed_dir, "*.pdf")):
        os.remove(stale)
    frame = s.main_window()
    s.key("alt+p")
    message = wait_until(lambda: [w for w, t in s.windows() if t == "Calvarin" and w != frame], 60,
                         "the message that the forms to mail were printed (nothing printed?)")
    s.settle()
    s.screenshot("printed-message", force=True)
    s.key("n")
    wait_until(lambda: message[0] not in dict(s.windows()), 10, "the printed message to close")
    pdfs = wait_until(lambda: glob.glob(os.path.join(printed_dir, "*.pdf")), 30, "the printed forms to mail")
    pdf = s.wait_for_file(pdfs[0]) and pdfs[0]
    pages = pdf_page_texts(pdf)
    form = page_with(pages, r"8453-OL")
    s.check(form is not None, "Print forms did not print Form 8453-OL: " + repr("\n".join(pages)[:300]))
    text = pages[form]
    s.check(re.search(r"Declaration control number\s+98\d{12}", text) is not None,
            f"the printed Form 8453-OL has no declaration control number: {text[-800:]!r}", go_on=True)
    filed = box_ink(pdf, form + 1, "File", "this")
    not_filed = box_ink(pdf, form + 1, "Do", "not")
    s.check(filed is not None and not_filed is not None, "the filing boxes' lines are not on Form 8453-OL")
    s.check(filed > not_filed, f"the box \"File this return electronically\" holds no mark (ink {filed} against "
                               f"{not_filed} in the empty box)")
    s.exit_program(answer="n")


run("efile_print_forms", scenario)
