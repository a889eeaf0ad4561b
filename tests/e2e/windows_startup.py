"""Start-up of the real Vextral.exe under Wine in a fresh prefix."""
import unittest

import e2e_support as e2e


class WindowsStartup(unittest.TestCase):
    def setUp(self):
        self.program = e2e.WineProgram()
        self.addCleanup(self.program.cleanup)

    def run_once(self):
        process = self.program.start().process
        return process.wait(timeout=60)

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


if __name__ == "__main__":
    e2e.main()
