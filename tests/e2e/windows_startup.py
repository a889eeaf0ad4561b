"""Start-up of the real Vextral.exe under Wine in a fresh prefix."""
import re
import subprocess
import unittest
from pathlib import Path

import e2e_support as e2e


class WindowsStartup(unittest.TestCase):
    def setUp(self):
        self.program = e2e.WineProgram()
        self.addCleanup(self.program.cleanup)

    def run_once(self):
        process = self.program.start().process
        return process.wait(timeout=e2e.WAIT_BOUND)

    def test_first_run_creates_data_folder_and_logs_configuration(self):
        self.assertEqual(self.run_once(), 0)
        program = self.program
        self.assertTrue(program.mib_dir.is_dir())
        self.assertEqual(e2e.read_bytes(program.journal_path), b"")
        self.assertEqual(program.log()[0], "No config.xml found (or empty). Using defaults.")

    def test_existing_files_keep_their_bytes(self):
        program = self.program
        program.mib_dir.mkdir(parents=True)
        journal = b"2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\n\r\r\n"
        program.journal_path.write_bytes(journal)
        program.config_path.write_bytes(b"<forwardingEnabled>1</forwardingEnabled>")
        self.assertEqual(self.run_once(), 0)
        self.assertEqual(e2e.read_bytes(program.journal_path), journal)
        self.assertEqual(program.log()[0], "Config loaded.")

    def test_a_mib_file_held_by_another_program_is_named(self):
        # Another program holds the file open for itself alone (an editor, a virus scanner):
        # the start-up names it and counts the rest.
        program = self.program
        program.mib_dir.mkdir(parents=True)
        (program.mib_dir / "GOOD-MIB.mib").write_bytes(
            b"vextralTestRoot OBJECT IDENTIFIER ::= { enterprises 99977 }\n")
        (program.mib_dir / "HELD-MIB.mib").write_bytes(
            b"vextralTestLeaf OBJECT IDENTIFIER ::= { vextralTestRoot 1 }\n")
        held = f"C:\\users\\{program.user}\\AppData\\Local\\Vextral\\mibs\\HELD-MIB.mib"
        holder = program.wine(Path(e2e.ARGS.build_dir) / "tests" / "e2e" / "vextral_file_holder.exe",
                              held, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait, 60)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline(), "holding\n")
        self.assertEqual(self.run_once(), 0)
        self.assertEqual(program.log()[:3], ["No config.xml found (or empty). Using defaults.",
                                             f"MIB file could not be read: {held}",
                                             "MIBs loaded. OID mappings: 1"])

    def test_data_folder_below_a_local_app_data_folder_with_non_ascii_name(self):
        # The user's local application-data folder renamed in the registry to a name with Latin
        # and Japanese letters: the data folder, its files and its MIB folder work there.
        program = self.program
        folder = "Lokal-\u00e9-\u30c7\u30fc\u30bf"
        subprocess.run(["wineserver", "-k"], env=program.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=program.env, stderr=subprocess.DEVNULL)
        registry = program.prefix / "user.reg"
        escaped = "".join(c if ord(c) < 128 else f"\\x{ord(c):04x}" for c in folder)
        text, count = re.subn(r'^"Local AppData"=(str\(2\):)?"[^"]*"$',
                              lambda m: f'"Local AppData"={m.group(1) or ""}"C:\\\\users\\\\'
                                        f'{program.user}\\\\AppData\\\\{escaped}"',
                              registry.read_text(encoding="utf-8"), flags=re.M)
        self.assertEqual(count, 2)
        registry.write_text(text, encoding="utf-8")
        program.data_dir = program.data_dir.parent.parent / folder / "Vextral"
        program.mib_dir.mkdir(parents=True)
        (program.mib_dir / "x.mib").write_bytes(
            b"vextralTestRoot OBJECT IDENTIFIER ::= { enterprises 99977 }\n")
        self.assertEqual(self.run_once(), 0)
        self.assertEqual(e2e.read_bytes(program.journal_path), b"")
        self.assertEqual(program.log()[:2], ["No config.xml found (or empty). Using defaults.",
                                             "MIBs loaded. OID mappings: 1"])


if __name__ == "__main__":
    e2e.main()
