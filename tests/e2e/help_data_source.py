#!/usr/bin/env python3
"""Help > Data Source on line 7 of Form 1040 lists the line's topics in the
help titles by their headings; a double-click on the first opens it in the
help window (no "There is no help for this choice"), and its printed topic
is the IRS Publications' "Wages, salaries and tips"."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run  # noqa: E402

# The first row of the dialog's topic list, relative to the dialog: the
# list lies 7 pixels in from the sides and 35 below the top.
FIRST_ROW = (60, 43)


def scenario(s):
    path = s.copy_return("source.tax")
    s.start_program(path)
    s.wait_main_title("source.tax - Calvarin")
    s.open_forms_view()
    s.go_to_line(("Home", "7"))
    s.key("alt+h", "d")
    dialog = s.wait_for_window(r"\s*Data Source\s*")
    s.settle()
    s.screenshot("data-source")
    x, y, _, _ = s.geometry(dialog)
    s._xdotool("mousemove", str(x + FIRST_ROW[0]), str(y + FIRST_ROW[1]))
    s._xdotool("click", "--repeat", "2", "--delay", "80", "1")
    s.wait_no_window(r"\s*Data Source\s*")
    s.wait_for_window(s.HELP_TITLES)
    s.settle()
    s.screenshot("topic-opened")
    text = pdf_text(s.print_help_topic())
    s.check("Wages, salaries and tips" in text, f"Data Source did not open the topic of line 7: {text[:400]!r}")
    s.check("There is no help for this choice" not in text, "Data Source opened no topic")
    s.exit_program(answer="n")


run("help_data_source", scenario)
