"""Import and delete of MIB files through the Status window, with the real file dialog and
message box."""

import shutil
import unittest

import gui_support as gui
from gui_support import MAIN, STATUS, Session, wait_until

DIALOG = "#32770:Import MIB files"
FILE_NAME = "#1148"  # the dialog's file-name field
OPEN = "#1"
CANCEL = "#2"
MIB_LIST = "7"
COUNT_LINE = "5"
RELOADED = "MIBs loaded. OID mappings: "


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class MibCommandsTest(unittest.TestCase):
    def open_status(self, session):
        session.start_program()
        session.click(MAIN, "#104")
        session.wait_window(STATUS)

    def choose(self, session, selection, folder=None):
        """Presses "Import MIB Files" and answers the dialog; returns the new log messages."""
        before = len(session.log_messages())
        session.post_click(STATUS, "#500")
        session.wait_window(DIALOG)
        if folder is not None:  # a folder typed and opened: the dialog goes there
            session.set_text(DIALOG, FILE_NAME, windows_path(folder))
            session.post_click(DIALOG, OPEN)
            wait_until(lambda: session.text(DIALOG, "#1137") == folder.name, what="the folder")
        session.set_text(DIALOG, FILE_NAME, selection)
        session.post_click(DIALOG, OPEN)
        session.wait_gone(DIALOG)
        # The import has ended when the Status window answers again.
        session.text(STATUS, COUNT_LINE)
        return session.log_messages()[before:]

    def assert_reloaded(self, session, messages, imported):
        self.assertEqual(messages[:-1], imported)
        self.assertTrue(messages[-1].startswith(RELOADED), messages)
        mappings = messages[-1][len(RELOADED):]
        names = sorted(p.name for p in session.mib_dir.iterdir()
                       if p.is_file() and p.suffix.lower() in (".mib", ".txt", ".my"))
        self.assertEqual(session.text(STATUS, COUNT_LINE),
                         f"Loaded MIB files: {len(names)}  |  OID mappings: {mappings}")
        self.assertEqual(session.items(STATUS, MIB_LIST), names)

    def test_import_one_several_and_refused_files(self):
        with Session("mib-import") as session:
            source = session.workdir / "source"
            source.mkdir()
            for name in ("IF-MIB.mib", "NET-SNMP-MIB.txt", "HCNUM-TC.mib", "SNMPv2-SMI.mib"):
                shutil.copy(gui.testdata() / "mibs" / name, source / name)
            (source / "folder.mib").mkdir()
            (source / "notes.doc").write_bytes(b"not a MIB")
            self.open_status(session)

            # One file, by its full path.
            messages = self.choose(session, windows_path(source / "IF-MIB.mib"))
            self.assert_reloaded(session, messages, ["MIB imported: IF-MIB.mib"])
            self.assertEqual((session.mib_dir / "IF-MIB.mib").read_bytes(),
                             (source / "IF-MIB.mib").read_bytes())

            # A file of the same name replaces the one in the folder.
            (source / "IF-MIB.mib").write_bytes(b"IF-MIB DEFINITIONS ::= BEGIN\r\nEND\r\n")
            messages = self.choose(session, windows_path(source / "IF-MIB.mib"))
            self.assert_reloaded(session, messages, ["MIB imported: IF-MIB.mib"])
            self.assertEqual((session.mib_dir / "IF-MIB.mib").read_bytes(),
                             (source / "IF-MIB.mib").read_bytes())

            # The same from a folder on the MIB folder's own drive (C:), where the file's
            # identity must be told by more than its drive: imported, changed, imported again.
            same_drive = session.wine.prefix / "drive_c" / "mibsrc"
            same_drive.mkdir()
            for text in (b"IF-MIB DEFINITIONS ::= BEGIN\r\n-- first\r\nEND\r\n",
                         b"IF-MIB DEFINITIONS ::= BEGIN\r\n-- changed\r\nEND\r\n"):
                (same_drive / "IF-MIB.mib").write_bytes(text)
                messages = self.choose(session, "C:\\mibsrc\\IF-MIB.mib")
                self.assert_reloaded(session, messages, ["MIB imported: IF-MIB.mib"])
                self.assertEqual((session.mib_dir / "IF-MIB.mib").read_bytes(), text)

            # The folder's own file, chosen as a single file: source and target are one file.
            kept = (session.mib_dir / "IF-MIB.mib").read_bytes()
            messages = self.choose(session, session.windows_data_dir + "\\mibs\\IF-MIB.mib")
            self.assert_reloaded(session, messages, ["MIB import failed."])
            self.assertEqual((session.mib_dir / "IF-MIB.mib").read_bytes(), kept)

            # Several files: one is a folder, one has its target name taken by a folder; both
            # are passed over without a line and the others come in.
            (session.mib_dir / "SNMPv2-SMI.mib").mkdir()
            messages = self.choose(
                session, '"NET-SNMP-MIB.txt" "folder.mib" "SNMPv2-SMI.mib" "HCNUM-TC.mib"',
                folder=source)
            self.assert_reloaded(session, messages,
                                 ["MIB imported: NET-SNMP-MIB.txt", "MIB imported: HCNUM-TC.mib"])
            session.screenshot("status_window_with_mibs")

            # A file of another kind is copied and logged but neither loaded nor listed.
            messages = self.choose(session, windows_path(source / "notes.doc"))
            self.assert_reloaded(session, messages, ["MIB imported: notes.doc"])
            self.assertTrue((session.mib_dir / "notes.doc").exists())
            self.assertNotIn("notes.doc", session.items(STATUS, MIB_LIST))

    def test_selections_that_import_nothing(self):
        with Session("mib-nothing") as session:
            source = session.workdir / "source"
            source.mkdir()
            names = [f"M{number:02}-" + "n" * 150 + ".mib" for number in range(60)]
            for name in names:
                (source / name).write_bytes(b"X DEFINITIONS ::= BEGIN\r\nEND\r\n")
            self.open_status(session)
            # More than fits into the dialog's 8192 characters: the dialog fails, nothing else.
            selection = " ".join(f'"{name}"' for name in names)
            self.assertGreater(len(selection), 8192)
            self.assertEqual(self.choose(session, selection, folder=source), [])
            self.assertEqual(list(session.mib_dir.iterdir()), [])
            # Cancelled: nothing either.
            before = session.log()
            session.post_click(STATUS, "#500")
            session.wait_window(DIALOG)
            session.post_click(DIALOG, CANCEL)
            session.wait_gone(DIALOG)
            session.text(STATUS, COUNT_LINE)
            self.assertEqual(session.log(), before)
            self.assertEqual(session.items(STATUS, MIB_LIST), [])
            self.assertTrue(session.text(STATUS, COUNT_LINE).startswith("Loaded MIB files: 0  |"))

    def test_delete_asks_and_removes_only_mib_files(self):
        with Session("mib-delete") as session:
            session.mib_dir.mkdir(parents=True)
            for name in ("A.mib", "B.TXT", "c.My", "notes.doc"):
                (session.mib_dir / name).write_bytes(b"X DEFINITIONS ::= BEGIN\r\nEND\r\n")
            (session.mib_dir / "sub.mib").mkdir()
            (session.mib_dir / "sub.mib" / "inner.mib").write_bytes(b"kept")
            self.open_status(session)
            self.assertEqual(session.items(STATUS, MIB_LIST), ["A.mib", "B.TXT", "c.My"])

            for answer, name in ((7, "no"), (6, "yes")):
                with self.subTest(answer=name):
                    before = len(session.log_messages())
                    session.post_click(STATUS, "#501")
                    wait_until(lambda: session.command("msgbox", "Delete MIBs"),
                               what="the confirmation")
                    self.assertEqual(session.command("msgbox", "Delete MIBs"),
                                     "Alle MIB Dateien im MIB-Ordner l\u00f6schen?")
                    if answer == 7:
                        session.screenshot("delete_confirmation")
                    session.command("answer", "Delete MIBs", answer)
                    wait_until(lambda: not session.command("msgbox", "Delete MIBs"),
                               what="the confirmation to close")
                    session.text(STATUS, COUNT_LINE)
                    messages = session.log_messages()[before:]
                    if answer == 7:
                        self.assertEqual(messages, [])
                        self.assertEqual(len(list(session.mib_dir.iterdir())), 5)
                    else:
                        self.assertEqual(messages[0], "All MIB files deleted.")
                        self.assertTrue(messages[1].startswith(RELOADED))
                        self.assertEqual(sorted(p.name for p in session.mib_dir.iterdir()),
                                         ["notes.doc", "sub.mib"])
                        self.assertTrue((session.mib_dir / "sub.mib" / "inner.mib").exists())
                        self.assertEqual(session.items(STATUS, MIB_LIST), [])
                        self.assertTrue(session.text(STATUS, COUNT_LINE)
                                        .startswith("Loaded MIB files: 0  |  OID mappings: "))


if __name__ == "__main__":
    gui.main()
