#!/usr/bin/python3
"""Stand-ins for other X clients that own a selection, for the window's tests.

selection_owner.py manager SAVED   a clipboard manager as GTK and Qt find
    one: owns CLIPBOARD_MANAGER; asked for SAVE_TARGETS, it reads the
    clipboard as gnome-settings-daemon's does (TARGETS, then MULTIPLE),
    writes the text to the file SAVED, owns the clipboard itself and
    serves the text from then on.
selection_owner.py silent-manager  owns CLIPBOARD_MANAGER and never answers.
selection_owner.py silent-owner    owns CLIPBOARD and never answers.
selection_owner.py asks-and-goes   asks for the clipboard's text into a window
    it destroys at once, then for it again as it should (and says "ready"
    once that is answered: the first was answered before), then ends.

Says "ready" on standard output once it owns its selection; runs until killed.
"""
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

d = display.Display()
window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)


def atom(name):
    return d.intern_atom(name)


CLIPBOARD, MANAGER = atom("CLIPBOARD"), atom("CLIPBOARD_MANAGER")
TARGETS, MULTIPLE, UTF8 = atom("TARGETS"), atom("MULTIPLE"), atom("UTF8_STRING")
PAIRS, TEXT = atom("STAND_IN_PAIRS"), atom("STAND_IN_TEXT")


def reply(request, prop):
    request.requestor.send_event(event.SelectionNotify(
        time=request.time, requestor=request.requestor, selection=request.selection,
        target=request.target, property=prop))
    d.flush()


def convert(target, prop):
    """The clipboard converted to `target` into `prop` of our window; False if refused."""
    window.convert_selection(CLIPBOARD, target, prop, X.CurrentTime)
    while True:
        e = d.next_event()
        if e.type == X.SelectionNotify and e.selection == CLIPBOARD:
            return e.property != X.NONE


def save_clipboard():
    if not convert(TARGETS, TARGETS):
        return None
    offered = window.get_full_property(TARGETS, Xatom.ATOM).value
    if UTF8 not in offered:
        return None
    window.change_property(PAIRS, atom("ATOM_PAIR"), 32, [UTF8, TEXT])
    if not convert(MULTIPLE, PAIRS):
        return None
    pairs = window.get_full_property(PAIRS, atom("ATOM_PAIR")).value
    if len(pairs) != 2 or pairs[1] == X.NONE:
        return None
    return window.get_full_property(TEXT, X.AnyPropertyType).value


mode = sys.argv[1]
if mode == "asks-and-goes":
    gone = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    gone.convert_selection(CLIPBOARD, UTF8, TEXT, X.CurrentTime)
    gone.destroy()
    d.sync()
    convert(UTF8, TEXT)
    print("ready", flush=True)
    sys.exit(0)
window.set_selection_owner(CLIPBOARD if mode == "silent-owner" else MANAGER, X.CurrentTime)
d.sync()
print("ready", flush=True)
saved = None
while True:
    e = d.next_event()
    if e.type != X.SelectionRequest or mode != "manager":
        continue
    if e.selection == MANAGER and e.target == atom("SAVE_TARGETS"):
        saved = save_clipboard()
        if saved is not None:
            with open(sys.argv[2], "wb") as f:
                f.write(saved)
            window.set_selection_owner(CLIPBOARD, X.CurrentTime)
            d.sync()
        reply(e, e.property if saved is not None else X.NONE)
    elif e.selection == CLIPBOARD and saved is not None and e.target in (UTF8, TARGETS):
        if e.target == UTF8:
            e.requestor.change_property(e.property, UTF8, 8, saved)
        else:
            e.requestor.change_property(e.property, Xatom.ATOM, 32, [TARGETS, UTF8])
        reply(e, e.property)
    else:
        reply(e, X.NONE)
