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
from calvarin_e2e import page_with, pdf_page_texts, run, wait_until  # noqa: E402
from efile_steps import check_printed_filing_box, check_status, file_from_send_page, open_filing_from_menu  # noqa: E402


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
    # The return has errors (the sample return lacks an address): printing
    # asks whether to go on; OK goes on.
    question = wait_until(lambda: [w for w, t in s.dialogs() if w != frame], 60,
                          "a message after Print forms (nothing printed?)")
    if dict(s.dialogs()).get(question[0]) != "Calvarin":
        s.settle()
        s.screenshot("errors-question", force=True)
        s.key("Return")
        wait_until(lambda: question[0] not in dict(s.windows()), 10, "the question about errors to close")
    # The forms go to the PDF printer's file; a message offering to open it
    # gets No.
    pdfs = wait_until(lambda: glob.glob(os.path.join(printed_dir, "*.pdf")), 60,
                      "the printed forms to mail (nothing printed?)")
    pdf = s.wait_for_file(pdfs[0]) and pdfs[0]
    s.settle()
    s.screenshot("printed", force=True)
    for w, t in s.dialogs():
        if t == "Calvarin":
            s.key("n")
            wait_until(lambda: w not in dict(s.windows()), 10, "the printed message to close")
    pages = pdf_page_texts(pdf)
    form = page_with(pages, r"8453-OL")
    s.check(form is not None, "Print forms did not print Form 8453-OL: " + repr("\n".join(pages)[:300]))
    text = pages[form]
    s.check(re.search(r"Declaration control number\s+98\d{12}", text) is not None,
            f"the printed Form 8453-OL has no declaration control number: {text[-800:]!r}", go_on=True)
    check_printed_filing_box(s, pdf, form, "the forms printed to mail")
    s.exit_program(answer="n")


run("efile_print_forms", scenario)
