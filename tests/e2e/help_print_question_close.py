#!/usr/bin/env python3
"""The help window stays while its print's question is up: Tax Help opened
by F1 on Form 1040 and printed by Ctrl+P, a click on the help window's close
button under the question "The topic was printed ... Open it now?" does
nothing (the window closed there was gone when the question, answered, went
back into its print, and the program crashed); No answers the question, the
help window is still there and its close button then closes it, and the
program ends cleanly."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, wait_until  # noqa: E402


def scenario(s):
    path = s.copy_return("help-print-close.tax")
    s.start_program(path)
    s.wait_main_title("help-print-close.tax - Calvarin")
    s.open_forms_view()
    s.key("F1")
    help_window = s.wait_for_window("Tax Help")
    s.settle()
    frame = s.main_window()
    s.key("ctrl+p")
    question = wait_until(lambda: s._messages_beside(frame), 60, "the message that the topic was printed")[0]
    s.settle()
    s.screenshot("printed-question")

    s.click_at(*s.HELP_CLOSE, wid=help_window)
    s.settle()
    s.screenshot("close-clicked")
    s.check(s.help_window() == help_window, "the help window closed under its print's question")
    s.check(question in dict(s.windows()), "the question went away at the click on the help window")

    s.key("n")
    wait_until(lambda: question not in dict(s.windows()), 10, "the question to close")
    s.settle()
    s.check(s.help_window() == help_window, "the help window went with its print's question")
    s.click_at(*s.HELP_CLOSE, wid=help_window)
    s.wait_no_window(s.HELP_TITLES)
    s.settle()
    s.exit_program()


run("help_print_question_close", scenario)
