"""The Monitor (SNMP.txt) and Log (log.txt) windows follow their files as they grow, show only
what was added, clear them, and survive files that shrink or vanish under them. What they show
of files longer than 16 MiB is windows_gui_viewers_long.py's."""

import unittest

import gui_support as gui
from gui_support import LOG, MAIN, MONITOR, Session, wait_until

EDIT = "0"


def read_back(stored):
    """What a viewer shows of stored bytes: each byte as one character."""
    return stored.decode("latin-1")


def entry(number):
    return (f"2026-01-01 00:00:{number % 60:02}.000  Trap from 127.0.0.1:{40000 + number}\r\r\n"
            f"  1.3.6.1.2.1.1.3.0 (sysUpTime.0) = TimeTicks: {number}\r\r\n\r\r\n").encode()


def append(path, data):
    with open(path, "ab") as file:
        file.write(data)


class MonitorWindowTest(unittest.TestCase):
    def test_follows_the_journal(self):
        with Session("monitor") as session:
            session.data_dir.mkdir(parents=True)
            first = entry(1) + entry(2)
            session.journal_path.write_bytes(first)
            session.start_program()
            session.click(MAIN, "#102")
            session.wait_window(MONITOR)
            self.assertEqual(session.command("style", MONITOR), "14cc0000 00000101")
            self.assertEqual(session.text(MONITOR, EDIT), read_back(first))
            self.assertEqual(session.command("firstvisibleline", MONITOR, EDIT), "0")
            self.assertEqual(session.tree(MONITOR)[1],
                             ["Button", "300", "50000000", "12,482,160,30", "Clear SNMP Traps"])

            # Three entries between two timer steps arrive together, after what is shown.
            added = entry(3) + entry(4) + entry(5)
            append(session.journal_path, added)
            expected = read_back(first) + added.decode()
            wait_until(lambda: session.text(MONITOR, EDIT) == expected, what="the new entries")
            session.screenshot("monitor_window")

            # Pressing "Monitor" again brings the window forward without reading the file:
            # a same-size rewrite of old bytes does not show.
            session.journal_path.write_bytes(b"X" * len(first) + added)
            session.click(MAIN, "#102")
            wait_until(lambda: session.foreground() == MONITOR, what="Monitor in front")
            self.assertEqual(session.count(MONITOR), 1)
            self.assertEqual(session.text(MONITOR, EDIT), expected)

            # Another program truncates the journal to something shorter: the view empties
            # and later shows only what comes after the new end.
            session.journal_path.write_bytes(entry(6))
            wait_until(lambda: session.text(MONITOR, EDIT) == "", what="an emptied view")
            append(session.journal_path, entry(7))
            wait_until(lambda: session.text(MONITOR, EDIT) == entry(7).decode(),
                       what="only the bytes after the truncation")

            # A long journal keeps growing in the view past the edit control's default limit.
            big = b"".join(entry(n) for n in range(8, 1508))
            for start in range(0, len(big), 20000):
                append(session.journal_path, big[start:start + 20000])
            wanted = len(entry(7)) + len(big)
            wait_until(lambda: len(session.text(MONITOR, EDIT)) == wanted,
                       what=f"{wanted} characters in the view")
            self.assertTrue(session.text(MONITOR, EDIT).endswith(entry(1507).decode()))

            # Clear: journal and view empty, the event log tells, the Log window shows it.
            session.click(MAIN, "#103")
            session.wait_window(LOG)
            session.click(MONITOR, "#300")
            self.assertEqual(session.journal_path.read_bytes(), b"")
            self.assertEqual(session.text(MONITOR, EDIT), "")
            self.assertEqual(session.log_messages()[-1], "SNMP.txt cleared.")
            wait_until(lambda: session.text(LOG, EDIT).endswith("SNMP.txt cleared.\r\r\n"),
                       what="the clear line in the Log window")

    def test_a_journal_that_is_missing_when_the_window_opens(self):
        with Session("monitor-missing") as session:
            session.start_program()
            session.journal_path.unlink()
            session.click(MAIN, "#102")
            session.wait_window(MONITOR)
            self.assertEqual(session.text(MONITOR, EDIT), "")
            append(session.journal_path, entry(1))
            wait_until(lambda: session.text(MONITOR, EDIT) == entry(1).decode(),
                       what="the new file from byte 0")
            # Removed while shown: the view empties, and a new file shows from its start.
            session.journal_path.unlink()
            wait_until(lambda: session.text(MONITOR, EDIT) == "", what="an emptied view")
            append(session.journal_path, entry(2))
            wait_until(lambda: session.text(MONITOR, EDIT) == entry(2).decode(),
                       what="the recreated file")


class LogWindowTest(unittest.TestCase):
    def test_follows_the_event_log_and_clears_it(self):
        with Session("log") as session:
            session.start_program()
            session.click(MAIN, "#103")
            session.wait_window(LOG)
            shown = session.text(LOG, EDIT)
            self.assertEqual(shown, read_back(session.log_path.read_bytes()))
            self.assertIn("Starting server...\r\r\n", shown)
            self.assertEqual(session.tree(LOG)[1],
                             ["Button", "400", "50000000", "12,482,120,30", "Clear Log"])
            # The program's own lines appear as it writes them.
            session.click(MAIN, "#100")
            wait_until(lambda: session.text(LOG, EDIT).endswith("Server stopped.\r\r\n"),
                       what="the stop lines")
            self.assertTrue(session.text(LOG, EDIT).startswith(shown))
            session.command("front", LOG)
            session.screenshot("log_window")

            session.click(LOG, "#400")
            self.assertEqual(session.log_messages(), ["log.txt cleared."])
            wait_until(lambda: session.text(LOG, EDIT).endswith("  log.txt cleared.\r\r\n"),
                       what="the clear line")
            self.assertEqual(len(session.text(LOG, EDIT)), len(session.log_path.read_bytes()))

            # Two viewers at once follow their own files.
            session.click(MAIN, "#102")
            session.wait_window(MONITOR)
            append(session.journal_path, entry(1))
            wait_until(lambda: session.text(MONITOR, EDIT) == entry(1).decode(),
                       what="the Monitor's entry")
            self.assertNotIn("Trap from", session.text(LOG, EDIT))


if __name__ == "__main__":
    gui.main()
