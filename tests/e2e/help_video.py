#!/usr/bin/env python3
"""The help window's Video Library tab shows the library's contents; a click
on its link "A tour of the interview" opens that topic (the window takes its
title), and a click on "Play the tour" opens the video dialog, whose Play
(Alt+P) runs the clip: the picture over the video area changes from slide
to slide while it plays."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402

# Places in the help window (relative to its frame, 1024 x 768 screen): the
# tabs down the right side, 26 pixels apart from Program Help's; the first
# link of the contents and the clip's link in the tour's topic.
TAB_X, FIRST_TAB_Y, TAB_STEP = 523, 83, 26
VIDEO_TAB = 5  # Program Help, FAQ, Tax Help, Instructions, IRS Publications, Video Library
TOUR_LINK = (115, 158)
PLAY_LINK = (49, 203)
# The video area of the video dialog, relative to its frame.
VIDEO_AREA = (40, 50, 340, 280)


def scenario(s):
    path = s.copy_return("video.tax")
    s.start_program(path)
    s.wait_main_title("video.tax - Calvarin")
    s.open_forms_view()
    s.key("F1")
    help_window = s.wait_for_window("Tax Help")
    s.settle()
    s.click_at(TAB_X, FIRST_TAB_Y + VIDEO_TAB * TAB_STEP, wid=help_window)
    s.wait_for_window("Video Library")
    s.settle()
    s.screenshot("video-library")
    s.click_at(*TOUR_LINK, wid=help_window)
    s.wait_for_window("A tour of the interview")
    s.settle()
    s.screenshot("tour-topic")
    s.click_at(*PLAY_LINK, wid=help_window)
    dialog = s.wait_for_window("Video")
    s.settle()
    s.key("alt+p")
    pictures = s.pictures_shown(dialog, VIDEO_AREA, 12)
    s.check(len(set(pictures)) >= 4,
            f"the video area showed {len(set(pictures))} different pictures in 12 s of play, not the clip's slides")
    s.key("Escape")
    s.wait_no_window("Video")


run("help_video", scenario)
