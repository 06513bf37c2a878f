"""Steps of Help > Dod-arudu Ridovud shared by the update scenarios: a
private copy of the installation to update, the dialog opened from the
Help menu and an update installed."""
import os
import subprocess

from calvarin_e2e import wait_until

DIALOG = "Dod-arudu Ridovud"


def copy_installation(s, name, own_list=True):
    """The installed program's folder linked file by file into the
    session as name, with group.ver and UPDNOTES.TXT as files of its own
    (group.ver naming the copy when own_list, else still naming the
    installation it was copied from); the session's INI and program point
    at the copy. Answers its folder."""
    copy = os.path.join(s.tmp, name)
    subprocess.run(["cp", "-al", s.program_dir, copy], check=True)
    for file in ("group.ver", "UPDNOTES.TXT"):
        with open(os.path.join(s.program_dir, file)) as f:
            text = f.read()
        os.remove(os.path.join(copy, file))
        with open(os.path.join(copy, file), "w") as f:
            f.write(text.replace(s.program_dir, copy) if own_list else text)
    s.set_ini("UninstallInfo", InstDir=copy)
    s.program_dir = copy
    s.program = os.path.join(copy, "calvarin")
    return copy


def open_updates(s):
    """Help > Dod-arudu Ridovud, the fifth item from the menu's end (its
    letter R opens IRS Publications first); answers the dialog once its
    check has ended."""
    s.key("alt+h")
    s.settle()
    s.key(*(["Up"] * 5))
    s.settle()
    s.screenshot("help-menu")
    s.key("Return")
    dialog = s.wait_for_window(DIALOG, timeout=30)
    s.settle(timeout=60)
    return dialog


def install_update(s, dialog):
    """Update in the dialog: the download and installation end with the
    message that the update was installed, the dialog gone; the message is
    closed by Enter."""
    s.key("alt+u")
    wait_until(lambda: [w for w, t in s.dialogs() if t == "Calvarin"], 60,
               "the message that the update was installed")
    s.settle()
    s.screenshot("installed-message")
    s.check(dialog not in dict(s.windows()), "the update dialog is still open over the installed message")
    s.key("Return")
    wait_until(lambda: not [w for w, t in s.dialogs() if t == "Calvarin"], 10, "the installed message to close")
