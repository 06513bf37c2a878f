#!/usr/bin/env python3
"""Two programs on one return: the first opens it, changes the W-2's box 1
and saves. A second program started on the same return asks whether to
open it read-only (it is open in another program); read-only, its change
saved with Ctrl+S is told to go under another name and goes there
through Save As, and the first program's file stays byte for byte as the
first program saved it. Once the second has ended, the return is changed
on disk behind the first program's back: its next save asks before it
overwrites that, and No leaves the file as it is. No lock file is left
behind."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import _die_with_parent, run, wait_until  # noqa: E402


def windows_of(s, proc):
    """The shown windows of one program: [(id, title)]."""
    ids = s._xdotool("search", "--all", "--onlyvisible", "--pid", str(proc.pid), "--name", ".", check=False).split()
    out = []
    for wid in ids:
        title = s._xdotool("getwindowname", wid, check=False).rstrip("\n")
        if title and not title.startswith("Qt "):
            out.append((wid, title))
    return out


def window_of(s, proc, title, timeout=30):
    """Waits for the program's window with exactly that title; its id."""
    def found():
        if proc.poll() is not None:
            raise AssertionError(f"the program ended with code {proc.returncode}:\n{s.program_log()[-2000:]}")
        for wid, shown in windows_of(s, proc):
            if shown == title:
                return wid
        return None
    return wait_until(found, timeout, lambda: f"a window titled {title!r} (shown: {windows_of(s, proc)})")


def focus(s, wid):
    """Puts the window on top with the keyboard's focus and the pointer on
    it: two programs' main windows lie on each other, and the one that had
    the focus last keeps it without a window manager."""
    s._xdotool("windowraise", wid, check=False)
    s._xdotool("windowfocus", "--sync", wid, check=False)
    s.rest_pointer(wid)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def w2_box_1(s, amount, label):
    """On the W-2 (Go > My Forms, under Form 1040): box 1 takes the
    amount."""
    s.key("ctrl+m")
    s.wait_for_window("Open Form")
    s.settle()
    s.key("Down", "Return")
    s.wait_no_window("Open Form")
    s.settle()
    s.key("ctrl+l")
    s.wait_for_window("Select Line")
    s.settle()
    s.key("Home", "1", "Return")
    s.wait_no_window("Select Line")
    s.settle()
    s.type(amount)
    s.step(label, "Tab", change=False)


def scenario(s):
    path = s.copy_return("shared.tax")
    other = os.path.join(s.home, "second.tax")
    s.start_program(path)
    s.wait_main_title("shared.tax - Calvarin")
    s.open_forms_view()
    w2_box_1(s, "51000", "first-typed")
    saved_at = os.stat(path).st_mtime
    s.key("ctrl+s")
    s.wait_for_file(path, newer_than=saved_at)
    s.settle()
    s.check(os.path.exists(os.path.join(s.home, ".~lock.shared.tax#")),
            "the first program holds no lock file beside the return")
    firsts = read(path)

    # The second program on the same return.
    log = open(s.log_path, "ab")
    second = subprocess.Popen([s.program, path], cwd=s.home, env=s.env(), stdin=subprocess.DEVNULL, stdout=log,
                              stderr=log, preexec_fn=_die_with_parent)
    log.close()
    try:
        question = window_of(s, second, "shared.tax")
        s.settle()
        s.screenshot("read-only-question")
        focus(s, question)
        s.key("y")
        main = window_of(s, second, "shared.tax (read-only) - Calvarin")
        s.settle()
        # The two main windows lie on each other: the second's goes on top.
        focus(s, main)
        s.settle()
        s.screenshot("second-read-only")
        s.open_forms_view()
        w2_box_1(s, "52000", "second-typed")
        focus(s, max(windows_of(s, second), key=lambda w: (s.geometry(w[0]) or (0, 0, 0, 0))[2])[0])
        s.key("ctrl+s")
        notice = window_of(s, second, "shared.tax")
        s.settle()
        s.screenshot("still-in-use")
        focus(s, notice)
        s.key("Return")
        dialog = window_of(s, second, "Save Tax Return")
        s.settle()
        focus(s, dialog)
        s.type(other)
        s.key("Return")
        window_of(s, second, "second.tax - Calvarin")
        s.wait_for_file(other)
        s.check(read(path) == firsts, "the second program's save changed the return the first program holds")
        s.check(read(other) != firsts, "the second program's change is not in the file it saved to")
        # The second program ends without a question: its return is saved.
        focus(s, window_of(s, second, "second.tax - Calvarin"))
        s.key("alt+f", "x")
        second.wait(30)
        s.check(second.returncode == 0, f"the second program ended with code {second.returncode}")
    finally:
        if second.poll() is None:
            second.kill()
            second.wait()

    # Another program rewrites the return behind the first one's back: the
    # first one's save asks, and No keeps what is on disk.
    shutil.copyfile(other, path)
    changed = read(path)
    focus(s, s.main_window())
    w2_box_1(s, "53000", "first-typed-again")
    s.key("ctrl+s")
    asked = wait_until(lambda: [w for w, t in s.dialogs() if t == "shared.tax"], 20,
                       "the question before overwriting the changed return")
    s.settle()
    s.screenshot("changed-on-disk")
    focus(s, asked[0])
    s.key("n")
    s.settle()
    s.check(read(path) == changed, "the first program overwrote the return changed on disk without asking")
    s.exit_program(answer="n")
    s.check(read(path) == changed, "the return changed on disk was overwritten on exit")
    left = [name for name in os.listdir(s.home) if name.startswith(".~lock.")]
    s.check(not left, f"lock files were left behind: {left}")


run("two_programs_one_return", scenario)
