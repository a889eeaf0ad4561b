"""The main window as a user meets it: the automatic start, the lamp, the start/stop button,
the tool-window buttons and closing."""

import unittest

import gui_support as gui
from gui_support import GREEN, MAIN, RED, Session, wait_until

TOOL_WINDOWS = [  # button id, window class, caption
    (101, gui.FORWARDING, "Forwarding"),
    (102, gui.MONITOR, "Monitor (SNMP.txt)"),
    (103, gui.LOG, "Log (log.txt)"),
    (104, gui.STATUS, "Status"),
]


class MainWindowTest(unittest.TestCase):
    def test_starts_the_server_toggles_it_and_saves_on_close(self):
        with Session("main") as session:
            session.start_program()
            self.assertEqual(session.caption(MAIN), "Vextral PRO v1.0 (SNMP v1 and v2c)")
            self.assertEqual(session.start_caption(), "Stop server")
            self.assertEqual(session.lamp(), GREEN)
            self.assertEqual(session.command("style", MAIN), "14ca0000 00000100")
            self.assertEqual(session.command("rect", MAIN).split()[2:4], ["694", "90"])
            self.assertEqual(
                session.tree(MAIN),
                [["Button", "100", "50000000", "44,10,140,32", "Stop server"],
                 ["Button", "101", "50000000", "194,10,140,32", "Forwarding"],
                 ["Button", "102", "50000000", "342,10,140,32", "Monitor"],
                 ["Button", "103", "50000000", "494,10,82,32", "Log"],
                 ["Button", "104", "50000000", "584,10,80,32", "Status"]])
            session.screenshot("main_window_running")

            session.click(MAIN, "#100")
            self.assertEqual(session.start_caption(), "Start server")
            wait_until(lambda: session.lamp() == RED, what="a red lamp")
            self.assertEqual(session.log_messages()[-1], "Server stopped.")
            session.screenshot("main_window_stopped")

            session.click(MAIN, "#100")
            self.assertEqual(session.start_caption(), "Stop server")
            wait_until(lambda: session.lamp() == GREEN, what="a green lamp")

            self.assertEqual(session.close_program(), 0)
            messages = session.log_messages()
            self.assertEqual(messages[-1], "Config saved.")
            self.assertEqual(messages[-2], "Server stopped.")
            self.assertIn("Stopping server...", messages[-6:])
            self.assertTrue(session.config_path.exists())

    def test_each_tool_window_opens_once_and_comes_to_the_front(self):
        with Session("tools") as session:
            session.start_program()
            for button, window_class, caption in TOOL_WINDOWS:
                with self.subTest(window=window_class):
                    session.click(MAIN, f"#{button}")
                    session.wait_window(window_class)
                    self.assertEqual(session.caption(window_class), caption)
                    self.assertEqual(session.command("owner", window_class), MAIN)
            # Every window open: pressing each button again brings its window forward and
            # creates no second one.
            for button, window_class, _ in TOOL_WINDOWS:
                with self.subTest(again=window_class):
                    session.click(MAIN, f"#{button}")
                    wait_until(lambda: session.foreground() == window_class,
                               what=f"{window_class} in front")
                    self.assertEqual(session.count(window_class), 1)
            session.screenshot("all_tool_windows")
            # Closed and reopened: a new window.
            session.command("close", gui.STATUS)
            session.wait_gone(gui.STATUS)
            session.click(MAIN, "#104")
            session.wait_window(gui.STATUS)
            self.assertEqual(session.count(gui.STATUS), 1)
            # Closing the main window takes every tool window with it.
            self.assertEqual(session.close_program(), 0)
            for _, window_class, _ in TOOL_WINDOWS:
                self.assertEqual(session.count(window_class), 0)


class PortTakenTest(unittest.TestCase):
    def test_red_lamp_while_udp_162_is_taken_and_a_retry_starts(self):
        held = gui.hold_udp_port(162)
        with Session("port-taken") as session:
            session.start_program()
            self.assertEqual(session.start_caption(), "Start server")
            self.assertEqual(session.lamp(), RED)
            session.screenshot("main_window_port_taken")
            held.close()
            session.click(MAIN, "#100")
            self.assertEqual(session.start_caption(), "Stop server")
            wait_until(lambda: session.lamp() == GREEN, what="a green lamp")
            self.assertEqual(session.close_program(), 0)


if __name__ == "__main__":
    gui.main()
