"""Steps of the GnuCash book import shared by the Sornell scenarios: the
book copied into the documents folder, File > Sornell Import > Pellmark
Sornell up to the summary, a category linked in the link sheet and the
import's closing message."""
import os
import shutil

from calvarin_e2e import line_amount, page_with, pdf_page_texts, wait_until


def copy_book(s, name):
    """The sample book copied into the session's documents folder; its path."""
    documents = os.path.join(s.home, "Documents")
    os.makedirs(documents, exist_ok=True)
    path = os.path.join(documents, name)
    shutil.copyfile(os.path.join(s.program_dir, "samples", name), path)
    return path


def start_pellmark_import(s, book, keys=("alt+f", "l", "p")):
    """File > Sornell Import > Pellmark Sornell (or the keys given): the
    book typed in the file dialog, the instructions' OK. Ends when the
    summary ("Sornell") shows."""
    s.key(*keys)
    typed = False
    for _ in range(4):
        shown = wait_until(lambda: s.find_window("^Sornell$") or s.find_window("Sornell Instructions")
                           or (not typed and s.find_window("^Open$")), 30,
                           "the file dialog, the instructions or the summary")
        if s.find_window("^Sornell$"):
            return
        s.settle()
        if s.find_window("Sornell Instructions"):
            s.key("Return")
            s.wait_no_window("Sornell Instructions")
        elif not typed:
            s.type(book)
            s.key("Return")
            typed = True
    s.wait_for_window("^Sornell$", timeout=30)


def messages(s):
    """The ids of the program's message boxes shown (titled "Calvarin", not
    the main frame)."""
    main = s.main_window()
    return [w for w, t in s.dialogs() if t == "Calvarin" and w != main]


# Rows of the Link to Tax Form/Line list (forms and their lines, from its
# top) by the line's text.
LINE_ROWS = {"Cash charity contributions": 18}


def open_link_dialog(s):
    """Link Selected Line(s) (Alt+L) in the link sheet: the note that the
    book is changed answered OK; answers when the Link to Tax Form/Line
    dialog shows."""
    s.key("alt+l")
    wait_until(lambda: s.find_window("Link to Tax Form/Line") or messages(s), 20, "the note or the link dialog")
    if messages(s):
        s.settle()
        s.screenshot("book-change-note", force=True)
        s.key("Return")
    s.wait_for_window("Link to Tax Form/Line")
    s.settle()


def link_category(s, first_letter, line, escape_first=False):
    """In the link sheet's list, the category starting with first_letter
    selected, Link Selected Line(s): the note that the book is changed
    answered OK, the line chosen by its row in the Link to Tax Form/Line
    dialog (its rows are indented, so first letters do not find them) and
    linked. With escape_first the dialog is first left with Escape, which
    closes it alone: the link sheet stays. Answers the screenshots' count of
    messages that followed (each answered with Enter)."""
    s.key("Home", first_letter)
    s.settle()
    open_link_dialog(s)
    if escape_first:
        s.key("Escape")
        wait_until(lambda: not s.find_window("Link to Tax Form/Line"), 10, "Escape to close the link dialog")
        s.settle()
        s.screenshot("link-dialog-escaped", force=True)
        s.check(s.find_window("^Sornell$") is not None, "Escape in the link dialog closed the link sheet too")
        open_link_dialog(s)
    s.key("Home", *(["Down"] * LINE_ROWS[line]))
    s.settle()
    s.screenshot("link-dialog", force=True)
    s.key("Return")
    s.settle()
    followed = 0
    while messages(s) and followed < 3:
        followed += 1
        s.screenshot("after-link", force=True)
        s.key("Return")
        s.settle()
    return followed


def answer_completed(s, timeout=60):
    """The import's closing message (or the list of what it could not
    place), answered; the titles of the windows answered."""
    found = wait_until(lambda: not s.find_window("Importing.*") and not s.find_window("^Sornell$")
                       and [t for w, t in s.dialogs() if t in ("Calvarin", "Import Error Message Log")],
                       timeout, "the import's message")
    s.settle()
    s.screenshot("import-done", force=True)
    s.key("Return")
    s.settle()
    return found


def line_on_pages(pages, label):
    """The amount of a numbered line on the first page that prints it."""
    for page in pages:
        amount = line_amount(page, label)
        if amount is not None:
            return amount
    return None


def import_household_into_saved_return(s):
    """The program started on a copy of the saved return and the household
    book imported into it through File > Sornell Import > Pellmark Sornell,
    up to the import's closing message answered."""
    book = copy_book(s, "household.gnucash")
    path = s.copy_return()
    s.start_program(path)
    s.wait_main_title("return.tax - Calvarin")
    s.settle()
    start_pellmark_import(s, book)
    s.wait_for_window("^Sornell$", timeout=30)
    s.settle()
    s.key("alt+i")
    answer_completed(s)


def type_over_imported(s, label, key):
    """Types the key into the open field over an imported figure: the
    question whether to edit imported data shows; answers its id."""
    s.type(key)
    shown = wait_until(lambda: messages(s), 20, "the question whether to edit imported data")
    s.settle()
    s.screenshot(label, force=True)
    return shown[0]


def answer_edit_question(s, box, key):
    """Answers the question whether to edit imported data with the key
    ("y" or "n"); ends when it is gone."""
    s.key(key)
    wait_until(lambda: box not in dict(s.windows()), 10, "the question to close")
    s.settle()


def yes_unlinks_and_takes_2500(s, box):
    """Answers Yes to the question the first key typed over the imported
    Schedule A line 6 asked: the field is unlinked and the key that asked is
    not typed; 2500 typed next is the field's, asks nothing more and is the
    printed line 6."""
    answer_edit_question(s, box, "y")
    s.type("2500")
    s.key("Tab")
    s.settle()
    s.screenshot("typed", force=True)
    s.check(not messages(s), "the unlinked field asked again")
    taxes = printed_schedule_a_line_6(s)
    s.check(taxes == "2,500", f"after Yes and 2500 typed Schedule A line 6 reads {taxes!r}, not 2,500")


def printed_schedule_a_line_6(s):
    """Line 6 (taxes) of the printed Schedule A; None without one."""
    pages = pdf_page_texts(s.print_return())
    at = page_with(pages, "Itemized Deductions")
    return line_amount(pages[at], "6") if at is not None else None
