"""Find in the Monitor and Log windows: Ctrl+F opens the Find dialog for the viewer that has the
focus; Enter, F3 and Shift+F3 select the matches of a real journal in turn, with and without
Match case, down and up; the dialog stays open while the view follows its file, and closing the
viewer or the main window with the dialog open ends them cleanly. During the first fill of a
large journal, Find selects what is in so far, the fill leaves the match selected and in view,
and a word not in yet is answered with how far the search went."""

import re
import unittest

import e2e_support as e2e
import gui_support as gui
import server_traffic as traffic
from gui_support import LOG, MAIN, MONITOR, Session, wait_until
from windows_gui_viewers import entry, open_monitor_on, read_back

EDIT = "0"
FIND = "#32770:Find"
# The Find dialog's controls (the system's dialog template).
FIND_WHAT, MATCH_CASE, UP, DOWN = "#1152", "#1041", "#1056", "#1057"
IDOK = 1
WHITE = "ffffff"
CAPTIONS = {MONITOR: "Monitor (SNMP.txt)", LOG: "Log (log.txt)"}
# The texts of the real traps whose entries are searched, in the order they are sent; the word
# "Link Down" is in each, written differently.
PORT_TEXTS = ["Port eth1 link DOWN", "port eth2 link down", "Port eth3 Link Down"]
LATE_TEXT = "port eth4 LINK DOWN"


def string_trap(text):
    return ["snmptrap", "-v", "2c", "-c", "public", "udp:127.0.0.1:162", "", "1.3.6.1.4.1.99999.0.9",
            "1.3.6.1.4.1.99999.9.1", "s", text]


def wait_for_dialog(session, owner):
    """Waits until the Find dialog of owner is there with its controls: another process can
    see the dialog's window before the system has made the controls inside it."""
    def ready():
        try:
            if not session.exists(FIND) or session.command("owner", FIND) != owner:
                return False
            session.command("getcheck", FIND, UP)
            session.text(FIND, FIND_WHAT)
        except LookupError:
            return False
        return True
    wait_until(ready, what=f"the Find dialog for {owner} with its controls")


def matches(text, word, match_case=False):
    """Where the word starts in the text: the positions each search must select."""
    return [m.start() for m in re.finditer(re.escape(word), text, 0 if match_case else re.I)]


class FindTest(unittest.TestCase):
    def selection(self, session, window):
        return tuple(int(n) for n in session.command("selection", window, EDIT).split())

    def assert_selects(self, session, window, position, word):
        wanted = (position, position + len(word))
        wait_until(lambda: self.selection(session, window) == wanted, what=f"selection {wanted}")
        self.assertEqual(session.command("charshown", window, EDIT, position), "1")

    def assert_marked(self, session, window, position, marked):
        """Whether the space of the "link down" at the position is painted as selected."""
        # Painted a little after the selection changed.
        wait_until(lambda: (session.command("charpixel", window, EDIT, position + 4) != WHITE) ==
                   marked, what=f"the match at {position} {'' if marked else 'not '}marked")

    def assert_not_found(self, session, window, word, selected):
        caption = CAPTIONS[window]
        message = f'Cannot find "{word}".'
        wait_until(lambda: session.command("msgbox", caption) == message, what=message)
        self.assertEqual(self.selection(session, window), selected)
        session.command("answer", caption, IDOK)
        wait_until(lambda: session.command("msgbox", caption) == "", what="the message box gone")

    def press_in_turn(self, session, window, word, steps, keys_to=FIND):
        """Each step's keys pressed (in the dialog), then the match at the step's position is
        selected, or, for None, the message says that there is none and the selection stays."""
        for keys, position in steps:
            selected = self.selection(session, window)
            session.command("keys", keys_to, keys)
            if position is None:
                self.assert_not_found(session, window, word, selected)
            else:
                self.assert_selects(session, window, position, word)

    def send_traps(self, session, *texts):
        for text in texts:
            result = traffic.run_snmp(string_trap(text), session.workdir)
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_find_during_the_first_fill_of_a_large_journal(self):
        with Session("find-filling") as session:
            def marked(word):
                return (f"2026-01-01 00:00:00.000       FROM: 127.0.0.1:40000\r\r\n"
                        f"---> [3] 1.3.6.1.4.1.99999.9.1  OCTET STRING = \"{word}\"\r\r\n"
                        f"\r\r\n").encode()
            # About 6 MiB, which Wine's edit control takes in piece by piece for a good while.
            early, late = "first snowdrop", "last snowdrop"
            journal = (b"".join(entry(n) for n in range(40)) + marked(early) +
                       b"".join(entry(n) for n in range(40, 60000)) + marked(late))
            shown = read_back(journal)
            at_early, at_late = shown.index(early), shown.index(late)
            open_monitor_on(session, journal)

            session.command("keys", MONITOR, "ctrl+f")
            wait_for_dialog(session, MONITOR)
            session.command("type", FIND, "", early)
            wait_until(lambda: session.text(FIND, FIND_WHAT) == early, what="the word")
            self.press_in_turn(session, MONITOR, early, [("return", at_early)])
            # The fill goes on and leaves the match selected and in view.
            filled = session.text_length(MONITOR, EDIT)
            self.assertLess(filled, len(shown), "the fill is still under way")
            wait_until(lambda: session.text_length(MONITOR, EDIT) > filled + 200000,
                       what="more of the journal in")
            self.assertEqual(self.selection(session, MONITOR), (at_early, at_early + len(early)))
            self.assertEqual(session.command("charshown", MONITOR, EDIT, at_early), "1")

            # A word that is not in yet: the answer says how many lines were searched.
            session.set_text(FIND, FIND_WHAT, late)
            session.command("keys", FIND, "return")
            caption = CAPTIONS[MONITOR]
            wait_until(lambda: session.command("msgbox", caption) != "", what="the answer")
            answer = gui.unescape(session.command("msgbox", caption))
            said = re.fullmatch(r'Cannot find "last snowdrop"\.\n\nStill loading: searched the '
                                r'first (\d+) lines\.', answer)
            self.assertTrue(said, answer)
            self.assertLess(0, int(said.group(1)))
            self.assertLess(int(said.group(1)), journal.count(b"\n"))
            session.command("answer", caption, IDOK)
            wait_until(lambda: session.command("msgbox", caption) == "", what="the answer gone")

            # Once all of it is in, the same search finds the word.
            session.wait_long_text(MONITOR, EDIT, shown, what="the whole journal")
            self.assertEqual(self.selection(session, MONITOR), (at_early, at_early + len(early)))
            self.press_in_turn(session, MONITOR, late, [("return", at_late)])

    def test_find_in_the_monitor_and_the_log(self):
        with Session("find") as session:
            session.start_program()
            # Real traps, the searched ones between enough others that the view must scroll.
            alltypes = e2e.load_datagrams()["v2c-alltypes"]
            for _ in range(30):
                e2e.send_udp(alltypes)
            self.send_traps(session, *PORT_TEXTS)
            for _ in range(30):
                e2e.send_udp(alltypes)
            wait_until(lambda: len(e2e.journal_entries(session.journal_path)) == 63,
                       what="63 journal entries")
            session.click(MAIN, "#102")
            session.wait_window(MONITOR)
            # The one style the viewers gained keeps the match marked; nothing else changed.
            self.assertEqual(session.tree(MONITOR)[0][:4],
                             ["Edit", "0", "50200944", "12,12,940,460"])
            shown = session.text(MONITOR, EDIT)
            first, second, third = matches(shown, "link down")
            self.assertEqual(matches(shown, "Link Down", match_case=True), [third])

            # Ctrl+F in the Monitor: the dialog, owned by it, downward and ignoring case.
            session.command("keys", MONITOR, "ctrl+f")
            wait_for_dialog(session, MONITOR)
            self.assertEqual(session.command("owner", FIND), MONITOR)
            self.assertEqual(session.command("getcheck", FIND, MATCH_CASE), "0")
            self.assertEqual(session.command("getcheck", FIND, DOWN), "1")
            session.command("type", FIND, "", "link down")
            wait_until(lambda: session.text(FIND, FIND_WHAT) == "link down", what="the word")
            self.press_in_turn(session, MONITOR, "link down", [("return", first)])
            self.assertGreater(int(session.command("firstvisibleline", MONITOR, EDIT)), 0)
            # Scrolled into view and still marked while the dialog has the focus.
            self.assertEqual(session.foreground(), "#32770")
            self.assert_marked(session, MONITOR, first, True)
            session.screenshot("find_in_monitor")

            # F3 on, past the last match to the message; Shift+F3 back, before the first.
            self.press_in_turn(session, MONITOR, "link down", [("f3", second)])
            self.assert_marked(session, MONITOR, second, True)
            self.assert_marked(session, MONITOR, first, False)
            self.press_in_turn(session, MONITOR, "link down", [
                ("f3", third), ("f3", None),
                ("shift+f3", second), ("shift+f3", first), ("shift+f3", None)])

            # Match case passes over the entries written otherwise.
            session.click(FIND, MATCH_CASE)
            session.set_text(FIND, FIND_WHAT, "Link Down")
            self.press_in_turn(session, MONITOR, "Link Down", [("return", third), ("return", None)])

            # Up: Find Next and F3 go backward, Shift+F3 forward.
            session.click(FIND, MATCH_CASE)
            session.click(FIND, UP)
            self.press_in_turn(session, MONITOR, "Link Down", [
                ("return", second), ("f3", first), ("shift+f3", second)])

            # The dialog is modeless: the view follows the journal meanwhile, and the new entry
            # is found upward from the end, where following it left the caret.
            self.send_traps(session, LATE_TEXT)
            wait_until(lambda: LATE_TEXT in session.text(MONITOR, EDIT), what="the new entry")
            self.assertTrue(session.exists(FIND))
            late = matches(session.text(MONITOR, EDIT), "link down")[-1]
            self.press_in_turn(session, MONITOR, "Link Down", [("f3", late)])

            # Ctrl+F in the Log: the one dialog now searches the Log, with the same choices.
            session.click(MAIN, "#103")
            session.wait_window(LOG)
            session.command("keys", LOG, "ctrl+f")
            wait_for_dialog(session, LOG)
            self.assertEqual(session.count("#32770"), 1)
            self.assertEqual(session.command("getcheck", FIND, UP), "1")
            session.click(FIND, DOWN)
            session.set_text(FIND, FIND_WHAT, "trap RECEIVED")
            start = self.selection(session, LOG)[1]
            log_text = session.text(LOG, EDIT)
            expected = [at for at in matches(log_text, "trap received") if at >= start]
            self.assertTrue(expected, "the Log shows the traps")
            self.press_in_turn(session, LOG, "trap RECEIVED", [("return", expected[0])])
            session.click(FIND, MATCH_CASE)
            self.press_in_turn(session, LOG, "trap RECEIVED", [("return", None)])

            # Closing the viewer closes its dialog; the program goes on, and Find with it: F3
            # in the Monitor searches for the last word, and says so over the Monitor itself.
            session.command("close", LOG)
            session.wait_gone(LOG)
            session.wait_gone(FIND)
            self.assertTrue(session.exists(MAIN))
            self.press_in_turn(session, MONITOR, "trap RECEIVED", [("f3", None)], keys_to=MONITOR)
            # A new dialog starts with the word and the choices of the last one.
            session.command("keys", MONITOR, "ctrl+f")
            wait_for_dialog(session, MONITOR)
            self.assertEqual(session.command("owner", FIND), MONITOR)
            self.assertEqual(session.text(FIND, FIND_WHAT), "trap RECEIVED")
            self.assertEqual(session.command("getcheck", FIND, MATCH_CASE), "1")
            self.assertEqual(session.command("getcheck", FIND, DOWN), "1")
            # The main window closes with the dialog open, as always.
            self.assertEqual(session.close_program(), 0)
            self.assertEqual(session.log_messages()[-1], "Config saved.")


if __name__ == "__main__":
    gui.main()
