"""Orca itself reading the window, end to end: Debian's Orca, given settings
that skip its first start, speaking through speech-dispatcher's generic
module, which writes each text it would say to a file (no audio).
Run under dbus-run-session: orca_test.py CATALOGUE"""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import a11y_session  # noqa: E402
from a11y_session import wait_for  # noqa: E402

CATALOGUE = None
# Orca is a large Python program: on a loaded machine (the whole suite in
# parallel, sanitized builds) it takes far longer to start than anything the
# test then waits for.
ORCA_START_S = 90
GENERIC_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"

ORCA_SETTINGS = """{
  "general": {"enableSpeech": true, "enableTutorialMessages": false},
  "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}}},
  "pronunciations": {},
  "keybindings": {}
}
"""


def missing_tools():
    if not shutil.which("orca"):
        return "orca"
    if not shutil.which("speech-dispatcher") or not os.path.exists(GENERIC_MODULE):
        return "speech-dispatcher"
    return a11y_session.missing_tools()


class OrcaReadsTheWindow(unittest.TestCase):
    def setUp(self):
        home = os.environ["HOME"]
        self.spoken = os.path.join(home, "spoken.txt")
        self.said_before = 0
        self.said_before = len(self.said())  # by the tests before
        speechd = os.path.join(os.environ["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(os.path.join(speechd, "modules"), exist_ok=True)
        with open(os.path.join(speechd, "speechd.conf"), "w") as out:
            # The module plays nothing, but an audio output must open: libao's
            # (speech-dispatcher-audio-plugins) opens without a sound card.
            out.write('AddModule "file" "sd_generic" "file.conf"\n'
                      'DefaultModule file\nLanguageDefaultModule "en" "file"\n'
                      'AudioOutputMethod "libao"\n')
        # $DATA is the text, quoted by the module for the shell.
        with open(os.path.join(speechd, "modules", "file.conf"), "w") as out:
            out.write('GenericExecuteSynth "printf \'%%s\\\\n\' \\\'$DATA\\\' >> %s"\n'
                      'AddVoice "en" "MALE1" "file"\nGenericLanguage "en" "en" "utf-8"\n' % self.spoken)
        orca = os.path.join(os.environ["XDG_DATA_HOME"], "orca")
        os.makedirs(orca, exist_ok=True)
        with open(os.path.join(orca, "user-settings.conf"), "w") as out:
            out.write(ORCA_SETTINGS)

        # Our own speech server, where Orca looks for one, ended with the test.
        socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        os.makedirs(os.path.dirname(socket), exist_ok=True)
        self.speechd = subprocess.Popen(["speech-dispatcher", "--run-single", "--timeout", "0",
                                         "--config-dir", speechd, "--communication-method",
                                         "unix_socket", "--socket-path", socket],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.end_speech_server)
        wait_for("the speech server's socket", lambda: os.path.exists(socket), bool)

        self.session = a11y_session.Session(None)
        self.addCleanup(self.session.end)
        # Orca first, as a blind user's desktop has it: then it hears of the
        # window through the events it acts on, not by looking around at start.
        orca = ["orca", "--replace"]
        if os.environ.get("ORCA_DEBUG_FILE"):
            orca.append("--debug-file=" + os.environ["ORCA_DEBUG_FILE"])
        self.orca = subprocess.Popen(orca, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.end_orca)

    def end_orca(self):
        self.orca.kill()
        self.orca.wait()

    def end_speech_server(self):
        self.speechd.terminate()  # which ends its module too
        try:
            self.speechd.wait(10)
        except subprocess.TimeoutExpired:
            self.speechd.kill()
            self.speechd.wait()

    def said(self):
        """What Orca said in this test."""
        try:
            with open(self.spoken) as said:
                return [line.strip() for line in said][self.said_before:]
        except FileNotFoundError:
            return []

    def said_after(self, first, then):
        """Whether Orca said a line ending in `first`, and later one starting
        with `then` (it words an alert as "alert TEXT." or "TEXT.", as the
        focus came to it or its name changed)."""
        lines = self.said()
        for at, line in enumerate(lines):
            if line.endswith(first):
                return any(later.startswith(then) for later in lines[at + 1:])
        return False

    def test_orca_says_each_prompt(self):
        wait_for("Orca on", self.said, lambda lines: "Screen reader on." in lines, ORCA_START_S)
        s = self.session
        s.open_window(CATALOGUE, ("--accessible",))
        wait_for("Orca in the window", self.said,
                 lambda lines: any(line.startswith("N add, D delete") for line in lines))
        s.type("n")
        wait_for('"Enter num:"', self.said, lambda lines: "Enter num:" in lines)
        s.type("1")
        s.key("Return")
        wait_for('"Enter name:"', self.said, lambda lines: "Enter name:" in lines)

    def test_orca_says_the_alerts(self):
        wait_for("Orca on", self.said, lambda lines: "Screen reader on." in lines, ORCA_START_S)
        rows = os.path.join(os.environ["HOME"], "35.tsv")
        with open(rows, "w") as out:
            out.writelines("%d\tItem %d\t1d\t1w\tMaker\t5\n" % (i % 10, i) for i in range(35))
        s = self.session
        s.open_window(CATALOGUE, ("--accessible", "--import", rows))
        wait_for("the import's message", self.said,
                 lambda lines: any(line.endswith("Pasted 35 entries.") for line in lines))
        s.type("n")
        wait_for("the full table's", self.said,
                 lambda lines: any(line.endswith("The table is full.") for line in lines))
        s.type("1")
        wait_for("the prompt again once the alert went", lambda: self.said_after("The table is full.", "Enter num:"),
                 bool)
        s.close_window()
        question = "Not saved: close the window again to leave without saving."
        wait_for("the close's question", self.said,
                 lambda lines: any(line.endswith(question) for line in lines))


if __name__ == "__main__":
    CATALOGUE = sys.argv.pop(1)
    missing = missing_tools()
    if missing:
        print("SKIP: %s is not installed" % missing)
        sys.exit(77)
    launcher = a11y_session.start_accessibility_bus()
    try:
        unittest.main(verbosity=2)
    finally:
        a11y_session.end_accessibility_bus(launcher)
