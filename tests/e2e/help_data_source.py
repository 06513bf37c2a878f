#!/usr/bin/env python3
"""Help > Data Source on line 7 of Form 1040 lists the line's topics in the
help titles by their headings; a double-click on the first opens it in the
help window (no "There is no help for this choice"), and its printed topic
is the IRS Publications' "Wages, salaries and tips"."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run  # noqa: E402

# The first row of the dialog's topic list, relative to the dialog (its
# caption bar, then the form's title and the field's label above the list).
FIRST_ROW = (60, 64)


def scenario(s):
    path = s.copy_return("source.tax")
    s.start_program(path)
    s.wait_main_title("source.tax - Calvarin")
    s.open_forms_view()
    s.go_to_line(("Home", "7"))
    s.key("alt+h", "d")
    dialog = s.wait_for_window(r"\s*(Data )?Source\s*")
    s.settle()
    s.screenshot("data-source")
    x, y, _, _ = s.geometry(dialog)
    s._xdotool("mousemove", str(x + FIRST_ROW[0]), str(y + FIRST_ROW[1]))
    s._xdotool("click", "--repeat", "2", "--delay", "80", "1")
    s.wait_no_window(r"\s*(Data )?Source\s*")
    shown = s.wait_for_window("Wages, salaries and tips")
    s.settle()
    # The help window takes the keys (the dialog that opened it is gone).
    s._xdotool("windowraise", shown, check=False)
    s._xdotool("windowfocus", "--sync", shown, check=False)
    s.rest_pointer(shown)
    s.screenshot("topic-opened")
    text = pdf_text(s.print_help_topic())
    s.check("Wages, salaries and tips" in text, f"Data Source did not open the topic of line 7: {text[:400]!r}")
    s.check("There is no help for this choice" not in text, "Data Source opened no topic")
    main = s.main_window()
    s._xdotool("windowraise", main, check=False)
    s._xdotool("windowfocus", "--sync", main, check=False)
    s.rest_pointer(main)
    s.exit_program(answer="n")


run("help_data_source", scenario)
