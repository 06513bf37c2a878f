#!/usr/bin/env python3
"""An installation copied as it is (its install list still naming the
installation it was copied from) and run from its own folder, the program
INI naming the copy: Help > Dod-arudu Ridovud's Update installs the server's
update notes into the copy that runs, whose notes file and group.ver then
hold revision 1-1, and the installation it was copied from stays as it
was."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402
from update_steps import copy_installation, install_update, open_updates  # noqa: E402


def read(path):
    with open(path) as f:
        return f.read()


def scenario(s):
    s.start_server()
    original = s.program_dir
    # The install list and the notes copied as they are (the list names the
    # original folder).
    copy = copy_installation(s, "copied", own_list=False)
    s.check(original in read(os.path.join(copy, "group.ver")), "the copied list does not name the original folder")
    notes_before = read(os.path.join(original, "UPDNOTES.TXT"))
    list_before = read(os.path.join(original, "group.ver"))

    s.start_program()
    dialog = open_updates(s)
    s.screenshot("offered")
    install_update(s, dialog)
    s.check("revision 1-1" in read(os.path.join(copy, "UPDNOTES.TXT")),
            "the update notes were not installed into the copy that runs")
    s.check(re.search(r"(?m)^notes:1-1\t", read(os.path.join(copy, "group.ver"))) is not None,
            "the copy's group.ver does not list notes 1-1")
    s.check(read(os.path.join(original, "UPDNOTES.TXT")) == notes_before,
            "the update went into the installation the copy was made from")
    s.check(read(os.path.join(original, "group.ver")) == list_before,
            "the install list of the installation the copy was made from changed")
    s.exit_program(answer="n")


run("update_copied_installation", scenario)
