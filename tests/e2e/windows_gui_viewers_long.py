"""The Monitor (SNMP.txt) and Log (log.txt) windows show no more than the last 16 MiB of a file,
from a line start, with a notice line first. Wine's edit control takes minutes to fill a view of
16 MiB, so these cases are a suite of their own, with a time-out of their own."""

import unittest

import gui_support as gui
from gui_support import LOG, MAIN, MONITOR, Session
from windows_gui_viewers import EDIT, append, entry, read_back

CAP = 16 << 20
MONITOR_NOTICE = "(Earlier entries are not shown here; they are in SNMP.txt.)\r\n"
LOG_NOTICE = "(Earlier lines are not shown here; they are in log.txt.)\r\n"


def last_part(stored, notice):
    """What a viewer shows of a file longer than it holds: the notice, then the file from the
    first line start among its last 16 MiB."""
    start = stored.index(b"\n", len(stored) - CAP - 1) + 1
    return notice + read_back(stored[start:])


def entries(first, count):
    return b"".join(entry(n) for n in range(first, first + count))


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


if __name__ == "__main__":
    gui.main()
