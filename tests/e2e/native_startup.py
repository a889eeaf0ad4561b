"""Start-up and shutdown of the headless vextral, as a user runs it."""
import errno
import os
import re
import shutil
import signal
import subprocess
import unittest
from pathlib import Path

import e2e_support as e2e

NOBODY = 65534  # an ordinary user's id: root may write anywhere
CONFIG_LINE = "No config.xml found (or empty). Using defaults."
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
        self.assertEqual(program.log()[0], CONFIG_LINE)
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
        # An administrator's edit while it runs is what the next start reads: the stop writes
        # nothing over it.
        edited = b"<config><forwardingPort>1162</forwardingPort></config>\n"
        program.config_path.write_bytes(edited)
        self.assertEqual(program.stop(), 0)
        self.assertEqual(e2e.read_bytes(program.config_path), edited)
        self.assertNotIn("Config saved.", program.log())

    def test_second_copy_is_refused_naming_the_data_folder(self):
        self.program.start()
        second = self.program.run()
        self.assertEqual(second.returncode, 1)
        self.assertIn(str(self.program.data_dir).encode(), second.stderr)
        self.assertIn(b"already running", second.stderr)
        self.assertEqual(self.program.stop(), 0)

    def test_arguments(self):
        cases = [(["--help"], 0, b"Usage: vextral"), (["--version"], 0, b"vextral 1.0.0"),
                 (["--port", "1"], 2, b"unknown argument"), (["x"], 2, b"unknown argument"),
                 (["--data-dir"], 2, b"needs a value")]
        for args, code, text in cases:
            with self.subTest(args=args):
                result = self.program.run(*args)
                self.assertEqual(result.returncode, code)
                self.assertIn(text, result.stdout + result.stderr)
        self.assertFalse(self.program.data_dir.exists())  # arguments alone touch nothing

    def test_data_folder_path_is_taken_byte_for_byte(self):
        # UTF-8 in XDG_DATA_HOME, and in HOME bytes that are not UTF-8: the data folder is made
        # under exactly these bytes (no second folder under another spelling of the name), the
        # program names it so, and it works there.
        datagram = e2e.load_datagrams()["v2c-coldStart-minimal"]
        cases = [("XDG_DATA_HOME", b"jos\xc3\xa9-\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf", b""),
                 ("HOME", b"caf\xe9-\xff", b"/.local/share")]
        for variable, name, below in cases:
            with self.subTest(variable=variable):
                program = e2e.NativeProgram()
                self.addCleanup(program.cleanup)
                base = os.fsencode(program.root) + b"/" + name
                program.env.pop("XDG_DATA_HOME")
                program.env[variable] = os.fsdecode(base)
                data_dir = base + below + b"/Vextral"
                program.data_dir = Path(os.fsdecode(data_dir))
                program.start()
                self.assertIn(b"data folder: " + data_dir + b"\n", program.banner)
                program.wait_for_log("Server started.")
                e2e.send_udp(datagram)
                program.wait_for_log("Trap received (127.0.0.1).")
                self.assertEqual(program.stop(), 0)
                self.assertEqual(os.listdir(os.fsencode(program.root)), [name])
                self.assertEqual(len(e2e.journal_entries(program.journal_path)), 1)
                self.assertEqual(program.log()[-1], "Config saved.")

    def refused(self, program, reason):
        """vextral ends at once with exit code 1, saying what is wrong with its data folder."""
        result = program.run()
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"vextral: cannot use the data folder " +
                         os.fsencode(program.data_dir) + b": " + reason + b"\n")

    def test_unusable_data_folder_is_refused_saying_why(self):
        def regular_file(program):
            program.data_dir.parent.mkdir(parents=True)
            program.data_dir.write_bytes(b"")

        def folder_as(name):
            return lambda program: (program.data_dir / name).mkdir(parents=True)

        def fifo_as(name):
            def make(program):
                program.data_dir.mkdir(parents=True)
                os.mkfifo(program.data_dir / name)
            return make

        def read_only(program):
            program.start()  # a first run leaves the folder with all its files
            self.assertEqual(program.stop(), 0)
            e2e.bind_read_only(self, program.data_dir)

        def roots(program):
            program.data_dir.mkdir(parents=True, mode=0o755)
            os.chown(program.root, NOBODY, NOBODY)

        def in_roots(program):
            program.data_dir.parent.mkdir(parents=True, mode=0o755)
            os.chown(program.root, NOBODY, NOBODY)

        # Each ends with the system's reason, where it has one.
        appending = b" cannot be opened for appending: "
        cases = [("path is a file", regular_file, b"it is not a folder", None),
                 ("SNMP.txt a folder", folder_as("SNMP.txt"),
                  b"SNMP.txt" + appending + b"Is a directory", None),
                 ("log.txt a folder", folder_as("log.txt"),
                  b"log.txt" + appending + b"Is a directory", None),
                 ("SNMP.txt a FIFO", fifo_as("SNMP.txt"),
                  b"SNMP.txt" + appending + b"not a regular file", None),
                 ("log.txt a FIFO", fifo_as("log.txt"),
                  b"log.txt" + appending + b"not a regular file", None),
                 ("read-only", read_only, b"it is not writable: Read-only file system", None),
                 ("another user's folder", roots, b"it is not writable: Permission denied",
                  NOBODY),
                 ("in another user's folder", in_roots,
                  b"it cannot be created: Permission denied", NOBODY)]
        for label, arrange, reason, user in cases:
            with self.subTest(label):
                program = e2e.NativeProgram(user=user)
                self.addCleanup(program.cleanup)
                arrange(program)
                self.refused(program, reason)
                # Twice: no copy ever gets as far as running.
                self.refused(program, reason)

    def test_full_data_folder_ends_with_status_3_until_there_is_room(self):
        # A folder that is right but full for now (a tmpfs without a free file): status 3, which
        # the service manager answers by trying again; with room again the program runs.
        program = self.program
        e2e.mount_tmpfs(self, program.data_dir, inodes=8)
        fillers = []
        try:
            while True:
                fillers.append(program.data_dir / f"filler{len(fillers)}")
                fillers[-1].touch()
        except OSError as error:
            self.assertEqual(error.errno, errno.ENOSPC)
        result = program.run(timeout=20)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(result.stderr, b"vextral: cannot use the data folder " +
                         os.fsencode(program.data_dir) + b": SNMP.txt cannot be opened for "
                         b"appending now: No space left on device\n")
        for filler in fillers[:-1]:
            filler.unlink()
        program.start()
        self.assertEqual(program.stop(), 0)
        self.assertTrue(program.journal_path.is_file())

    def test_root_does_not_receive_in_another_users_folder(self):
        # The service's folder belongs to its own user: files that root made there would lock
        # that user out. The check and the export make nothing, so they may run.
        program = self.program
        program.mib_dir.mkdir(parents=True)
        program.journal_path.write_bytes(b"")
        for path in [program.data_dir, program.mib_dir, program.journal_path]:
            os.chown(path, NOBODY, NOBODY)
        result = program.run()
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.decode(), (
            f"vextral: not receiving as root in the data folder {program.data_dir}, which belongs "
            "to another user: its files would become root's. Run it as that user (for the "
            "service: systemctl start vextral); --check-mibs and --export are fine as root.\n"))
        for args in [["--check-mibs"], ["--export", "csv"]]:
            with self.subTest(args=args):
                self.assertEqual(program.run(*args).returncode, 0)
        self.assertEqual(sorted(os.listdir(program.data_dir)), ["SNMP.txt", "mibs"])
        # A folder of root's own is root's to use.
        os.chown(program.data_dir, 0, 0)
        program.start()
        self.assertEqual(program.stop(), 0)

    def test_fifo_as_config_neither_hangs_the_start_nor_the_stop(self):
        program = self.program
        program.data_dir.mkdir(parents=True)
        os.mkfifo(program.config_path)
        program.start()
        program.wait_for_log("Server started.")
        self.assertEqual(program.log()[0], CONFIG_LINE)
        self.assertEqual(program.stop(), 0)
        self.assertEqual(program.log()[-1], "Server stopped.")  # the save found no file
        self.assertTrue(program.config_path.is_fifo())

    def test_mib_folder_with_a_looping_link_and_a_name_that_is_not_utf8(self):
        # The 46 test modules load to some number of names. A link to itself beside them takes
        # none away, and a module whose name is Latin-1 (not UTF-8) is read as well.
        program = self.program
        program.mib_dir.mkdir(parents=True)
        for module in sorted((Path(e2e.ARGS.testdata) / "mibs").iterdir()):
            shutil.copyfile(module, program.mib_dir / module.name)

        def mappings():
            program.start()
            program.wait_for_log("Server started.")
            self.assertEqual(program.stop(), 0)
            counts = [int(m.group(1)) for line in program.log()
                      if (m := re.fullmatch(r"MIBs loaded\. OID mappings: (\d+)", line))]
            return counts[-1]

        full = mappings()
        self.assertGreater(full, 2000)
        os.symlink("x.mib", program.mib_dir / "x.mib")
        (program.mib_dir / os.fsdecode(b"caf\xe9-MIB.mib")).write_bytes(
            b"vextralTestRoot OBJECT IDENTIFIER ::= { enterprises 99977 }\n"
            b"vextralTestLeaf OBJECT IDENTIFIER ::= { vextralTestRoot 1 }\n")
        self.assertEqual(mappings(), full + 2)


if __name__ == "__main__":
    e2e.main()
