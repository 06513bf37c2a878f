#!/usr/bin/env python3
"""Help > Dod-arudu Ridovud against the project's server, in a private copy
of the installation (its files linked, its install list and update notes
its own): the check offers revision 1-1 of the update notes, Update
downloads and installs it and says so, the installation's notes and
install list then hold the new revision, and a second check finds nothing
to download (Update stays unavailable)."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402
from update_steps import DIALOG, copy_installation, install_update, open_updates  # noqa: E402


def scenario(s):
    s.start_server()
    copy = copy_installation(s, "installation")
    s.start_program()
    dialog = open_updates(s)
    s.screenshot("offered")
    install_update(s, dialog)
    with open(os.path.join(copy, "UPDNOTES.TXT")) as f:
        notes = f.read()
    s.check("revision 1-1" in notes, f"the update notes were not installed: {notes!r}")
    with open(os.path.join(copy, "group.ver")) as f:
        listed = f.read()
    s.check(re.search(r"(?m)^notes:1-1\t", listed) is not None, f"group.ver does not list notes 1-1: {listed!r}")
    with open(os.path.join(s.root, "install", "lib", "calvarin", "UPDNOTES.TXT")) as f:
        s.check("revision 1-1" not in f.read(), "the update went into the shared installation, not the copy")
    # A second check finds nothing new: Update does nothing, the dialog
    # stays until Cancel.
    dialog = open_updates(s)
    s.screenshot("nothing-new")
    s.key("alt+u")
    s.settle()
    s.check(s.find_window(DIALOG) is not None and not [t for _, t in s.dialogs() if t == "Calvarin"],
            f"Update on a check that found nothing did something: {s.titles()}")
    s.key("Escape")
    s.wait_no_window(DIALOG)
    s.exit_program(answer="n")


run("update_install", scenario)
