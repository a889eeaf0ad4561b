"""The Monitor (SNMP.txt) and Log (log.txt) windows follow their files as they grow, show only
what was added, clear them, and survive files that shrink, vanish or are replaced under them; a
line too long for a window shows cut, and the main window answers meanwhile. What they show of
files longer than 16 MiB is windows_gui_viewers_long.py's."""

import unittest

import e2e_support as e2e
import gui_support as gui
import server_traffic as traffic
from gui_support import LOG, MAIN, MONITOR, Session, wait_until

EDIT = "0"
LINE_LIMIT = 1024


def read_back(stored):
    """What a viewer shows of stored bytes: each byte as one character."""
    return stored.decode("latin-1")


def cut_view(stored, file_name):
    """What a viewer shows of stored bytes whose lines may be too long: a line of more than
    LINE_LIMIT characters (its line end aside) shows those, a marker of what was left out, then
    its line end."""
    lines = stored.split(b"\n")
    for i, line in enumerate(lines[:-1]):
        body = line.rstrip(b"\r")
        if len(body) > LINE_LIMIT:
            marker = (f" [... {len(body) - LINE_LIMIT} characters left out; the whole line is in "
                      f"{file_name}]").encode()
            lines[i] = body[:LINE_LIMIT] + marker + line[len(body):]
    lines[-1] = lines[-1][:LINE_LIMIT]
    return read_back(b"\n".join(lines))


def entry(number):
    return (f"2026-01-01 00:00:{number % 60:02}.000  Trap from 127.0.0.1:{40000 + number}\r\r\n"
            f"  1.3.6.1.2.1.1.3.0 (sysUpTime.0) = TimeTicks: {number}\r\r\n\r\r\n").encode()


def open_monitor_on(session, stored):
    """Starts the program on a journal that holds the stored bytes and opens the Monitor."""
    session.data_dir.mkdir(parents=True)
    session.journal_path.write_bytes(stored)
    session.start_program()
    session.click(MAIN, "#102")
    session.wait_window(MONITOR)


def append(path, data):
    with open(path, "ab") as file:
        file.write(data)


def rewrite_in_place(path, data):
    """Writes over the file and then cuts it to the new length, so that a poll never sees it
    empty in between (as a plain rewrite, which truncates first, would show it)."""
    with open(path, "r+b") as file:
        file.write(data)
        file.truncate(len(data))


class MonitorWindowTest(unittest.TestCase):
    def test_follows_the_journal(self):
        with Session("monitor") as session:
            first = entry(1) + entry(2)
            open_monitor_on(session, first)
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
            rewrite_in_place(session.journal_path, b"X" * len(first) + added)
            session.click(MAIN, "#102")
            wait_until(lambda: session.foreground() == MONITOR, what="Monitor in front")
            self.assertEqual(session.count(MONITOR), 1)
            self.assertEqual(session.text(MONITOR, EDIT), expected)

            # Another program truncates the journal to something shorter: the view empties
            # and later shows only what comes after the new end.
            rewrite_in_place(session.journal_path, entry(6))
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

    def test_a_trap_with_a_line_too_long_for_the_window(self):
        with Session("monitor-long-line") as session:
            session.start_program()
            session.click(MAIN, "#102")
            session.wait_window(MONITOR)
            # One binding whose OID has 65,400 arcs: a line of 131,000 characters without a space.
            long_oid = "1.3.6.1.4.1.99999" + ".1" * (65400 - 7)
            binding = traffic.tlv(0x30, traffic.oid(long_oid) + traffic.integer(7))
            e2e.send_udp(traffic.v2c_trap(5, "1.3.6.1.4.1.99999.0.1", varbinds=binding))
            # The main window answers all along while the trap is journaled and the Monitor
            # takes it (the driver waits up to 60 s for each answer; the uncut line kept the
            # window from answering for minutes).
            answers = session.command("answers", MAIN, 8, 250).split()
            self.assertEqual(len(answers), 8)
            self.assertNotIn("-", answers)
            wait_until(lambda: len(e2e.journal_entries(session.journal_path)) == 1,
                       what="the entry in the journal")
            stored = session.journal_path.read_bytes()
            self.assertIn(long_oid.encode(), stored)
            expected = cut_view(stored, "SNMP.txt")
            self.assertIn(long_oid[:LINE_LIMIT - 9] + " [... ", expected)
            self.assertIn(" characters left out; the whole line is in SNMP.txt]\r\r\n", expected)
            wait_until(lambda: session.text(MONITOR, EDIT) == expected, what="the cut line")
            self.assertEqual(session.command("answers", MAIN, 1, 0).count("-"), 0)

    def test_a_journal_replaced_by_another_file(self):
        with Session("monitor-replaced") as session:
            old = entry(1) + entry(2)
            open_monitor_on(session, old)
            self.assertEqual(session.text(MONITOR, EDIT), read_back(old))
            # Renamed away, as a rotation does, and a new journal, longer already, in its place
            # before the next step: shown from its start, then followed.
            for number, replacement in enumerate([b"".join(entry(n) for n in range(10, 16)),
                                                  entry(20)]):
                ready = session.workdir / f"replacement-{number}.txt"
                ready.write_bytes(replacement)
                session.journal_path.rename(session.data_dir / f"SNMP.{number}.txt")
                ready.rename(session.journal_path)
                # The shorter one too: shown from its start, not emptied.
                wait_until(lambda: session.text(MONITOR, EDIT) == read_back(replacement),
                           what=f"replacement {number} from its start")
            append(session.journal_path, entry(21))
            wait_until(lambda: session.text(MONITOR, EDIT) == read_back(entry(20) + entry(21)),
                       what="the new journal followed")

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
