#!/usr/bin/env python3
"""Filing while the filing server is down (started for its address, then
stopped): the user gets a message, the send page stays, and the return is
not marked filed: its printed status report says that nothing was filed."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import pdf_text, run, wait_until  # noqa: E402
from efile_steps import PROGRESS, confirm_send, open_filing_from_menu, open_status_from_menu  # noqa: E402


def scenario(s):
    s.start_server()
    s.stop_server()
    path = s.copy_return("unsent.tax")
    s.start_program(path)
    s.wait_main_title("unsent.tax - Calvarin")
    open_filing_from_menu(s)
    confirm_send(s)
    message = wait_until(lambda: [w for w, t in s.dialogs() if t == "Calvarin"], 90,
                         "the message that the filing center cannot be reached")
    s.settle()
    s.screenshot("no-server")
    # Cancel, beside Retry.
    s.key("Tab", "Return")
    wait_until(lambda: message[0] not in dict(s.windows()), 10, "the message to close")
    s.wait_no_window(PROGRESS, timeout=30)
    s.settle()
    s.check(not s.dialogs(), f"windows left open after the failed filing: {s.titles()}")
    s.screenshot("after-failure")
    open_status_from_menu(s)
    report = os.path.join(s.print_dir, "Electronic Filing Status.pdf")
    s.key("alt+p")
    s.wait_for_file(report, timeout=60)
    text = " ".join(pdf_text(report).split())
    s.check("None of your returns has been filed electronically yet" in text,
            f"the return counts as filed after the server could not be reached:\n{text[-1500:]}")
    s.exit_program(answer="n")


run("efile_server_stopped", scenario)
