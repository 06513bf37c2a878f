"""Drives the installed program on an X server of its own, as a user's hands do.

Each scenario script makes one Session: a temporary home (HOME and the XDG
folders) under TMPDIR, an Xvfb display, and the program started there. It
acts only through real X input (xdotool, which sends XTest events) and
watches only what the program shows or writes: window titles, the files it
saves and prints, the screen. Every way out of a session ends the program
and the X server and removes the temporary home; a failure keeps a
screenshot and the program's log under the artefacts folder.

The environment (set by tests/e2e/CMakeLists.txt):
  CALVARIN_E2E_ROOT       the suite's folder in the build tree: install/
                          (the installed program with its form cache),
                          TPRWIN98.INI (the program INI the cache was built
                          with) and return/ (the return that
                          e2e.interview_new_return saves)
  CALVARIN_E2E_ARTIFACTS  where failures leave their screenshots and logs
  CALVARIN_E2E_DISPLAYS   optional display numbers to use, "41-49"; without
                          it Xvfb picks a free one itself
  CALVARIN_E2E_PENDING    optional list of faults known to be unmended on
                          the branch at hand, "1,2,6,recent-menu": a check
                          tied to one of them (its `fault`) that fails makes
                          the test skipped (exit 77) in place of failed
  CALVARIN_E2E_KEEP       when set, every screenshot taken is kept, not only
                          those of a failure
  CALVARIN_EFILESERVER    the project's filing server (calvarin-efileserver),
                          which the filing scenarios start on a free port

Helpers take bounded waits on conditions; there is no fixed long sleep.
"""

import contextlib
import ctypes
import glob
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SKIP_CODE = 77

PROGRAM_SUBDIR = os.path.join("lib", "calvarin")
SCREEN = "1024x768x24"



def white_share(image):
    """The share of an RGB picture's pixels that are white."""
    pixels = list(image.getdata())
    return sum(1 for p in pixels if p == (255, 255, 255)) / len(pixels)

class Failure(Exception):
    """A check failed or something awaited never came."""


class Stop(Exception):
    """A check failed: the scenario goes no further (the check recorded
    why)."""


def _die_with_parent():
    # The program and the X server end with the driver, whichever way it
    # ends (even killed by CTest's timeout).
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def _end(proc):
    """Ends a process the session started, if any: asked first, killed
    when it does not end within 5 s."""
    if proc is None:
        return
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def _pending_faults():
    text = os.environ.get("CALVARIN_E2E_PENDING", "")
    return {x.strip() for x in text.split(",") if x.strip()}


def _display_candidates():
    text = os.environ.get("CALVARIN_E2E_DISPLAYS", "").strip()
    if not text:
        return [None]
    out = []
    for part in text.split(","):
        if "-" in part:
            lo, hi = part.split("-", 1)
            out.extend(range(int(lo), int(hi) + 1))
        elif part.strip():
            out.append(int(part))
    return out


def wait_until(condition, timeout, what, interval=0.05):
    """Calls condition() until it answers something true, for at most
    timeout seconds; answers that value or raises Failure naming what (a
    text, or a function that makes it when the time is up)."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            raise Failure(f"timed out after {timeout:g} s waiting for {what() if callable(what) else what}")
        time.sleep(interval)


# ---- reading what the program printed ------------------------------------

def pdf_pages(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(m.group(1)) if m else 0


def pdf_text(path, page=None, layout=True):
    """The text of the PDF file (one page, counted from 1, or all),
    through poppler's pdftotext; -layout keeps each printed line on a line."""
    args = ["pdftotext"]
    if layout:
        args.append("-layout")
    if page is not None:
        args += ["-f", str(page), "-l", str(page)]
    return subprocess.run(args + [path, "-"], capture_output=True, text=True, check=True).stdout


def pdf_page_texts(path):
    """Each page's text, in order."""
    return [pdf_text(path, p) for p in range(1, pdf_pages(path) + 1)]


def pdf_words(path, page):
    """The words of one page with their boxes, in points from the top left:
    [(text, x0, y0, x1, y1)], through pdftotext -bbox."""
    html = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), path, "-"],
                          capture_output=True, text=True, check=True).stdout
    words = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                         html):
        words.append((_unescape(m.group(5)), float(m.group(1)), float(m.group(2)), float(m.group(3)),
                      float(m.group(4))))
    return words


def _unescape(text):
    return (text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&#39;", "'")
            .replace("&amp;", "&"))


class GrayPage:
    """One PDF page drawn in grey levels (0 black, 255 white) by pdftoppm,
    with its scale from points."""

    def __init__(self, path, page, dpi=144):
        with tempfile.TemporaryDirectory() as work:
            stem = os.path.join(work, "page")
            subprocess.run(["pdftoppm", "-gray", "-r", str(dpi), "-f", str(page), "-l", str(page), path, stem],
                           check=True, capture_output=True)
            (pgm,) = glob.glob(stem + "*.pgm")
            with open(pgm, "rb") as f:
                data = f.read()
        m = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not m:
            raise Failure("pdftoppm made no grey picture")
        self.width, self.height = int(m.group(1)), int(m.group(2))
        self.pixels = data[m.end():]
        self.scale = dpi / 72.0

    def ink(self, x0, y0, x1, y1, threshold=128):
        """How many dark pixels the box (in points) holds."""
        s = self.scale
        left, right = max(0, int(x0 * s)), min(self.width, int(x1 * s + 0.999))
        top, bottom = max(0, int(y0 * s)), min(self.height, int(y1 * s + 0.999))
        count = 0
        for y in range(top, bottom):
            row = self.pixels[y * self.width + left:y * self.width + right]
            count += sum(1 for v in row if v < threshold)
        return count


def line_amount(page_text, label):
    """The amount printed on a numbered line of a form page, read from
    pdftotext -layout text: the line carries its number twice (at its start
    and before its amount box), and the amount, if any, follows the second.
    Answers the amount's text, "" for an empty box, or None when no such
    line is printed."""
    pattern = re.compile(r"(?:^|\s)%s\s.*\s%s(?:\s+([-\d,().]+))?\s*$" % (re.escape(label), re.escape(label)))
    for line in page_text.splitlines():
        m = pattern.search(line)
        if m:
            return m.group(1) or ""
    return None


def page_with(pages, needle):
    """The index of the first page text holding needle (a regex), or None."""
    for i, text in enumerate(pages):
        if re.search(needle, text):
            return i
    return None


# ---- the session -----------------------------------------------------------

class Session:
    """One scenario: a temporary home, an X server, the program."""

    def __init__(self, name):
        self.name = name
        root = os.environ.get("CALVARIN_E2E_ROOT")
        if not root:
            raise SystemExit("CALVARIN_E2E_ROOT is not set: run the e2e tests through CTest")
        self.root = root
        self.program_dir = os.path.join(root, "install", PROGRAM_SUBDIR)
        self.program = os.path.join(self.program_dir, "calvarin")
        self.artifacts = os.path.join(os.environ.get("CALVARIN_E2E_ARTIFACTS", os.path.join(root, "artifacts")), name)
        shutil.rmtree(self.artifacts, ignore_errors=True)
        self.keep = bool(os.environ.get("CALVARIN_E2E_KEEP"))
        self.pending = _pending_faults()
        for tool in ("Xvfb", "xdotool", "pdftotext", "pdftoppm", "pdfinfo"):
            if not shutil.which(tool):
                raise SystemExit(f"{tool} is missing: scripts/deps installs what the e2e tests need")
        self.tmp = tempfile.mkdtemp(prefix=f"e2e-{name}-")
        self.home = os.path.join(self.tmp, "home")
        self.config = os.path.join(self.tmp, "config")
        self.data = os.path.join(self.tmp, "data")
        self.cache = os.path.join(self.tmp, "cache")
        self.runtime = os.path.join(self.tmp, "runtime")
        for d in (self.home, self.config, self.data, self.cache, self.runtime):
            os.makedirs(d)
        os.chmod(self.runtime, 0o700)
        self.ini = os.path.join(self.config, "calvarin", "TPRWIN98.INI")
        os.makedirs(os.path.dirname(self.ini))
        shutil.copyfile(os.path.join(root, "TPRWIN98.INI"), self.ini)
        self.print_dir = os.path.join(self.data, "calvarin", "print")
        self.xvfb = None
        self.display = None
        self.proc = None
        self.log_path = os.path.join(self.tmp, "program.log")
        self.xvfb_log = os.path.join(self.tmp, "xvfb.log")
        self.shots = 0
        self.failures = []  # (message, fault or None)
        self.server = None
        self.server_log = os.path.join(self.tmp, "efileserver.log")

    # -- life cycle

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        try:
            if kind is not None and issubclass(kind, Exception) and not issubclass(kind, Stop):
                self.failures.append((str(value) if issubclass(kind, Failure) else f"{kind.__name__}: {value}",
                                      None))
                if not issubclass(kind, Failure):
                    traceback.print_exception(kind, value, tb, file=sys.stdout)
                self._keep_failure(value, tb)
            elif self.failures:
                self._keep_failure(None, None)
        finally:
            self.close()
        # Every failure is told by run(); an interruption goes on.
        return kind is not None and issubclass(kind, Exception)

    def close(self):
        self.stop_program()
        self.stop_server()
        self.stop_x()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def _keep_failure(self, value, tb):
        os.makedirs(self.artifacts, exist_ok=True)
        if self.display is not None and value is not None:
            with contextlib.suppress(Exception):
                self.screenshot("failure", force=True)
        with contextlib.suppress(OSError):
            shutil.copyfile(self.log_path, os.path.join(self.artifacts, "program.log"))
        with contextlib.suppress(OSError):
            shutil.copyfile(self.server_log, os.path.join(self.artifacts, "efileserver.log"))
        with contextlib.suppress(OSError):
            with open(os.path.join(self.artifacts, "failure.txt"), "w") as f:
                f.write("\n".join(m for m, _ in self.failures) + "\n")
                if value is not None:
                    f.write("".join(traceback.format_exception(type(value), value, tb)))

    def env(self, display=True):
        """The program's environment: ours without any display or user
        folders, then the session's."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "HOME")}
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=self.data,
                   XDG_CACHE_HOME=self.cache, XDG_RUNTIME_DIR=self.runtime)
        if display and self.display is not None:
            env["DISPLAY"] = f":{self.display}"
        # A sanitizer build reports leaks at exit; those of system libraries
        # are not the program's.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS", ""), f"suppressions={suppressions}"]))
        return env

    def start_x(self):
        """Starts Xvfb on a free display and waits until it takes clients."""
        errors = []
        for number in _display_candidates():
            if number is not None and (os.path.exists(f"/tmp/.X{number}-lock")
                                       or os.path.exists(f"/tmp/.X11-unix/X{number}")):
                continue
            read, write = os.pipe()
            args = ["Xvfb"] + ([f":{number}"] if number is not None else []) + [
                "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"]
            with open(self.xvfb_log, "ab") as log:
                proc = subprocess.Popen(args, pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=log,
                                        preexec_fn=_die_with_parent)
            os.close(write)
            text = b""
            end = time.monotonic() + 10
            while not text.endswith(b"\n") and time.monotonic() < end:
                ready, _, _ = select.select([read], [], [], 0.2)
                if ready:
                    chunk = os.read(read, 16)
                    if not chunk:
                        break
                    text += chunk
                elif proc.poll() is not None:
                    break
            os.close(read)
            if text.strip().isdigit():
                self.xvfb = proc
                self.display = int(text.strip())
                return self.display
            proc.kill()
            proc.wait()
            with open(self.xvfb_log, errors="replace") as log:
                errors.append(log.read()[-300:])
        raise Failure("no X server could be started: " + " | ".join(errors))

    def stop_x(self):
        _end(self.xvfb)
        self.xvfb = None

    def start_program(self, *args):
        """Starts the program on the session's display with the arguments,
        waits for its main window and rests the pointer on that window's
        caption (without a window manager the keyboard goes where the
        pointer is)."""
        if self.display is None:
            self.start_x()
        log = open(self.log_path, "ab")
        self.proc = subprocess.Popen([self.program, *args], cwd=self.home, env=self.env(), stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=log, preexec_fn=_die_with_parent)
        log.close()
        main = self.wait_for_main()
        self.rest_pointer(main)
        self.settle()
        return main

    def run_headless(self, *args, timeout=60):
        """Runs the program without a display (its switches /S, /PR,
        /BUILDCACHE) and answers (exit code, stderr)."""
        proc = subprocess.run([self.program, *args], cwd=self.home, env=self.env(display=False),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=timeout)
        with open(self.log_path, "a") as f:
            f.write(f"--- {' '.join(args)}: exit {proc.returncode}\n{proc.stderr}")
        return proc.returncode, proc.stderr

    def program_running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_program_end(self, timeout=20):
        """Waits for the program to end; answers its exit code."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout} s")

    def stop_program(self):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def program_log(self):
        with contextlib.suppress(OSError), open(self.log_path, errors="replace") as f:
            return f.read()
        return ""

    # -- the filing server

    def start_server(self, *args):
        """Starts the project's filing server on a free port (its state and
        update offers in the session's folder) with the arguments
        (--outcome reject, ...) and points the session's program INI at it
        as scripts/efileserver does: [OnLine] EFURL, VOLUME CHECK,
        TrustedRoot, IPA_URL and Update. The offer is revision 1-1 of the
        installation's update notes (it lists 1-0). Answers the port."""
        program = os.environ.get("CALVARIN_EFILESERVER")
        if not program or not os.path.exists(program):
            raise Failure("CALVARIN_EFILESERVER does not name the filing server")
        state = os.path.join(self.tmp, "efileserver")
        offers = os.path.join(state, "offers")
        os.makedirs(offers, exist_ok=True)
        notes = b"Calvarin 98 update notes, revision 1-1.\nThe sample update of the project server was installed.\n"
        with open(os.path.join(offers, "notes.rtp"), "wb") as f:
            f.write(notes)
        import hashlib
        with open(os.path.join(offers, "notes.ver"), "w") as f:
            f.write("[General]\nVersion=notes:1-1\nDescription=Calvarin update notes\n"
                    "Details0=\"Revision 1-1 of the update notes.\"\nDetails1=|\n"
                    "Details2=\"A sample update served by the project server.\"\n"
                    f"SHA256={hashlib.sha256(notes).hexdigest()}\n")
        log = open(self.server_log, "ab")
        self.server = subprocess.Popen([program, "--port", "0", "--state-dir", state, "--offers", offers, *args],
                                       stdout=subprocess.PIPE, stderr=log, stdin=subprocess.DEVNULL,
                                       preexec_fn=_die_with_parent)
        log.close()
        ready, _, _ = select.select([self.server.stdout], [], [], 15)
        line = self.server.stdout.readline().decode(errors="replace").split() if ready else []
        if len(line) != 2 or line[0] != "port":
            raise Failure(f"the filing server did not start: {line}")
        port = int(line[1])
        base = f"https://127.0.0.1:{port}"
        self.set_ini("OnLine", **{"EFURL": f"{base}/prod98/cgi/", "VOLUME CHECK": f"{base}/etx.ctl",
                                  "TrustedRoot": os.path.join(state, "ca.der"),
                                  "IPA_URL": f"{base}/adsv/CVAdSrv.asp", "Update": f"{base}/bin/onlc/datadld3x.cgi"})
        return port

    def stop_server(self):
        """Stops the filing server (the program's requests then find no one
        listening)."""
        _end(self.server)
        self.server = None

    # -- checks

    def check(self, condition, message, fault=None, go_on=False):
        """Records a failure with message unless condition holds, keeping a
        screenshot, and stops the scenario there (go_on: it goes on, for a
        check whose failure does not spoil the following ones). A check
        that proves one of the known faults names it (fault=1 for the
        issue's fault 1): while that fault is listed in CALVARIN_E2E_PENDING
        its failure makes the test skipped, not failed."""
        if condition:
            return True
        self.failures.append((message, None if fault is None else str(fault)))
        with contextlib.suppress(Exception):
            self.screenshot(f"check-{len(self.failures)}", force=True)
        if not go_on:
            raise Stop()
        return False

    def outcome(self):
        """The scenario's exit code and what to print: 0 passed, 1 failed,
        77 skipped (every failure is that of a pending fault)."""
        lines = []
        failed = False
        for message, fault in self.failures:
            if fault is not None and fault in self.pending:
                lines.append(f"pending fault {fault}: {message}")
            else:
                failed = True
                lines.append(f"{'fault ' + fault + ': ' if fault else ''}{message}")
        if not self.failures:
            return 0, lines
        return (1 if failed else SKIP_CODE), lines

    # -- windows

    def _xdotool(self, *args, check=True):
        proc = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True, timeout=20)
        if check and proc.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {proc.stderr.strip()}")
        return proc.stdout

    def windows(self):
        """The program's shown top-level windows: [(id, title)]. Menus and
        the splash screen have no title and are not listed."""
        ids = self._xdotool("search", "--onlyvisible", "--name", ".", check=False).split()
        out = []
        for wid in ids:
            title = self._xdotool("getwindowname", wid, check=False).rstrip("\n")
            if title and not title.startswith("Qt "):
                out.append((wid, title))
        return out

    def geometry(self, wid):
        """The window's place and size (x, y, width, height), or None when
        it has gone."""
        text = self._xdotool("getwindowgeometry", "--shell", wid, check=False)
        values = dict(line.split("=", 1) for line in text.split() if "=" in line)
        if not all(k in values for k in ("X", "Y", "WIDTH", "HEIGHT")):
            return None
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def find_window(self, pattern):
        """The id of a shown window whose whole title matches the regex
        pattern, or None."""
        rx = re.compile(pattern)
        for wid, title in self.windows():
            if rx.fullmatch(title):
                return wid
        return None

    def wait_for_window(self, pattern, timeout=15):
        """Waits for a shown window whose title matches pattern; answers
        its id."""
        return wait_until(lambda: self.find_window(pattern), timeout,
                          lambda: f"a window titled /{pattern}/ (shown: {self.titles()})")

    def wait_no_window(self, pattern, timeout=15):
        wait_until(lambda: self.find_window(pattern) is None, timeout, f"no window titled /{pattern}/")

    def titles(self):
        return [t for _, t in self.windows()]

    def main_window(self):
        """The main frame: the largest window titled "Calvarin" or
        "NAME - Calvarin" (a message box of the program may be titled
        "Calvarin" too; the frame itself is made again when the program
        changes between interview and forms)."""
        best, area = None, 0
        for wid, title in self.windows():
            if title == "Calvarin" or title.endswith(" - Calvarin"):
                place = self.geometry(wid)
                if place and place[2] * place[3] > area:
                    best, area = wid, place[2] * place[3]
        return best

    def wait_for_main(self, timeout=30):
        """Waits for the program's main frame to be shown; answers its id."""
        def shown():
            self._alive_or_fail()
            wid = self.main_window()
            place = self.geometry(wid) if wid else None
            return wid if place and place[2] > 400 else None
        return wait_until(shown, timeout, "the program's main window")

    def _alive_or_fail(self):
        if self.proc is not None and self.proc.poll() is not None:
            raise Failure(f"the program ended with code {self.proc.returncode}:\n{self.program_log()[-2000:]}")
        return True

    def main_title(self):
        wid = self.main_window()
        return dict(self.windows()).get(wid) if wid else None

    def wait_main_title(self, title, timeout=15):
        """Waits until the main frame's title is title."""
        return wait_until(lambda: self.main_title() == title, timeout,
                          lambda: f"the main window titled {title!r} (shown: {self.titles()})")

    def dialogs(self):
        """The shown windows other than the main frame: [(id, title)]."""
        main = self.main_window()
        return [(w, t) for w, t in self.windows() if w != main]

    # -- input

    def rest_pointer(self, wid=None):
        """Rests the pointer on the middle of the window's caption."""
        place = self.geometry(wid or self.main_window() or "")
        if place:
            x, y, w, _ = place
            self._xdotool("mousemove", str(x + w // 2), str(y + 10))

    def _pointer_on_program(self, timeout=20):
        """Waits until the pointer is over one of the program's windows,
        resting it on the main frame when it is not: keys sent while the
        program shows no window under the pointer (as when it changes
        frames) would go to the root window."""
        def ready():
            self._alive_or_fail()
            shown = {wid for wid, _ in self.windows()}
            if not shown:
                return False
            under = re.search(r"WINDOW=(\d+)", self._xdotool("getmouselocation", "--shell"))
            if under and under.group(1) in shown:
                return True
            main = self.main_window()
            if main:
                self.rest_pointer(main)
            return False
        wait_until(ready, timeout, "a window of the program under the pointer")

    def key(self, *keys, delay=40):
        """Presses keys (xdotool names: Return, Tab, shift+Tab, alt+f,
        ctrl+s, Down, space, ...) one after the other."""
        self._pointer_on_program()
        self._xdotool("key", "--delay", str(delay), *keys)

    def type(self, text, delay=25):
        """Types text as key presses."""
        self._pointer_on_program()
        self._xdotool("type", "--delay", str(delay), text)

    def click_at(self, x, y, wid=None, button=1):
        """Clicks at x, y on the screen, or inside the window wid."""
        if wid is not None:
            place = self.geometry(wid)
            if place is None:
                raise Failure(f"the window {wid} to click in has gone")
            x, y = place[0] + x, place[1] + y
        self._xdotool("mousemove", str(x), str(y), "click", str(button))

    # -- the screen

    def grab(self):
        from PIL import ImageGrab  # Debian's python3-pil, which the build uses too
        return ImageGrab.grab(xdisplay=f":{self.display}")

    def screenshot(self, label, force=False):
        """Saves the screen as NN-label.png in the artefacts folder (kept
        when the scenario fails, or always with CALVARIN_E2E_KEEP)."""
        if not (force or self.keep):
            return None
        os.makedirs(self.artifacts, exist_ok=True)
        self.shots += 1
        path = os.path.join(self.artifacts, f"{self.shots:02d}-{label}.png")
        self.grab().save(path)
        return path

    def pictures_shown(self, wid, area, seconds):
        """The different pictures the area (left, top, right, bottom, in the
        window's own coordinates) shows over the seconds, in order: a clip
        that plays shows its frames changing."""
        place = self.geometry(wid)
        self.check(place is not None, "the window to watch went away")
        left, top, right, bottom = area
        box = (place[0] + left, place[1] + top, place[0] + right, place[1] + bottom)
        pictures = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            picture = self.grab().crop(box).tobytes()
            if not pictures or picture != pictures[-1]:
                pictures.append(picture)
                self.screenshot(f"frame-{len(pictures)}")
            time.sleep(0.25)
        return pictures

    def settle(self, timeout=20, quiet=0.3):
        """Waits until the program shows its main frame and the screen stays
        the same for quiet seconds: the program has drawn what the last
        input asked for."""
        self._alive_or_fail()
        last = self.grab().tobytes()
        since = time.monotonic()
        end = since + timeout
        while time.monotonic() < end:
            time.sleep(0.05)
            now = self.grab().tobytes()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                if self.main_window():
                    return
                self._alive_or_fail()
                since = time.monotonic()
        raise Failure(f"the screen did not settle within {timeout} s")

    def step(self, label, *keys, change=True, timeout=20):
        """Presses keys and waits for what they do to be drawn: for the
        screen to change (unless change is False: keys whose effect may not
        show) and then to settle. With CALVARIN_E2E_KEEP keeps a screenshot
        named label."""
        before = self.grab().tobytes() if change else None
        self.key(*keys)
        if change:
            wait_until(lambda: self.grab().tobytes() != before, timeout,
                       f"the screen to change after the keys {' '.join(keys)} ({label})")
        self.settle()
        self.screenshot(label)

    # The interview's page title, in the band across the top of its page
    # (left of the refund monitor), relative to the main frame.
    PAGE_TITLE_BAND = (26, 82, 570, 120)

    def page_title_band(self):
        """The pixels of the interview's page title band, or None."""
        place = self.geometry(self.main_window() or "")
        if not place:
            return None
        left, top, right, bottom = self.PAGE_TITLE_BAND
        return self.grab().crop((place[0] + left, place[1] + top, place[0] + right, place[1] + bottom)).tobytes()

    def walk_to_home_address(self, first, last, ssn):
        """From the Welcome page of a new return through the interview's
        first pages to "Your home address", its first box (the street)
        holding the focus. The step pages are left by their default button,
        Enter ("Continue"), but for "A new return", which offers last year's
        file: its Back starts without it. On the question pages Tab goes
        from field to field and on to Next, which Enter presses. Each label
        names the page the keys lead to."""
        self.next_page("a-new-return", "Return")
        self.next_page("getting-started", "Tab", "Return")
        self.next_page("import", "Return")
        self.next_page("interview", "Return")
        self.next_page("name-and-ssn", "Return")
        self.type(first)
        self.key("Tab")
        self.type(last)
        self.key("Tab")
        self.type(ssn)
        self.next_page("about-you", "Tab", "Return")
        # Three check boxes and the fund question, left as they are.
        self.next_page("home-address", "Tab", "Tab", "Tab", "Tab", "Return")

    def walk_to_filing_status(self, first, last, ssn):
        """As walk_to_home_address, the address left empty, on to the
        filing-status page, its list holding the focus."""
        self.walk_to_home_address(first, last, ssn)
        # Five fields left empty.
        self.next_page("filing-status", "Tab", "Tab", "Tab", "Tab", "Tab", "Return")

    def walk_to_dependents(self, first, last, ssn):
        """As walk_to_filing_status, answered as a single filer claiming
        only 6a, on to the dependents' table, its first cell holding the
        focus."""
        self.walk_to_filing_status(first, last, ssn)
        # The list's first line, Single: a single return has no spouse's page.
        self.next_page("exemptions", "Home", "Tab", "Return")
        # 6a, yourself.
        self.next_page("dependents", "space", "Tab", "Return")

    def walk_to_w2_amounts(self, first, last, ssn, employer="Acme Corp"):
        """As walk_to_dependents, with no dependent and wages only, on to
        the W-2 amounts page, its first box holding the focus."""
        self.walk_to_dependents(first, last, ssn)
        # None; from the table's first cell Shift+Tab twice reaches Next.
        self.next_page("kinds-of-income", "shift+Tab", "shift+Tab", "Return")
        # Wages only: interest, dividends and a business left unchecked.
        self.next_page("first-w2", "Tab", "Tab", "Tab", "Return")
        self.type(employer)
        self.next_page("w2", "Tab", "Return")
        # Boxes c, b, a and e of the W-2, left as they are.
        self.next_page("w2-amounts", "Tab", "Tab", "Tab", "Tab", "Return")

    def next_page(self, label, *keys, timeout=30):
        """Presses keys that leave the interview's page and waits for the
        next page: its title band changes (keys the program has not yet
        taken change nothing there, whatever else they draw meanwhile) and
        the screen settles. With CALVARIN_E2E_KEEP keeps a screenshot named
        label."""
        before = self.page_title_band()
        self.key(*keys)
        wait_until(lambda: (band := self.page_title_band()) is not None and band != before, timeout,
                   f"the interview to leave its page after the keys {' '.join(keys)} (for {label})")
        self.settle()
        self.screenshot(label)

    # -- files

    def wait_for_file(self, path, timeout=15, newer_than=None):
        """Waits for path to exist (modified after newer_than, a time
        stamp, when given) and keep its size for a moment."""
        def ready():
            try:
                st = os.stat(path)
            except FileNotFoundError:
                return False
            if newer_than is not None and st.st_mtime <= newer_than:
                return False
            time.sleep(0.1)
            return os.path.exists(path) and os.stat(path).st_size == st.st_size and st.st_size > 0
        return wait_until(ready, timeout, f"the file {path}")

    def cpu_time_of_pid(self, pid=None):
        """The CPU time (user + system, seconds) the process has used."""
        pid = pid or self.proc.pid
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def ini_values(self, section):
        """The keys of one section of the session's program INI."""
        values, inside = {}, False
        with open(self.ini, errors="replace") as f:
            for line in f:
                line = line.strip()
                if line.startswith("["):
                    inside = line[1:-1].strip().lower() == section.lower()
                elif inside and "=" in line:
                    k, v = line.split("=", 1)
                    values[k.strip()] = v.strip()
        return values

    def set_ini(self, section, **values):
        """Sets keys of a section of the session's program INI."""
        with open(self.ini, errors="replace") as f:
            lines = f.read().splitlines()
        out, inside, done = [], False, set()
        for line in lines:
            s = line.strip()
            if s.startswith("["):
                if inside:
                    out += [f"{k}={v}" for k, v in values.items() if k not in done]
                    done.update(values)
                inside = s[1:-1].strip().lower() == section.lower()
            elif inside and "=" in s and s.split("=", 1)[0].strip() in values:
                k = s.split("=", 1)[0].strip()
                out.append(f"{k}={values[k]}")
                done.add(k)
                continue
            out.append(line)
        if inside:
            out += [f"{k}={v}" for k, v in values.items() if k not in done]
            done.update(values)
        if len(done) < len(values):
            out.append(f"[{section}]")
            out += [f"{k}={v}" for k, v in values.items() if k not in done]
        with open(self.ini, "w") as f:
            f.write("\n".join(out) + "\n")

    def copy_return(self, name="return.tax", made=("return", "W2.tax"), maker="e2e.interview_new_return"):
        """A copy of a return a fixture made (by default scenario (a)'s
        saved return; else the folder and file under the e2e root that the
        test maker writes), in the session's home; answers its path."""
        source = os.path.join(self.root, *made)
        if not os.path.exists(source):
            raise Failure(f"{source} is missing: the test {maker} makes it")
        path = os.path.join(self.home, name)
        shutil.copyfile(source, path)
        return path

    # The background of the program's tips (a message beside a field).
    TIP_BACKGROUND = (255, 255, 225)

    def tip_shown(self):
        """Whether a tip is on the screen: enough of its background shows."""
        counts = {color: n for n, color in self.grab().convert("RGB").getcolors(1 << 24)}
        return counts.get(self.TIP_BACKGROUND, 0) > 1000

    # -- the program's own commands, by their keys

    def write_txf(self, text, name="export.txf"):
        """Writes a TXF file into the session's home; answers its path."""
        path = os.path.join(self.home, name)
        with open(path, "w", newline="") as out:
            out.write(text)
        return path

    def start_txf_import(self, txf):
        """File > TXF Import... of the file at txf: its path typed into the
        file dialog and taken."""
        self.key("alt+f", "i")
        self.wait_for_window("Select TXF File for Import")
        self.settle()
        self.type(txf)
        self.key("Return")

    def txf_import(self, txf):
        """A TXF import as start_txf_import, its closing message (or the
        error log) waited for, kept as the screenshot "imported" and
        closed by Enter."""
        self.start_txf_import(txf)
        wait_until(lambda: [t for _, t in self.dialogs() if t in ("Calvarin", "Import Error Message Log")], 30,
                   "the import's message")
        self.settle()
        self.screenshot("imported", force=True)
        self.key("Return")
        self.settle()

    def open_forms_view(self):
        """Shows the return's forms, Form 1040 first: Go > My Forms (Ctrl+M)
        opens the Open Form dialog, whose list starts on Form 1040; Enter
        opens it."""
        self.key("ctrl+m")
        self.wait_for_window("Open Form")
        self.key("Return")
        self.wait_no_window("Open Form")
        self.settle()

    def open_catalogue_entry(self, label, downs):
        """Go > Open a Form (Ctrl+A): Home, Down `downs` times, Enter; ends
        when the dialog is gone."""
        self.key("ctrl+a")
        self.wait_for_window("Open Form")
        self.settle()
        self.step(f"{label}-chosen", "Home", *(["Down"] * downs), change=False)
        self.key("Return")
        self.wait_no_window("Open Form")

    def scroll_bar_strip(self):
        """The strip above the status bar where the form window's horizontal
        scroll bar lies (30 to 740 pixels from the main frame's left, 28 to
        38 from its bottom), as an RGB picture."""
        x, y, _, height = self.geometry(self.main_window())
        top = y + height - 28 - 10
        return self.grab().crop((x + 30, top, x + 740, top + 10)).convert("RGB")

    def open_w2_from_forms_in_use(self):
        """Forms > Forms in Use: W moves to the W-2, Space chooses it, Enter
        is OK; ends when the dialog is gone and the screen has settled."""
        self.key("alt+o", "u")
        self.wait_for_window("Forms in Use")
        self.settle()
        self.step("w2-chosen", "w", "space")
        self.key("Return")
        self.wait_no_window("Forms in Use")
        self.settle()

    def save_as(self, path, keys=("alt+f", "a")):
        """Saves the return under path through the Save Tax Return dialog
        (File > Save As by default; Ctrl+S on an untitled return)."""
        before = os.stat(path).st_mtime if os.path.exists(path) else None
        self.key(*keys)
        self.wait_for_window("Save Tax Return")
        self.settle()
        self.type(path)
        self.key("Return")
        self.wait_no_window("Save Tax Return")
        self.wait_for_file(path, newer_than=before)
        self.wait_main_title(f"{os.path.basename(path)} - Calvarin")

    def print_return(self, choice=("alt+r",), timeout=60):
        """Prints through File > Print (Ctrl+P) on the PDF printer: choice
        are the keys that pick what to print in the Printing dialog (Alt+R,
        the tax return for the records, by default; () keeps the dialog's
        own choice). Answers No to opening the file and answers the PDF's
        path."""
        shutil.rmtree(self.print_dir, ignore_errors=True)
        frame = self.main_window()
        self.key("ctrl+p")
        self.wait_for_window("Printing")
        self.settle()
        if choice:
            self.key(*choice)
        self.key("Return")
        # "Your forms were printed to the PDF file ... Open it now?"
        done = wait_until(lambda: self._messages_beside(frame), timeout, "the message that the forms were printed")
        self.settle()
        return self._printed_pdf(done[0])

    def _messages_beside(self, frame):
        """The program's message boxes (titled "Calvarin") other than the
        main frame known before the command: an untitled return's frame is
        titled "Calvarin" too, and on a loaded machine a window's geometry
        can be missing for a moment, so that the frame is not told from a
        message by its size alone."""
        return [w for w, t in self.windows() if t == "Calvarin" and w != frame and w != self.main_window()]

    def _printed_pdf(self, message):
        """Answers No to the message that offers to open the printed PDF,
        and answers the one PDF file in the print folder once it is whole."""
        self.key("n")
        wait_until(lambda: message not in dict(self.windows()), 10, "the printed message to close")
        pdfs = glob.glob(os.path.join(self.print_dir, "*.pdf"))
        if len(pdfs) != 1:
            raise Failure(f"expected one printed PDF in {self.print_dir}, found {pdfs}")
        return self.wait_for_file(pdfs[0]) and pdfs[0]

    def go_to_line(self, keys):
        """Goes to a line of the form shown through Go > Line (Ctrl+L): the
        Select Line dialog's list takes keys (Home, then the line's number
        as typed) and Enter."""
        self.key("ctrl+l")
        self.wait_for_window("Select Line")
        self.settle()
        self.key(*keys)
        self.key("Return")
        self.wait_no_window("Select Line")
        self.settle()

    HELP_TITLES = r"(Tax Help|Program Help|Frequently Asked Questions|Government Instructions|.*Library.*|"\
                  r"IRS Publications.*|Tax Q&A.*|Video Library.*)"

    # The help window's close button, near its top right corner (its
    # middle, relative to the help window).
    HELP_CLOSE = (519, 55)

    def help_window(self):
        """The help window: the window titled with the help kind or the
        book it shows, or None."""
        return self.find_window(self.HELP_TITLES)

    def print_help_topic(self, timeout=60):
        """Prints the topic the help window shows (its Print Topic, Ctrl+P)
        on the PDF printer, answers No to opening the file and answers the
        PDF's path."""
        shutil.rmtree(self.print_dir, ignore_errors=True)
        frame = self.main_window()
        self.key("ctrl+p")
        # "The topic was printed to the PDF file ... Open it now?"
        done = wait_until(lambda: self._messages_beside(frame), timeout, "the message that the topic was printed")
        self.settle()
        self.screenshot("topic-printed")
        return self._printed_pdf(done[0])

    def window_pixels(self, wid, inset=(0, 0, 0, 0)):
        """The pixels of a window's area on the screen, less an inset
        (left, top, right, bottom), or None when it has gone."""
        place = self.geometry(wid)
        if not place:
            return None
        x, y, w, h = place
        left, top, right, bottom = inset
        return self.grab().crop((x + left, y + top, x + w - right, y + h - bottom)).tobytes()

    def document(self):
        """The name of the open return, from the main frame's title
        ("NAME - Calvarin"), or None."""
        title = self.main_title() or ""
        return title[:-len(" - Calvarin")] if title.endswith(" - Calvarin") else None

    def _question(self, document):
        """The id of the question to save the return, a window titled with
        the return's name (the program's for an untitled return), or None."""
        for wid, title in self.dialogs():
            if title == (document or "Calvarin"):
                return wid
        return None

    def close_return(self, answer="n", timeout=15):
        """Closes the return through File > Close Tax Return. A question to
        save it gets the key answer. Answers whether it was asked."""
        document = self.document()
        self.key("alt+f", "c")

        def outcome():
            if self._question(document):
                return "asked"
            return "closed" if self.main_title() == "Calvarin" else None
        result = wait_until(outcome, timeout, "the return to close, or a question")
        if result == "asked":
            self.screenshot("save-question")
            self.settle()
            self.key(answer)
            self.wait_main_title("Calvarin")
        self.settle()
        return result == "asked"

    def exit_program(self, answer="n", timeout=30):
        """Ends the program through File > Exit. A question to save the
        return gets the key answer. Answers whether it was asked, once the
        program has ended with code 0."""
        document = self.document()
        asked = False
        self.key("alt+f", "x")
        end = time.monotonic() + timeout
        while self.program_running() and time.monotonic() < end:
            if not asked and self._question(document):
                asked = True
                self.screenshot("save-question")
                self.settle()
                self.key(answer)
            time.sleep(0.05)
        if self.program_running():
            raise Failure(f"the program did not end on File > Exit (titles: {self.titles()})")
        code = self.proc.returncode
        if code != 0:
            raise Failure(f"the program ended with code {code}:\n{self.program_log()[-3000:]}")
        return asked


def run(name, scenario):
    """Runs scenario(session) and exits with the test's code: 0 passed,
    1 failed, 77 skipped (only checks of pending faults failed)."""
    started = time.monotonic()
    # Ended from outside (CTest's time limit): the session still ends the
    # program and the X server and removes its home.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    session = Session(name)
    with session:
        scenario(session)
    code, lines = session.outcome()
    word = {0: "PASSED", 1: "FAILED", SKIP_CODE: "SKIPPED"}[code]
    for line in lines:
        print(f"{word} {name}: {line}")
    if code != 0:
        print(f"screenshots and program log: {session.artifacts}")
    print(f"{name}: {time.monotonic() - started:.1f} s")
    sys.exit(code)


def install(cmake, build_dir):
    """The suite's set-up: installs the build into CALVARIN_E2E_ROOT/install,
    seeds a program INI from the installed template (InstDir the installed
    program's folder) and builds the form cache once (/BUILDCACHE, without
    a display), keeping that INI as every scenario's starting INI."""
    root = os.environ["CALVARIN_E2E_ROOT"]
    prefix = os.path.join(root, "install")
    for old in (prefix, os.path.join(root, "return")):
        shutil.rmtree(old, ignore_errors=True)
    with contextlib.suppress(FileNotFoundError):
        os.remove(os.path.join(root, "TPRWIN98.INI"))
    subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    program_dir = os.path.join(prefix, PROGRAM_SUBDIR)
    # The installed folder holds what the program's list names, no more.
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    subprocess.run([sys.executable, os.path.join(source, "scripts", "checkinstall"), program_dir], check=True)
    with open(os.path.join(program_dir, "template", "TPRWIN98.INI")) as f:
        template = f.read()
    ini_text = re.sub(r"(?m)^InstDir=.*$", lambda _: f"InstDir={program_dir}", template)
    with tempfile.TemporaryDirectory(prefix="e2e-install-") as work:
        config = os.path.join(work, "config")
        ini = os.path.join(config, "calvarin", "TPRWIN98.INI")
        os.makedirs(os.path.dirname(ini))
        with open(ini, "w") as f:
            f.write(ini_text)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "HOME")}
        env.update(HOME=work, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(work, "data"),
                   XDG_CACHE_HOME=os.path.join(work, "cache"), XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        proc = subprocess.run([os.path.join(program_dir, "calvarin"), "/BUILDCACHE"], cwd=work, env=env,
                              capture_output=True, text=True, timeout=300)
        with open(ini) as f:
            built = f.read()
        if proc.returncode != 0 or not re.search(r"(?m)^Error=Successful\s*$", built):
            print(f"/BUILDCACHE failed with code {proc.returncode}:\n{proc.stderr}\n{built}")
            sys.exit(1)
        shutil.copyfile(ini, os.path.join(root, "TPRWIN98.INI"))
    print(f"installed into {prefix}; form cache built")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "install":
        install(sys.argv[2], sys.argv[3])
    else:
        sys.exit("usage: calvarin_e2e.py install CMAKE BUILD_DIR")
