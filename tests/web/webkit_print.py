#!/usr/bin/env python3
"""Prints qdx.html's form as WebKitGTK prints it, to a PDF file.

    webkit_print.py URL OUT.pdf PAPER ANSWER...

Loads the page in a WebKitGTK view, gives the answers one by one as the
page's answer box would send them, and once the program has ended prints
the page with WebKit's own print operation to OUT.pdf on PAPER (letter or
a4). WebKitWebDriver has no print command, so this takes its place. Needs
an X display (Xvfb).
"""
import atexit
import os
import shutil
import sys
import tempfile

# GTK adds the printed file to the user's recent files: a folder of the
# run's own takes them, and goes at the end.
_data = tempfile.mkdtemp(prefix="qdx-webkit-print-")
atexit.register(shutil.rmtree, _data, True)
os.environ["XDG_DATA_HOME"] = _data

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

url, out, paper = sys.argv[1:4]
answers = sys.argv[4:]
result = {"code": 1, "why": "did not finish"}

# Ephemeral: the page's cache and data stay in memory, not in the user's
# home.
view = WebKit2.WebView.new_with_context(WebKit2.WebContext.new_ephemeral())
window = Gtk.OffscreenWindow()
window.add(view)
window.show_all()


def evaluate(script, then):
    def done(view, task):
        value = view.run_javascript_finish(task).get_js_value()
        then(value)
    view.run_javascript(script, None, done)


def step():
    """Sends the next answer when the program waits, prints once it ended."""
    probe = ("(function () { const f = document.getElementById('answer-form');"
             " if (document.getElementById('status').dataset.exitCode !== undefined) return 'ended';"
             " return f.dataset.waiting === 'yes' ? 'waiting' : 'busy'; })()")

    def seen(value):
        state = value.to_string()
        if state == "waiting" and answers:
            text = answers.pop(0).replace("\\", "\\\\").replace("'", "\\'")
            evaluate("(function () { const box = document.getElementById('answer');"
                     " box.value = '%s'; document.getElementById('answer-form')"
                     ".requestSubmit(); return 0; })()" % text, lambda v: None)
        elif state == "ended":
            print_page()
            return
        GLib.timeout_add(20, step)
    evaluate(probe, seen)
    return False


def print_page():
    settings = Gtk.PrintSettings()
    settings.set_printer("Print to File")
    settings.set(Gtk.PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf")
    settings.set(Gtk.PRINT_SETTINGS_OUTPUT_URI, "file://" + out)
    setup = Gtk.PageSetup()
    setup.set_paper_size(Gtk.PaperSize.new(
        Gtk.PAPER_NAME_LETTER if paper == "letter" else Gtk.PAPER_NAME_A4))
    operation = WebKit2.PrintOperation.new(view)
    operation.set_print_settings(settings)
    operation.set_page_setup(setup)

    def finished(operation):
        if result["why"] == "did not finish":
            result.update(code=0, why="")
        Gtk.main_quit()

    def failed(operation, error):
        result.update(code=1, why=str(error))

    operation.connect("finished", finished)
    operation.connect("failed", failed)
    operation.print_()


def loaded(view, event):
    if event == WebKit2.LoadEvent.FINISHED:
        # The print dialog the page itself opens cannot be answered here.
        evaluate("window.print = function () {}; 0", lambda v: GLib.timeout_add(20, step))


def give_up():
    result["why"] = "timed out"
    Gtk.main_quit()
    return False


view.connect("load-changed", loaded)
view.load_uri(url)
GLib.timeout_add_seconds(60, give_up)
Gtk.main()
if result["code"] != 0:
    sys.stderr.write("webkit_print.py: " + result["why"] + "\n")
sys.exit(result["code"])
