#!/usr/bin/env python3
"""(f) The program with a return open and nothing to do sleeps: over 5 s it
uses under 5% of a core (its CPU time from /proc)."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402

SPAN = 5.0
LIMIT = 0.05


def scenario(s):
    path = s.copy_return("idle.tax")
    s.start_program(path)
    s.wait_main_title("idle.tax - Calvarin")
    s.settle(quiet=1.0)
    start_cpu, start = s.cpu_time_of_pid(), time.monotonic()
    time.sleep(SPAN)  # the span measured, not a wait for the program
    used = s.cpu_time_of_pid() - start_cpu
    share = used / (time.monotonic() - start)
    s.check(share < LIMIT, f"the idle program used {share:.0%} of a core ({used:.2f} s of CPU in {SPAN:g} s)",
            fault=8, go_on=True)
    asked = s.exit_program()
    s.check(not asked, "File > Exit asked to save the return, opened and left idle without a change", fault=6)


run("idle_cpu", scenario)
