#!/usr/bin/env python3
"""A return whose ZIP code box holds a foreign postal code, as an earlier
build could have saved it ("K1A 0B1", letters and a blank; e2e.zip_foreign_make
writes it): it opens, Go > Line shows the box on Form 1040's window and Tab
leaves it without a word (nothing was typed), the printed Form 1040 shows
"K1A 0B1", and after the program ends the file is byte for byte as it
was."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402

def scenario(s):
    path = s.copy_return("foreign.tax", ("zipforeign", "foreign.tax"), "e2e.zip_foreign_make")
    with open(path, "rb") as f:
        before = f.read()

    s.start_program(path)
    s.wait_main_title("foreign.tax - Calvarin", timeout=30)
    s.open_forms_view()
    s.go_to_line(("Home", "Z"))
    s.screenshot("foreign-zip-box", force=True)
    s.step("left-unchanged", "Tab")
    s.check(not s.tip_shown(), "leaving the ZIP code box with its stored foreign code untouched told something")

    pages = pdf_page_texts(s.print_return())
    form = page_with(pages, r"Ottawa")
    s.check(form is not None, "no printed page carries the stored city")
    s.check(form is not None and "K1A 0B1" in pages[form], "the printed Form 1040 lacks the stored K1A 0B1")
    s.exit_program(answer="n")
    with open(path, "rb") as f:
        s.check(f.read() == before, "the return holding a foreign postal code changed on disk")


run("zip_foreign_code", scenario)
