"""Vextral.exe at display scales of 125 %, 150 % and 200 %: every window and child control is its
96-DPI layout scaled, the font and the lamp too, the texts are the same; WM_DPICHANGED lays a
window out anew. The 96-DPI layout itself is the other windows_gui_* suites' to hold."""

import re
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import gui_support as gui
from gui_support import FORWARDING, GREEN, LOG, MAIN, MONITOR, STATUS, Session, mul_div, wait_until

SCALES = (120, 144, 192)
TOOL_BUTTONS = ((101, FORWARDING), (102, MONITOR), (103, LOG), (104, STATUS))
WINDOWS = (MAIN, FORWARDING, MONITOR, LOG, STATUS)
EDIT = "0"  # a viewer's edit control
MIB_LIST = "7"  # the Status window's list box
# The list box shows whole items only: it is as tall as the items that fit its table height
# (240 at 96 DPI) and its two client edges (2 pixels each, at every DPI under Wine).
MIB_LIST_HEIGHT = 240
MIB_LIST_EDGES = 4
FONT_HEIGHT = -14  # the UI font's character height at 96 DPI
LAMP_INSIDE = (30, 32)  # inside the lamp, below and right of its middle (96-DPI pixels)
OUTSIDE_96_LAMP = (40, 42)  # inside the lamp at 144 DPI, outside it at 96 (screen pixels)
ENTRIES = 200  # journal entries: more lines than the Monitor window shows at once


def entry(number):
    return (f"2026-01-01 00:00:{number % 60:02}.000  Trap from 127.0.0.1:{40000 + number}\r\r\n"
            f"  1.3.6.1.2.1.1.3.0 (sysUpTime.0) = TimeTicks: {number}\r\r\n\r\r\n").encode()


def scaled(values, dpi):
    return tuple(mul_div(value, dpi, 96) for value in values)


def whole_items_height(height, item):
    return (height - MIB_LIST_EDGES) // item * item + MIB_LIST_EDGES


def rect(session, window):
    """left, top, outer width, outer height, client width, client height."""
    return tuple(int(n) for n in session.command("rect", window).split())


def children(session, window):
    """The window's children as (class, id, style, rectangle, text); a viewer's text (a file
    with the time of each run in it) is left out."""
    found = [(kind, id_, style, tuple(int(n) for n in bounds.split(",")), text)
             for kind, id_, style, bounds, text in session.tree(window)]
    if window in (MONITOR, LOG):
        found[0] = found[0][:4] + (None,)
    return found


def layout(session):
    """Per window: its client size and its children."""
    return {window: (rect(session, window)[4:], children(session, window)) for window in WINDOWS}


def line_heights(session):
    """How far apart the viewer's lines and the Status list's items are: the font's cell."""
    return (int(session.command("lineheight", MONITOR, EDIT)),
            int(session.command("itemheight", STATUS, MIB_LIST)))


def start(session):
    session.data_dir.mkdir(parents=True)
    session.journal_path.write_bytes(b"".join(entry(n) for n in range(ENTRIES)))
    session.start_program()


def open_tool_windows(session):
    """Opens every tool window, each where it leaves the others' controls in sight."""
    for button, window in TOOL_BUTTONS:
        session.click(MAIN, f"#{button}")
        session.wait_window(window)
    journal = session.journal_path.read_bytes().decode("latin-1")
    wait_until(lambda: session.text_length(MONITOR, EDIT) == len(journal), what="the journal")
    below_main = rect(session, MAIN)[3]
    forwarding = rect(session, FORWARDING)
    for window, x, y in ((FORWARDING, 0, below_main), (STATUS, forwarding[2], below_main),
                         (MONITOR, 0, below_main + forwarding[3]), (LOG, 0, session.screen[1])):
        session.command("move", window, x, y)


def manifest_settings(binary):
    """The dpiAware and dpiAwareness settings of the manifest inside the program."""
    image = Path(binary).read_bytes()
    found = re.search(rb"<\?xml.*?</assembly>", image, re.DOTALL)
    settings = {}
    for element in ElementTree.fromstring(found.group(0).split(b"?>", 1)[1]).iter():
        name = element.tag.rsplit("}", 1)[-1]
        if name in ("dpiAware", "dpiAwareness"):
            settings[element.tag] = element.text.strip()
    return settings


class DisplayScaleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with Session("dpi-96", dpi=96) as session:
            start(session)
            open_tool_windows(session)
            cls.base = layout(session)
            cls.base_heights = line_heights(session)
            cls.base_outer = {window: rect(session, window)[2:4] for window in WINDOWS}
            cls.font_96 = int(session.command("fontheight", FONT_HEIGHT))

    def test_the_manifest_declares_per_monitor_awareness(self):
        self.assertEqual(manifest_settings(gui.e2e.ARGS.binary), {
            "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness": "PerMonitorV2",
            "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware": "true/pm"})

    def test_at_96_dpi_the_layout_is_the_table(self):
        self.assertEqual(self.base_outer[MAIN], (694, 90))
        self.assertEqual(self.base[MAIN][1][0][3], (44, 10, 140, 32))
        self.assertEqual(self.base[STATUS][1][int(MIB_LIST)][3],
                         (12, 212, 680, whole_items_height(MIB_LIST_HEIGHT, self.font_96)))
        self.assertEqual(self.base_heights, (self.font_96, self.font_96))

    def test_every_window_scales_with_the_display(self):
        for dpi in SCALES:
            with self.subTest(dpi=dpi), Session(f"dpi-{dpi}", dpi=dpi) as session:
                start(session)
                # What Wine tells the program of its windows: the DPI given, per-monitor aware.
                self.assertEqual(session.command("dpi", MAIN), f"{dpi} 2")
                # The lamp, while no tool window covers it.
                for point in (gui.LAMP_POINT, LAMP_INSIDE):
                    self.assertEqual(session.lamp(point), GREEN)
                if dpi == 144:
                    self.assertEqual(session.command("pixel", MAIN, *OUTSIDE_96_LAMP), GREEN)
                open_tool_windows(session)
                self.assert_scaled(session, layout(session), dpi)
                font = int(session.command("fontheight", mul_div(FONT_HEIGHT, dpi, 96)))
                self.assertGreater(font, self.font_96)
                self.assertEqual(line_heights(session), (font, font))
                if dpi == 144:
                    session.screenshot("dpi_144_every_window")
                    self.check_dpi_change(session)

    def assert_scaled(self, session, windows, dpi):
        for window, (client, children) in windows.items():
            base_client, base_children = self.base[window]
            self.assertEqual(client, scaled(base_client, dpi), window)
            expected = [(kind, id_, style, scaled(bounds, dpi), text)
                        for kind, id_, style, bounds, text in base_children]
            if window == STATUS:
                kind, id_, style, bounds, text = expected[int(MIB_LIST)]
                item = int(session.command("itemheight", STATUS, MIB_LIST))
                expected[int(MIB_LIST)] = (kind, id_, style, bounds[:3] + (
                    whole_items_height(mul_div(MIB_LIST_HEIGHT, dpi, 96), item),), text)
            self.assertEqual(children, expected, window)

    def check_dpi_change(self, session):
        """WM_DPICHANGED to 96 DPI, as when a window moves to a monitor at 100 %: the window
        takes the suggested rectangle and the 96-DPI layout and font; the Monitor window keeps
        its text, selection and the line at its top."""
        text = session.long_text(MONITOR, EDIT)
        session.command("select", MONITOR, EDIT, len(text) // 2, len(text) // 2 + 10)
        selection = session.command("selection", MONITOR, EDIT)
        top = session.command("firstvisibleline", MONITOR, EDIT)
        self.assertGreater(int(top), 0)
        self.change_to_96(session, MONITOR)
        self.assertEqual(session.long_text(MONITOR, EDIT), text)
        self.assertEqual(session.command("selection", MONITOR, EDIT), selection)
        self.assertEqual(session.command("firstvisibleline", MONITOR, EDIT), top)
        self.assertEqual(int(session.command("lineheight", MONITOR, EDIT)), self.font_96)
        session.screenshot("dpi_144_monitor_changed_to_96")
        for window in (FORWARDING, MONITOR, LOG, STATUS):  # they cover the lamp
            session.command("close", window)
            session.wait_gone(window)
        self.change_to_96(session, MAIN)
        # The lamp is painted at its 96-DPI size: a point that only the larger lamp covers is
        # the background's.
        wait_until(lambda: session.command("pixel", MAIN, *OUTSIDE_96_LAMP) == "ffffff",
                   what="the lamp at 96 DPI")

    def change_to_96(self, session, window):
        left, top = rect(session, window)[:2]
        width, height = self.base_outer[window]
        session.command("dpichanged", window, 96, left, top, left + width, top + height)
        self.assertEqual(rect(session, window)[:4], (left, top, width, height))
        self.assertEqual(children(session, window), self.base[window][1], window)


if __name__ == "__main__":
    gui.main()
