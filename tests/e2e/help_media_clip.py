#!/usr/bin/env python3
"""The video clip has moved: the program INI names a media folder that holds
the Tax Library and the clip's picture but not the clip itself, which sits
in another folder. Play in the video dialog then asks where the media are
("Calvarin CD Not Found"); Browse... opens the folder dialog, the folder
typed there fills the question's box, OK keeps it (in the program INI) and
the clip plays from there: the picture over the video area changes."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calvarin_e2e import run  # noqa: E402

# Places as in help_video (relative to the frames, 1024 x 768 screen).
TAB_X, FIRST_TAB_Y, TAB_STEP = 523, 83, 26
VIDEO_TAB = 5
TOUR_LINK = (115, 158)
PLAY_LINK = (49, 203)
VIDEO_AREA = (40, 50, 340, 280)
CAPTION = "Calvarin CD Not Found"
FOLDERS = r"Where are the Calvarin media\?"


def scenario(s):
    installed = os.path.join(s.program_dir, "MEDIA")
    disc = os.path.join(s.home, "disc")
    shutil.copytree(installed, disc)
    partial = os.path.join(s.home, "partial")
    shutil.copytree(installed, partial)
    os.remove(os.path.join(partial, "tourin", "tourin01.avi"))
    s.set_ini("Media", Mediapath=partial)
    path = s.copy_return("clip.tax")
    s.start_program(path)
    s.wait_main_title("clip.tax - Calvarin")
    s.open_forms_view()
    s.key("F1")
    help_window = s.wait_for_window("Tax Help")
    s.settle()
    s.click_at(TAB_X, FIRST_TAB_Y + VIDEO_TAB * TAB_STEP, wid=help_window)
    s.wait_for_window("Video Library")
    s.settle()
    s.click_at(*TOUR_LINK, wid=help_window)
    s.wait_for_window("A tour of the interview")
    s.settle()
    s.click_at(*PLAY_LINK, wid=help_window)
    video = s.wait_for_window("^Video$")
    s.settle()
    s.key("alt+p")
    question = s.wait_for_window(CAPTION)
    s.settle()
    s.screenshot("asked")
    s.rest_pointer(question)
    s.key("alt+b")
    folders = s.wait_for_window(FOLDERS)
    s.settle()
    s.screenshot("folders")
    s.rest_pointer(folders)
    s.key("Home", "shift+End")
    s.type(disc)
    s.key("Return")
    s.wait_no_window(FOLDERS)
    s.settle()
    s.screenshot("picked")
    s.check(s.find_window(CAPTION) is not None, "the question went away when the folder dialog closed")
    s.rest_pointer(question)
    s.key("Return")
    s.wait_no_window(CAPTION)
    pictures = s.pictures_shown(video, VIDEO_AREA, 12)
    s.check(len(set(pictures)) >= 4,
            f"the video area showed {len(set(pictures))} different pictures in 12 s, not the clip's slides")
    s.check(s.ini_values("Media").get("Mediapath") == disc,
            f"the program INI keeps {s.ini_values('Media').get('Mediapath')!r}, not the folder picked")
    s.key("Escape")
    s.wait_no_window("^Video$")


run("help_media_clip", scenario)
