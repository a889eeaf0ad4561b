"""The Forwarding window: what Save makes of what the user types, and what Cancel leaves."""

import re
import unittest

import gui_support as gui
from gui_support import FORWARDING, MAIN, STATUS, Session, wait_until

# The window's children in creation order.
CHECK, IP_EDIT, PORT_EDIT = "1", "3", "5"
SAVE, CANCEL = "#200", "#201"

LONG_IP = "10.20.30.40" + "x" * 290  # only the first 254 characters are taken
SAVE_CASES = [  # name, checked, IP typed, port typed, IP saved, port saved
    ("defaults_for_empty_fields", True, "", "", "127.0.0.1", 162),
    ("port_zero", True, "10.0.0.5", "0", "10.0.0.5", 162),
    ("port_65536", False, "10.0.0.5", "65536", "10.0.0.5", 162),
    ("negative_port", True, "10.0.0.5", "-5", "10.0.0.5", 162),
    ("letters", True, "10.0.0.5", "abc", "10.0.0.5", 162),
    ("leading_space", True, "10.0.0.5", " 514", "10.0.0.5", 514),
    ("leading_unicode_spaces", True, "10.0.0.5", "\u00a0\u3000514", "10.0.0.5", 514),
    ("trailing_letters", True, "10.0.0.5", "514abc", "10.0.0.5", 514),
    ("highest_port", True, "10.0.0.5", "65535", "10.0.0.5", 65535),
    ("lowest_port", True, "10.0.0.5", "1", "10.0.0.5", 1),
    ("beyond_32_bits", True, "10.0.0.5", "99999999999999", "10.0.0.5", 162),
    ("ip_spaces_kept", True, "  192.168.1.9 ", "514", "  192.168.1.9 ", 514),
    ("ip_not_an_address", True, "not-an-address", "514", "not-an-address", 514),
    ("ip_cut_to_254", True, LONG_IP, "514", LONG_IP[:254], 514),
    # 61 zeros and "514": only 62 characters are read, so the port is 5.
    ("port_cut_to_62", True, "10.0.0.5", "0" * 61 + "514", "10.0.0.5", 5),
    ("port_long_junk", True, "10.0.0.5", "514" + "z" * 100, "10.0.0.5", 514),
    ("port_fullwidth_digits", True, "10.0.0.5", "\uff15\uff11\uff14", "10.0.0.5", 162),
    ("ip_latin1_letters", True, "h\u00f4st-\u00fcml\u00e4ut", "514", "h\u00f4st-\u00fcml\u00e4ut", 514),
]


def saved_config(session):
    text = session.config_path.read_bytes().decode("latin-1").replace("\r", "")
    fields = dict(re.findall(r"<(\w+)>(.*?)</\1>", text))
    return fields["forwardingEnabled"], fields["forwardingIp"], fields["forwardingPort"]


def open_forwarding(session):
    session.click(MAIN, "#101")
    session.wait_window(FORWARDING)


def forwarding_line(enabled, ip, port):
    return f"Forwarding:          {'ON' if enabled else 'OFF'}  ->  {ip}:{port}"


class ForwardingWindowTest(unittest.TestCase):
    def test_save_corrects_and_stores_what_was_typed(self):
        with Session("forwarding-save") as session:
            session.start_program()
            open_forwarding(session)
            self.assertEqual(session.command("style", FORWARDING), "14c80000 00000101")
            self.assertEqual(session.text(FORWARDING, IP_EDIT), "127.0.0.1")
            self.assertEqual(session.text(FORWARDING, PORT_EDIT), "162")
            self.assertEqual(session.command("getcheck", FORWARDING, CHECK), "0")
            session.screenshot("forwarding_window")
            session.click(MAIN, "#104")
            session.wait_window(STATUS)
            for name, checked, ip, port, saved_ip, saved_port in SAVE_CASES:
                with self.subTest(name):
                    open_forwarding(session)
                    session.command("setcheck", FORWARDING, CHECK, 1 if checked else 0)
                    session.set_text(FORWARDING, IP_EDIT, ip)
                    session.set_text(FORWARDING, PORT_EDIT, port)
                    session.click(FORWARDING, SAVE)
                    self.assertFalse(session.exists(FORWARDING))
                    self.assertEqual(session.log_messages()[-2:],
                                     ["Config saved.", "Forwarding updated."])
                    enabled, file_ip, file_port = saved_config(session)
                    self.assertEqual(enabled, "1" if checked else "0")
                    self.assertEqual(file_ip, saved_ip)
                    self.assertEqual(file_port, str(saved_port))
                    wait_until(lambda: session.text(STATUS, "2") ==
                               forwarding_line(checked, saved_ip, saved_port),
                               what="the Status window's forwarding line")
                    open_forwarding(session)
                    self.assertEqual(session.text(FORWARDING, IP_EDIT), saved_ip)
                    self.assertEqual(session.text(FORWARDING, PORT_EDIT), str(saved_port))
                    self.assertEqual(session.command("getcheck", FORWARDING, CHECK),
                                     "1" if checked else "0")
                    session.click(FORWARDING, CANCEL)

    def test_text_beyond_latin1_is_kept_in_the_running_program(self):
        with Session("forwarding-unicode") as session:
            session.start_program()
            open_forwarding(session)
            session.set_text(FORWARDING, IP_EDIT, "\u4f8b\u3048.example")
            session.set_text(FORWARDING, PORT_EDIT, "\u0665\u0661\u0664")  # Arabic-Indic digits
            session.click(FORWARDING, SAVE)
            self.assertEqual(session.log_messages()[-1], "Forwarding updated.")
            open_forwarding(session)
            self.assertEqual(session.text(FORWARDING, IP_EDIT), "\u4f8b\u3048.example")
            self.assertEqual(session.text(FORWARDING, PORT_EDIT), "162")
            # Every line of config.xml is still complete.
            lines = session.config_path.read_bytes().split(b"\r\r\n")
            self.assertEqual(lines[0], b"<config>")
            self.assertTrue(lines[2].startswith(b"  <forwardingIp>"))
            self.assertTrue(lines[2].endswith(b".example</forwardingIp>"))
            self.assertEqual(lines[3], b"  <forwardingPort>162</forwardingPort>")

    def test_cancel_close_and_reopen_change_nothing(self):
        with Session("forwarding-cancel") as session:
            session.start_program()
            open_forwarding(session)
            session.set_text(FORWARDING, IP_EDIT, "10.9.9.9")
            session.set_text(FORWARDING, PORT_EDIT, "999")
            # Pressing the main window's button again keeps the unsaved edits.
            session.click(MAIN, "#101")
            wait_until(lambda: session.foreground() == FORWARDING, what="Forwarding in front")
            self.assertEqual(session.count(FORWARDING), 1)
            self.assertEqual(session.text(FORWARDING, IP_EDIT), "10.9.9.9")
            log_before = session.log()
            session.click(FORWARDING, CANCEL)
            self.assertFalse(session.exists(FORWARDING))
            open_forwarding(session)
            session.command("setcheck", FORWARDING, CHECK, 1)
            session.set_text(FORWARDING, IP_EDIT, "10.8.8.8")
            session.command("close", FORWARDING)  # the close box and Alt+F4
            session.wait_gone(FORWARDING)
            self.assertEqual(session.log(), log_before)
            self.assertFalse(session.config_path.exists())
            open_forwarding(session)
            self.assertEqual(session.text(FORWARDING, IP_EDIT), "127.0.0.1")
            self.assertEqual(session.text(FORWARDING, PORT_EDIT), "162")
            self.assertEqual(session.command("getcheck", FORWARDING, CHECK), "0")
            # Closing the main window saves the unchanged settings.
            self.assertEqual(session.close_program(), 0)
            self.assertEqual(saved_config(session), ("0", "127.0.0.1", "162"))


if __name__ == "__main__":
    gui.main()
