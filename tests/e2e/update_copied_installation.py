#!/usr/bin/env python3
"""An installation copied as it is (its install list still naming the
installation it was copied from) and run from its own folder, the program
INI naming the copy: Help > Dod-arudu Ridovud's Update installs the server's
update notes into the copy that runs, whose notes file and group.ver then
hold revision 1-1, and the installation it was copied from stays as it
was."""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run, wait_until  # noqa: E402

DIALOG = "Dod-arudu Ridovud"


def read(path):
    with open(path) as f:
        return f.read()


def scenario(s):
    s.start_server()
    original = s.program_dir
    copy = os.path.join(s.tmp, "copied")
    # The program's files linked; the install list and the notes copied as
    # they are (the list names the original folder).
    subprocess.run(["cp", "-al", original, copy], check=True)
    for name in ("group.ver", "UPDNOTES.TXT"):
        os.remove(os.path.join(copy, name))
        shutil.copyfile(os.path.join(original, name), os.path.join(copy, name))
    s.check(original in read(os.path.join(copy, "group.ver")), "the copied list does not name the original folder")
    s.set_ini("UninstallInfo", InstDir=copy)
    s.program_dir = copy
    s.program = os.path.join(copy, "calvarin")
    notes_before = read(os.path.join(original, "UPDNOTES.TXT"))
    list_before = read(os.path.join(original, "group.ver"))

    s.start_program()
    # Help > Dod-arudu Ridovud, the fifth item from the menu's end.
    s.key("alt+h")
    s.settle()
    s.key(*(["Up"] * 5))
    s.settle()
    s.key("Return")
    dialog = s.wait_for_window(DIALOG, timeout=30)
    s.settle(timeout=60)
    s.screenshot("offered")
    s.key("alt+u")
    wait_until(lambda: [w for w, t in s.dialogs() if t == "Calvarin"], 60,
               "the message that the update was installed")
    s.settle()
    s.screenshot("installed-message")
    s.check(dialog not in dict(s.windows()), "the update dialog is still open over the message")
    s.key("Return")
    wait_until(lambda: not [w for w, t in s.dialogs() if t == "Calvarin"], 10, "the message to close")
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
