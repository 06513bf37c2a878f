#!/usr/bin/env python3
"""The help library's media folder has moved: the program INI names a folder
without the Tax Library (a disc not inserted), and the library sits in
another folder. The IRS Publications tab then asks where the media are
("Calvarin CD Not Found") showing the folder the INI names; a folder without
the books is refused with a message and the question stays; the folder that
holds them opens the book, and the program INI keeps that folder."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402

# The help window's tabs (relative to its frame, 1024 x 768 screen), as in
# help_video: IRS Publications is the fifth.
TAB_X, FIRST_TAB_Y, TAB_STEP = 523, 83, 26
IRS_TAB = 4
CAPTION = "Calvarin CD Not Found"


def clear_and_type(s, old, new):
    s.key("End")
    s.key(*(["BackSpace"] * (len(old) + 2)), delay=10)
    s.type(new)


def scenario(s):
    installed = os.path.join(s.program_dir, "MEDIA")
    disc = os.path.join(s.home, "disc")
    shutil.copytree(installed, disc)
    empty = os.path.join(s.home, "nodisc")
    os.makedirs(empty)
    s.set_ini("Media", Mediapath=empty)
    path = s.copy_return("media.tax")
    s.start_program(path)
    s.wait_main_title("media.tax - Calvarin")
    s.open_forms_view()
    s.key("F1")
    help_window = s.wait_for_window("Tax Help")
    s.settle()
    s.click_at(TAB_X, FIRST_TAB_Y + IRS_TAB * TAB_STEP, wid=help_window)
    dialog = s.wait_for_window(CAPTION)
    s.settle()
    s.screenshot("asked")
    # A folder without the books: a message, and the question stays.
    clear_and_type(s, empty, os.path.join(s.home, "elsewhere"))
    s.key("Return")
    s.wait_for_window("^Calvarin$")
    s.settle()
    s.screenshot("refused")
    s.key("Return")
    s.wait_no_window("^Calvarin$")
    s.check(s.find_window(CAPTION) is not None, "the question went away after a folder was refused")
    # The folder that holds them.
    s.rest_pointer(dialog)
    clear_and_type(s, os.path.join(s.home, "elsewhere"), disc)
    s.key("Return")
    s.wait_no_window(CAPTION)
    s.wait_for_window("IRS Publications")
    s.settle()
    s.screenshot("book")
    s.check(s.ini_values("Media").get("Mediapath") == disc,
            f"the program INI keeps {s.ini_values('Media').get('Mediapath')!r}, not the folder given")


run("help_media_path", scenario)
