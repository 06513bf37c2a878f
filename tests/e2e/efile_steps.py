"""The filing pages of the interview as the filing scenarios walk them (the
keys of each page and what shows after them)."""
from calvarin_e2e import Failure, GrayPage, pdf_words, wait_until

# The filing progress window, and the status check's.
PROGRESS = "Electronic Filing"
CHECKING = "Connecting through the Internet"
# The question before a return with errors is filed.
REVIEW = "Errors in Your Return"


def open_filing_from_menu(s):
    """File > File Electronically (Alt+F, E): the filing check passes and,
    the library having no state return, the state page offers the federal
    return only, whose button (Alt+F) leads to the send page."""
    s.next_page("filing-check", "alt+f", "e")
    s.next_page("state-page", "Return")
    s.next_page("send-page", "alt+f")


def confirm_send(s):
    """Send (Alt+S): File Anyway (Alt+F) when the review before filing
    finds errors in the return, then OK to the confirmation."""
    s.key("alt+s")
    confirm = wait_until(lambda: [w for w, t in s.dialogs() if t in ("Calvarin", REVIEW)], 15,
                         "the confirmation to send")
    if dict(s.dialogs()).get(confirm[0]) == REVIEW:
        s.settle()
        s.screenshot("review-first")
        s.key("alt+f")
        wait_until(lambda: confirm[0] not in dict(s.windows()), 10, "the review question to close")
        confirm = wait_until(lambda: [w for w, t in s.dialogs() if t == "Calvarin"], 15, "the confirmation to send")
    s.settle()
    s.screenshot("confirm-send")
    s.key("Return")
    wait_until(lambda: confirm[0] not in dict(s.windows()), 10, "the confirmation to close")


def file_from_send_page(s, watch_progress=False):
    """Send (Alt+S) with the list's one choice, the federal return alone:
    File Anyway when the review before filing finds errors, OK to the
    confirmation, the progress window while the return is saved
    and sent, then the page of the returns filed. With watch_progress the
    progress window must show (the server holds each exchange)."""
    confirm_send(s)
    if watch_progress:
        s.check(wait_until(lambda: s.find_window(PROGRESS), 15, "the filing progress window") is not None,
                "no progress window while the return was sent")
        s.screenshot("progress")
    s.wait_no_window(PROGRESS, timeout=90)
    s.settle()
    s.screenshot("filed")


def open_status_from_menu(s):
    """File > Check Electronic Filing Status (Alt+F, K)."""
    s.key("alt+f")
    s.settle()
    s.next_page("status-page", "k")


def check_status(s):
    """The status page's Check Status (Alt+S), until the screen settles."""
    open_status_from_menu(s)
    s.key("alt+s")
    s.settle(timeout=60)
    s.wait_no_window(CHECKING, timeout=60)
    s.settle()
    s.screenshot("status-checked")


def file_rejected_and_check(s, name="rejected.tax"):
    """Files a copy of the sample return to a server that rejects it, checks
    its status from the File menu and answers the id of the question the
    program asks about the rejected return (settled, still open)."""
    s.start_server("--outcome", "reject")
    path = s.copy_return(name)
    s.start_program(path)
    s.wait_main_title(f"{name} - Calvarin")
    open_filing_from_menu(s)
    file_from_send_page(s)
    open_status_from_menu(s)
    s.key("alt+s")
    question = wait_until(lambda: [w for w, t in s.dialogs() if t == "Calvarin"], 60,
                          "the question about the rejected return")
    s.settle()
    return question


def box_ink(pdf, page, first_word, second_word):
    """The ink in the check box left of the line of Form 8453-OL that starts
    with the two words (some 16 points before the text, as high as it), or
    None when no such line is printed."""
    words = pdf_words(pdf, page)
    for n, w in enumerate(words[:-1]):
        if w[0] == first_word and words[n + 1][0] == second_word:
            return GrayPage(pdf, page).ink(w[1] - 16, w[2] - 2, w[1] - 2, w[4] + 2)
    return None


def check_printed_filing_box(s, pdf, page, what):
    """Checks that Form 8453-OL printed on page (0-based) of pdf holds a
    mark in its box "File this return electronically": more ink than in
    the empty box "Do not file" below it. what names the printed copy."""
    filed = box_ink(pdf, page + 1, "File", "this")
    not_filed = box_ink(pdf, page + 1, "Do", "not")
    s.check(filed is not None and not_filed is not None, "the filing boxes' lines are not on Form 8453-OL")
    s.check(filed > not_filed, f"the box \"File this return electronically\" of {what} holds no mark (ink {filed} "
                               f"against {not_filed} in the empty box)")


# Form 8453-OL's line in Go > Open a Form's list (Form 1040 first): after
# the schedules, the W-2 and the three 1099s.
F8453OL_LINE = 10


def check_filing_boxes_on_screen(s, label="form-8453-ol"):
    """Opens Form 8453-OL (Go > Open a Form) and checks that of its two
    check boxes, the filing boxes, the first ("File this return
    electronically") holds a mark and the second ("Do not file this return
    electronically") none."""
    s.open_catalogue_entry(label, F8453OL_LINE)
    s.settle()
    s.screenshot(label, force=True)
    boxes = screen_check_boxes(s)
    s.check(len(boxes) == 2, f"Form 8453-OL does not show its two filing boxes (check boxes seen: {boxes})")
    filed, not_filed = boxes[0][1], boxes[1][1]
    s.check(filed > 0 and not_filed == 0,
            f"on the screen the box \"File this return electronically\" holds {filed} dark pixels and the box "
            f"\"Do not file this return electronically\" {not_filed}: the first should be marked, the second empty",
            go_on=True)


def screen_check_boxes(s, smallest=8, largest=16):
    """The check boxes the main frame shows, top to bottom: each square
    outline of dark pixels (smallest to largest pixels a side) on a light
    ground, its inner corners light, as its place on the screen (left, top,
    side) and the number of dark pixels inside it (0 for an empty box)."""
    x0, y0, width, height = s.geometry(s.main_window())
    picture = s.grab().convert("L").crop((x0, y0, x0 + width, y0 + height))
    pixels = picture.load()

    def dark(x, y):
        return pixels[x, y] < 128

    boxes = []
    for y in range(1, height - smallest):
        x = 1
        while x < width - smallest:
            if not dark(x, y):
                x += 1
                continue
            side = 1  # the dark run along the row: a box's top edge
            while x + side < width and dark(x + side, y):
                side += 1
            if smallest <= side <= largest and y + side < height and x + side < width and \
                    all(dark(x, y + i) and dark(x + side - 1, y + i) for i in range(side)) and \
                    all(dark(x + i, y + side - 1) for i in range(side)) and \
                    not any(dark(x - 1, y + i) or dark(x + side, y + i) for i in range(side)) and \
                    not any(dark(x + i, y - 1) or dark(x + i, y + side) for i in range(side)) and \
                    not any(dark(x + i, y + j) for i in (1, side - 2) for j in (1, side - 2)):
                inside = sum(1 for j in range(y + 1, y + side - 1) for i in range(x + 1, x + side - 1) if dark(i, j))
                boxes.append(((x0 + x, y0 + y, side), inside))
            x += side
    return boxes
