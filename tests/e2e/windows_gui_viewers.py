"""The Monitor (SNMP.txt) and Log (log.txt) windows follow their files as they grow, show only
what was added, clear them, survive files that shrink or vanish under them, and show no more
than the last 16 MiB of a file, from a line start."""

import unittest

import gui_support as gui
from gui_support import LOG, MAIN, MONITOR, Session, wait_until

EDIT = "0"
CAP = 16 << 20
MONITOR_NOTICE = "(Earlier entries are not shown here; they are in SNMP.txt.)\r\n"
LOG_NOTICE = "(Earlier lines are not shown here; they are in log.txt.)\r\n"


def read_back(stored):
    """What a viewer shows of stored bytes: each byte as one character."""
    return stored.decode("latin-1")


def last_part(stored, notice):
    """What a viewer shows of a file longer than it holds: the notice, then the file from the
    first line start among its last 16 MiB."""
    start = stored.index(b"\n", len(stored) - CAP - 1) + 1
    return notice + read_back(stored[start:])


def entries(first, count):
    return b"".join(entry(n) for n in range(first, first + count))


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
            wait_until(lambda: len(session.text(MONITOR, EDIT)) == wanted, timeout=30,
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


class LongFileTest(unittest.TestCase):
    def test_the_monitor_shows_the_last_sixteen_mebibytes(self):
        with Session("monitor-long") as session:
            session.data_dir.mkdir(parents=True)
            journal = entries(0, 1000)
            session.journal_path.write_bytes(journal)
            session.start_program()
            session.click(MAIN, "#102")
            session.wait_window(MONITOR)
            session.wait_long_text(MONITOR, EDIT, read_back(journal), what="the short journal")

            # More than the view holds between two steps (put in place at once, so that no step
            # sees a part of it): the notice, then the journal from a line start among its last
            # 16 MiB, in place of what was shown.
            journal += entries(1000, 170000)
            grown_file = session.workdir / "grown-journal.txt"
            grown_file.write_bytes(journal)
            grown_file.replace(session.journal_path)
            session.wait_long_text(MONITOR, EDIT, last_part(journal, MONITOR_NOTICE),
                                   what="the last part of the grown journal")

            # Growth that takes the text past the cap: the oldest entries go from the top, and the
            # text ends with the journal's last bytes exactly.
            added = entries(171000, 20000)
            append(session.journal_path, added)
            journal += added
            session.wait_long_text(MONITOR, EDIT, last_part(journal, MONITOR_NOTICE),
                                   what="the text without its oldest entries")
            shown = session.long_text(MONITOR, EDIT)
            self.assertTrue(shown.endswith(entry(190999).decode()))
            self.assertNotIn(entry(1000).decode(), shown)

    def test_the_log_window_shows_the_last_sixteen_mebibytes(self):
        with Session("log-long") as session:
            session.data_dir.mkdir(parents=True)
            line = "2026-01-01 00:00:00.000  Trap received (127.0.0.1).\r\r\n"
            session.log_path.write_bytes((line * (CAP // len(line) + 1000)).encode())
            session.start_program()
            # Opened on a file longer than the view holds: the notice, then from a line start.
            session.click(MAIN, "#103")
            session.wait_window(LOG)
            # The program logs its start meanwhile: the view follows the file's bytes.
            session.wait_long_text(LOG, EDIT,
                                   lambda: last_part(session.log_path.read_bytes(), LOG_NOTICE),
                                   what="the event log's last part")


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
