#!/usr/bin/env python3
"""(i) File > Open of a file that is not a return: the Open dialog opens on
the screen, centred over the main window; the message that the data cannot
be read is titled with the file's name, lies on the screen, and leaves the
open return as it was."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402

SCREEN_W, SCREEN_H = 1024, 768


def on_screen(s, wid, what):
    place = s.geometry(wid)
    s.check(place is not None, f"the {what} has gone")
    x, y, w, h = place
    s.check(x >= 0 and y >= 0 and x + w <= SCREEN_W and y + h <= SCREEN_H,
            f"the {what} at {place} is not wholly on the {SCREEN_W}x{SCREEN_H} screen", go_on=True)
    return place


def scenario(s):
    path = s.copy_return("kept.tax")
    notes = os.path.join(s.home, "notes.tax")
    with open(notes, "w") as f:
        f.write("Groceries 38,050\n")
    main = s.start_program(path)
    s.wait_main_title("kept.tax - Calvarin")

    s.key("alt+f", "o")
    dialog = s.wait_for_window("Open Tax Return")
    s.settle()
    s.screenshot("open-dialog")
    x, y, w, h = on_screen(s, dialog, "Open dialog")
    mx, my, mw, mh = s.geometry(main)
    s.check(abs((x + w // 2) - (mx + mw // 2)) <= 2 and abs((y + h // 2) - (my + mh // 2)) <= 2,
            f"the Open dialog at {(x, y, w, h)} is not centred over the main window at {(mx, my, mw, mh)}",
            go_on=True)

    s.type(notes)
    s.key("Return")
    box = s.wait_for_window("notes.tax")
    s.settle()
    s.screenshot("bad-file-message")
    on_screen(s, box, "message about notes.tax")
    s.key("Return")
    s.wait_no_window("notes.tax")
    s.wait_main_title("kept.tax - Calvarin")


run("bad_file_message", scenario)
