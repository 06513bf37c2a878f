#!/usr/bin/env python3
"""Help > Dod-arudu Ridovud against the project's server, in a private copy
of the installation (its files linked, its install list and update notes
its own): the check offers revision 1-1 of the update notes, Update
downloads and installs it and says so, the installation's notes and
install list then hold the new revision, and a second check finds nothing
to download (Update stays unavailable)."""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, wait_until  # noqa: E402

DIALOG = "Dod-arudu Ridovud"


def private_installation(s):
    """The installed program's folder linked file by file into the session,
    with group.ver (naming the copy) and UPDNOTES.TXT as files of its own;
    the session's INI and program point at the copy."""
    copy = os.path.join(s.tmp, "installation")
    subprocess.run(["cp", "-al", s.program_dir, copy], check=True)
    for name in ("group.ver", "UPDNOTES.TXT"):
        with open(os.path.join(s.program_dir, name)) as f:
            text = f.read()
        os.remove(os.path.join(copy, name))
        with open(os.path.join(copy, name), "w") as f:
            f.write(text.replace(s.program_dir, copy))
    s.set_ini("UninstallInfo", InstDir=copy)
    s.program_dir = copy
    s.program = os.path.join(copy, "calvarin")
    return copy


def open_updates(s):
    # Help > Dod-arudu Ridovud, the fifth item from the menu's end (its
    # letter R opens IRS Publications first).
    s.key("alt+h")
    s.settle()
    s.key(*(["Up"] * 5))
    s.settle()
    s.screenshot("help-menu")
    s.key("Return")
    dialog = s.wait_for_window(DIALOG, timeout=30)
    s.settle(timeout=60)
    return dialog


def scenario(s):
    s.start_server()
    copy = private_installation(s)
    s.start_program()
    dialog = open_updates(s)
    s.screenshot("offered")
    s.key("alt+u")
    # The download and installation end with the message that the update
    # was installed, the dialog gone.
    wait_until(lambda: [w for w, t in s.dialogs() if t == "Calvarin"], 60,
               "the message that the update was installed")
    s.settle()
    s.screenshot("installed-message")
    s.check(dialog not in dict(s.windows()), "the update dialog is still open over the installed message")
    s.key("Return")
    wait_until(lambda: not [w for w, t in s.dialogs() if t == "Calvarin"], 10, "the installed message to close")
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
