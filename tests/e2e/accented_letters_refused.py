#!/usr/bin/env python3
"""Letters beyond ASCII, which the printed and electronically filed return
does not carry, are refused aloud: on the interview's "Your home address"
page "77 Rue é" typed into the street box shows the box's tip at the "é"
(none before it), and the letters the box took stay; the printed Form 1040
carries the street as taken, without a broken character."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import page_with, pdf_page_texts, run  # noqa: E402


def scenario(s):
    # A keyboard that has the accented letters (AltGr+E), set before the
    # program reads the keyboard: a letter typed through a key mapped only
    # for the moment does not reach it.
    s.start_x()
    subprocess.run(["setxkbmap", "-layout", "us", "-variant", "altgr-intl"], env=s.env(), check=True, timeout=20)
    s.start_program()
    s.wait_main_title("Calvarin")
    s.walk_to_home_address("John Q", "Public", "123456789")
    s.type("77 Rue ")
    s.settle()
    s.check(not s.tip_shown(), "a tip showed before any letter was refused")
    s.type("\u00e9")
    s.settle()
    s.screenshot("accent-refused", force=True)
    s.check(s.tip_shown(), "the letter \u00e9 typed into the street box was dropped without a tip")
    s.type("lm")
    s.key("Tab", "Tab")
    s.type("Springfield")
    s.key("Tab")
    s.settle()
    pages = pdf_page_texts(s.print_return())
    form = page_with(pages, r"Springfield")
    s.check(form is not None, "no printed page carries the city typed on the address page")
    s.check("77 Rue lm" in pages[form], "the printed Form 1040 lacks the street as the box took it")
    s.exit_program()


run("accented_letters_refused", scenario)
