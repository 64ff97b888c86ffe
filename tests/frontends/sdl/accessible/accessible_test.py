"""What a screen reader gets from the window through the accessibility bus:
the application and its frame, the focused screen object named after each
prompt, the typed text, the table's rows and cells, the alerts, Cyrillic.
Run under dbus-run-session: accessible_test.py CATALOGUE"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import a11y_session  # noqa: E402
from a11y_session import wait_for  # noqa: E402

import pyatspi  # noqa: E402

CATALOGUE = None
COMMAND_KEYS = "N add, D delete, Q Y F sort, S save, X exit"
FIELDS = [("Enter num:", "1"), ("Enter name:", "Milk"), ("Enter godn:", "10d"),
          ("Enter garant:", "2w"), ("Enter proiz:", "Dairy"), ("Enter temperature:", "+4")]


class WindowSession(unittest.TestCase):
    args = ("--accessible",)
    environment = None

    def setUp(self):
        self.session = a11y_session.Session(CATALOGUE, self.args, self.environment)
        self.addCleanup(self.session.end)
        if "--no-accessible" not in self.args and "--accessible" in self.args:
            self.session.wait_for_application()


class AnEntryTypedByHand(WindowSession):
    def test_each_prompt_the_typed_text_and_the_row(self):
        s = self.session
        self.assertEqual(s.app.getRoleName(), "application")
        frame = s.frame()
        self.assertEqual(frame.getRole(), pyatspi.ROLE_FRAME)
        wait_for("the frame active", lambda: s.frame().getState().contains(pyatspi.STATE_ACTIVE), bool)
        wait_for("the screen focused with the command keys", s.focused_name, lambda n: n == COMMAND_KEYS)
        screen = s.focused()
        self.assertEqual(screen.getRole(), pyatspi.ROLE_ENTRY)
        self.assertEqual(screen.getIndexInParent(), 0)
        for state in (pyatspi.STATE_SHOWING, pyatspi.STATE_VISIBLE, pyatspi.STATE_FOCUSABLE):
            self.assertTrue(screen.getState().contains(state), pyatspi.stateToString(state))

        s.type("n")
        for prompt, text in FIELDS:
            wait_for("the prompt " + prompt, s.focused_name, lambda n: n == prompt)
            s.type(text)
            wait_for("the typed text " + text, s.typed_text, lambda t: t == text)
            s.key("Return")
            wait_for("the line emptied after Enter", s.typed_text, lambda t: t == "")
        wait_for("the command keys again", s.focused_name, lambda n: n == COMMAND_KEYS)
        wait_for("the new row", s.table_rows, lambda rows: rows == [tuple(t for _, t in FIELDS)])
        wait_for("the frame's name", lambda: s.frame().name, lambda n: n == "catalogue (not saved)")

        table = s.child(pyatspi.ROLE_TABLE).queryTable()
        self.assertEqual([table.getColumnDescription(c) for c in range(6)],
                         ["Num", "Name", "Godn", "Garant", "Proiz", "Temperature"])

    def test_backspace_takes_back_in_the_text(self):
        s = self.session
        s.type("n")
        wait_for("the prompt", s.focused_name, lambda n: n == "Enter num:")
        s.type("12")
        wait_for("two characters", s.typed_text, lambda t: t == "12")
        s.key("BackSpace")
        wait_for("one left", s.typed_text, lambda t: t == "1")


class CellsWhereTheScreenShowsThem(WindowSession):
    def test_cells_carry_their_place_through_the_scaling(self):
        s = self.session
        s.type("n7\rTea\r1y\r3m\rLeaf\r20\rn8\rRye\r5d\r1w\rMill\r18\r")
        wait_for("two rows", s.table_rows, lambda rows: len(rows) == 2)
        screen = s.child(pyatspi.ROLE_ENTRY).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        scale_x, scale_y = screen.width / 640, screen.height / 480
        table = s.child(pyatspi.ROLE_TABLE).queryTable()
        # On the screen: the rows from y 40, 10 apart; the columns at x 0,
        # 70, 200, 320, 420, 520.
        for row, column, x in [(0, 0, 0), (0, 1, 70), (1, 2, 200), (1, 5, 520)]:
            cell = table.getAccessibleAt(row, column)
            box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.assertAlmostEqual(box.x, screen.x + x * scale_x, delta=1, msg=(row, column))
            self.assertAlmostEqual(box.y, screen.y + (40 + 10 * row) * scale_y, delta=1, msg=(row, column))
            self.assertTrue(cell.getState().contains(pyatspi.STATE_SHOWING))
            self.assertEqual(cell.getIndexInParent(), table.getIndexAt(row, column))


class FullTable(WindowSession):
    def setUp(self):
        rows = os.path.join(os.environ.get("TMPDIR", "/tmp"), "catalogue-a11y-35-%d.tsv" % os.getpid())
        with open(rows, "w") as out:
            out.writelines("%d\tItem %d\t1d\t1w\tMaker\t5\n" % (i % 10, i) for i in range(35))
        self.addCleanup(os.remove, rows)
        self.args = ("--accessible", "--import", rows)
        super().setUp()

    def test_the_alert_after_N_and_after_a_close_not_saved(self):
        s = self.session
        wait_for("35 rows", s.table_rows, lambda rows: len(rows) == 35)
        s.type("n")
        wait_for("the full table's alert", s.shown_alert, lambda a: a == "The table is full.")
        wait_for("the alert focused", s.focused_name, lambda n: n == "The table is full.")
        s.type("1")
        wait_for("the alert gone with the next key", s.shown_alert, lambda a: a is None)
        wait_for("the screen focused again", s.focused_name, lambda n: n == "Enter num:")
        s.close_window()
        question = "Not saved: close the window again to leave without saving"
        wait_for("the close's question", s.shown_alert, lambda a: a == question)


class Cyrillic(WindowSession):
    environment = {"LANG": "ru_RU.UTF-8"}

    def test_cyrillic_arrives_as_utf8_in_locale_ru(self):
        s = self.session
        s.type("n")
        wait_for("the prompt", s.focused_name, lambda n: n == "Enter num:")
        s.key("Return")
        wait_for("the name's prompt", s.focused_name, lambda n: n == "Enter name:")
        s.type("Молоко")
        wait_for("the typed text", s.typed_text, lambda t: t == "Молоко")
        # (pyatspi keeps an object's locale once read: read here first.)
        self.assertEqual(s.focused().objectLocale, "ru")
        self.assertIn("language:ru", s.child(pyatspi.ROLE_ENTRY).queryText().getDefaultAttributes())
        s.type("\r\r\r\r\r")
        wait_for("the row", s.table_rows, lambda rows: rows and rows[0][1] == "Молоко")
        table = s.child(pyatspi.ROLE_TABLE).queryTable()
        self.assertEqual(table.getAccessibleAt(0, 1).objectLocale, "ru")
        self.assertEqual(table.getAccessibleAt(0, 0).objectLocale, "en")


class LoadedWhenTheDesktopAsks(WindowSession):
    args = ()

    def test_on_when_a_screen_reader_turns_accessibility_on(self):
        s = self.session
        s.set_accessibility(False)
        s.type("n")
        # The window is up and has read a key; a view would be there by now.
        time.sleep(1)
        self.assertIsNone(s.find_application())
        self.assertFalse(s.loaded("libatk-1.0"), "ATK loaded with the desktop's accessibility off")
        s.set_accessibility(True)
        s.type("5")  # the window hears of it at its next event
        s.wait_for_application()
        wait_for("the prompt", s.focused_name, lambda n: n == "Enter num:")
        wait_for("the text typed before", s.typed_text, lambda t: t == "5")


class NoAccessible(WindowSession):
    args = ("--no-accessible",)

    def test_never_on_with_no_accessible(self):
        s = self.session
        s.set_accessibility(True)
        s.type("n")
        s.type("5")
        s.key("BackSpace")
        time.sleep(1)
        self.assertIsNone(s.find_application())
        self.assertFalse(s.loaded("libatk-1.0"), "ATK loaded with --no-accessible")


if __name__ == "__main__":
    CATALOGUE = sys.argv.pop(1)
    missing = a11y_session.missing_tools()
    if missing:
        print("SKIP: %s is not installed" % missing)
        sys.exit(77)
    launcher = a11y_session.start_accessibility_bus()
    try:
        unittest.main(verbosity=2)
    finally:
        a11y_session.end_accessibility_bus(launcher)
