"""Start-up and shutdown of the headless vextral, as a user runs it."""
import signal
import subprocess
import unittest

import e2e_support as e2e

CONFIG_DEFAULTS = (b"<config>\r\r\n  <forwardingEnabled>0</forwardingEnabled>\r\r\n"
                   b"  <forwardingIp>127.0.0.1</forwardingIp>\r\r\n"
                   b"  <forwardingPort>162</forwardingPort>\r\r\n</config>\r\r\n")


class HeadlessStartup(unittest.TestCase):
    def setUp(self):
        self.program = e2e.NativeProgram()
        self.addCleanup(self.program.cleanup)

    def test_first_run_creates_folders_and_files_and_sigterm_saves_config(self):
        program = self.program.start()
        self.assertTrue(program.mib_dir.is_dir())
        self.assertEqual(e2e.read_bytes(program.journal_path), b"")
        self.assertEqual(program.log()[0], "No config.xml found (or empty). Using defaults.")
        self.assertEqual(program.stop(signal.SIGTERM), 0)
        self.assertEqual(e2e.read_bytes(program.config_path), CONFIG_DEFAULTS)
        self.assertEqual(program.log()[-1], "Config saved.")

    def test_sigint_does_what_closing_does(self):
        program = self.program.start()
        self.assertEqual(program.stop(signal.SIGINT), 0)
        self.assertEqual(program.log()[-1], "Config saved.")

    def test_existing_files_keep_their_bytes(self):
        program = self.program
        program.mib_dir.mkdir(parents=True)
        journal = b"2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\n\r\r\n\xe9\x00"
        log = b"2026-03-05 07:08:09.045  old line\r\r\n"
        program.journal_path.write_bytes(journal)
        program.log_path.write_bytes(log)
        program.config_path.write_bytes(b"<forwardingPort>514</forwardingPort>")
        program.start()
        self.assertEqual(e2e.read_bytes(program.journal_path), journal)
        self.assertTrue(e2e.read_bytes(program.log_path).startswith(log))
        self.assertIn("Config loaded.", program.log())
        self.assertEqual(program.stop(), 0)
        self.assertIn(b"<forwardingPort>514</forwardingPort>", e2e.read_bytes(program.config_path))

    def test_second_copy_is_refused_naming_the_data_folder(self):
        self.program.start()
        second = self.program.run()
        self.assertEqual(second.returncode, 1)
        self.assertIn(str(self.program.data_dir).encode(), second.stderr)
        self.assertIn(b"already running", second.stderr)
        self.assertEqual(self.program.stop(), 0)

    def test_arguments(self):
        cases = [(["--help"], 0, b"Usage: vextral"), (["--version"], 0, b"vextral 1.0.0"),
                 (["--port", "1"], 2, b"unknown argument"), (["x"], 2, b"unknown argument")]
        for args, code, text in cases:
            with self.subTest(args=args):
                result = self.program.run(*args)
                self.assertEqual(result.returncode, code)
                self.assertIn(text, result.stdout + result.stderr)
        self.assertFalse(self.program.data_dir.exists())  # arguments alone touch nothing


if __name__ == "__main__":
    e2e.main()
