"""The Status window's lines as the server, the forwarding settings and arriving traps change."""

import re
import time
import unittest

import e2e_support as e2e
import gui_support as gui
from gui_support import FORWARDING, MAIN, STATUS, Session, wait_until

SERVER, LISTENING, FORWARDING_LINE, LAST_TRAP, FOLDERS, COUNTS = "0", "1", "2", "3", "4", "5"
RUNNING = "Server:" + " " * 18 + "RUNNING"
STOPPED = "Server:" + " " * 18 + "STOPPED"
LISTENING_162 = "Listening:" + " " * 14 + "UDP 162 (traps)"
LISTENING_BOTH = LISTENING_162 + "  |  UDP 161 (snmp)"
NO_TRAP = "Last trap:" + " " * 13 + "(none)"
TRAP_LINE = re.compile(r"Last trap: {13}127\.0\.0\.1:(\d+)  \((\d+)s ago\)")


class StatusWindowTest(unittest.TestCase):
    def test_lines_follow_server_forwarding_and_traps(self):
        with Session("status") as session:
            session.start_program()
            session.click(MAIN, "#104")
            session.wait_window(STATUS)
            self.assertEqual(session.command("style", STATUS), "14cc0000 00000101")
            self.assertEqual(session.command("rect", STATUS).split()[2:4], ["720", "560"])
            layout = [child[:2] + child[3:4] for child in session.tree(STATUS)]
            self.assertEqual(layout, [
                ["Static", "0", "12,12,680,20"], ["Static", "0", "12,36,680,20"],
                ["Static", "0", "12,60,680,20"], ["Static", "0", "12,84,680,20"],
                ["Static", "0", "12,112,680,44"], ["Static", "0", "12,164,680,20"],
                ["Static", "0", "12,190,200,20"], layout[7],
                ["Button", "500", "12,466,150,30"], ["Button", "501", "172,466,150,30"]])
            self.assertEqual(layout[7][:2], ["ListBox", "0"])

            self.assertEqual(session.text(STATUS, SERVER), RUNNING)
            self.assertEqual(session.text(STATUS, LISTENING), LISTENING_BOTH)
            self.assertEqual(session.text(STATUS, FORWARDING_LINE),
                             "Forwarding:" + " " * 10 + "OFF  ->  127.0.0.1:162")
            self.assertEqual(session.text(STATUS, LAST_TRAP), NO_TRAP)
            data_dir = session.windows_data_dir
            self.assertEqual(session.text(STATUS, FOLDERS),
                             "Data dir:" + " " * 14 + data_dir + "\r\n" +
                             "MIB dir:" + " " * 15 + data_dir + "\\mibs")
            self.assertRegex(session.text(STATUS, COUNTS),
                             r"^Loaded MIB files: 0  \|  OID mappings: \d+$")
            self.assertEqual(session.items(STATUS, "7"), [])
            self.assertEqual(session.text(STATUS, "6"), "Imported MIB files:")

            # A trap: its sender, then its age in whole seconds, counted up by the refresh.
            datagram = e2e.load_datagrams()["v1-coldStart-novarbinds"]
            sent_at = time.monotonic()
            port = e2e.send_udp(datagram, 162)
            match = wait_until(lambda: TRAP_LINE.fullmatch(session.text(STATUS, LAST_TRAP)),
                               what="the last trap line")
            self.assertEqual(int(match.group(1)), port)
            self.assertLessEqual(int(match.group(2)), time.monotonic() - sent_at)
            session.screenshot("status_window")

            def counted_up():
                match = TRAP_LINE.fullmatch(session.text(STATUS, LAST_TRAP))
                return match if match and int(match.group(2)) >= 2 else None
            age = int(wait_until(counted_up, what="an age of two seconds").group(2))
            # Never more than the time that has really passed.
            self.assertLessEqual(age, time.monotonic() - sent_at)

            # Forwarding switched on in its window shows at the next refresh.
            session.click(MAIN, "#101")
            session.wait_window(FORWARDING)
            session.command("setcheck", FORWARDING, "1", 1)
            session.set_text(FORWARDING, "3", "192.0.2.7")
            session.set_text(FORWARDING, "5", "1162")
            session.click(FORWARDING, "#200")
            wait_until(lambda: session.text(STATUS, FORWARDING_LINE) ==
                       "Forwarding:" + " " * 10 + "ON  ->  192.0.2.7:1162",
                       what="the forwarding line")

            # Server stopped: no UDP 161 part; the last trap stays.
            session.click(MAIN, "#100")
            wait_until(lambda: session.text(STATUS, SERVER) == STOPPED, what="STOPPED")
            self.assertEqual(session.text(STATUS, LISTENING), LISTENING_162)
            self.assertTrue(TRAP_LINE.fullmatch(session.text(STATUS, LAST_TRAP)))
            session.click(MAIN, "#100")
            wait_until(lambda: session.text(STATUS, SERVER) == RUNNING, what="RUNNING")

            # Closing the main window destroys the Status window with it.
            self.assertEqual(session.close_program(), 0)
            self.assertEqual(session.count(STATUS), 0)

    def test_udp_161_taken_still_shows_both_ports_while_running(self):
        held = gui.hold_udp_port(161)
        try:
            with Session("status-161") as session:
                session.start_program()
                self.assertEqual(session.start_caption(), "Stop server")
                session.click(MAIN, "#104")
                session.wait_window(STATUS)
                self.assertEqual(session.text(STATUS, LISTENING), LISTENING_BOTH)
        finally:
            held.close()


if __name__ == "__main__":
    gui.main()
