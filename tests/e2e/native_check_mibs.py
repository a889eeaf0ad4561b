"""`vextral --check-mibs` and `--data-dir`, as an administrator runs them: the real modules of
tests/data/mibs, beside a running receiver, with files it cannot read and folders it cannot list."""
import os
import re
import shutil
import unittest
from pathlib import Path

import e2e_support as e2e

NOBODY = 65534  # an ordinary user's id: root reads every file


def real_mibs():
    return Path(e2e.ARGS.testdata) / "mibs"


def copy_modules(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for module in sorted(real_mibs().iterdir()):
        shutil.copyfile(module, folder / module.name)


def folder_state(folder):
    """Every entry below the folder with its bytes (files) and its times, to see that a run left
    it exactly as it was."""
    state = {}
    for path in sorted(Path(folder).rglob("*")):
        info = path.lstat()
        state[str(path)] = (path.read_bytes() if path.is_file() else None, info.st_mtime_ns,
                            info.st_ctime_ns)
    return state


class CheckMibs(unittest.TestCase):
    def setUp(self):
        self.program = e2e.NativeProgram()
        self.addCleanup(self.program.cleanup)

    def start_up_count(self):
        """The number of the receiver's own start-up line for its MIB folder."""
        self.program.start()
        self.program.wait_for_log("Server started.")
        self.assertEqual(self.program.stop(), 0)
        counts = [int(m.group(1)) for line in self.program.log()
                  if (m := re.fullmatch(r"MIBs loaded\. OID mappings: (\d+)", line))]
        return counts[-1]

    def check(self, *args, expect=0):
        result = self.program.run("--check-mibs", *args)
        self.assertEqual(result.returncode, expect, result.stderr)
        return result

    def test_the_real_modules_give_the_receivers_count(self):
        copy_modules(self.program.mib_dir)
        count = self.start_up_count()
        self.assertGreater(count, 2000)
        line = f"MIBs loaded. OID mappings: {count}\n".encode()
        for label, args in [("the data folder's mibs", []), ("a folder named", [str(real_mibs())]),
                            ("after --", ["--", str(real_mibs())])]:
            with self.subTest(label):
                result = self.check(*args)
                self.assertEqual((result.stdout, result.stderr), (line, b""))

    def test_beside_a_running_receiver_nothing_changes(self):
        copy_modules(self.program.mib_dir)
        self.program.start()
        # Its threads' first lines are the last it writes by itself.
        for line in ["Server started.", "Trap thread started (UDP 162).",
                     "Listener thread started (UDP 161)."]:
            self.program.wait_for_log(line)
        e2e.send_udp(e2e.load_datagrams()["v2c-coldStart-minimal"])
        self.program.wait_for_log("Trap received (127.0.0.1).")
        before = folder_state(self.program.data_dir)
        self.assertNotEqual(e2e.read_bytes(self.program.journal_path), b"")
        for args in [[], ["--data-dir", str(self.program.data_dir)], [str(self.program.mib_dir)]]:
            with self.subTest(args=args):
                result = self.check(*args)
                self.assertRegex(result.stdout, rb"^MIBs loaded\. OID mappings: \d{4,}\n$")
        self.assertEqual(folder_state(self.program.data_dir), before)
        # The receiver goes on as before.
        e2e.send_udp(e2e.load_datagrams()["v2c-coldStart-minimal"])
        self.program.wait_for_log("Trap received (127.0.0.1).", count=2)
        self.assertEqual(self.program.stop(), 0)

    def test_a_file_that_cannot_be_read_is_named_and_the_rest_counted(self):
        program = e2e.NativeProgram(user=NOBODY)
        self.addCleanup(program.cleanup)
        folder = program.mib_dir
        folder.mkdir(parents=True)
        (folder / "GOOD-MIB.mib").write_bytes(
            b"vextralTestRoot OBJECT IDENTIFIER ::= { enterprises 99977 }\n")
        secret = folder / os.fsdecode(b"SECRET-caf\xe9-MIB.my")
        secret.write_bytes(b"vextralTestLeaf OBJECT IDENTIFIER ::= { vextralTestRoot 1 }\n")
        os.chmod(secret, 0)  # root's, as a umask of 077 leaves a file copied in
        for path in [folder.parent, folder.parent.parent, folder]:
            os.chown(path, NOBODY, NOBODY)
        result = program.run("--check-mibs", str(folder))
        self.assertEqual(result.returncode, 1, result.stderr)
        # A name that is not UTF-8 is shown with its byte as the ANSI code page's character.
        shown = "MIB file could not be read: " + str(folder) + "/SECRET-caf\u00e9-MIB.my"
        self.assertEqual(result.stdout, shown.encode() + b"\nMIBs loaded. OID mappings: 1\n")
        self.assertEqual(result.stderr, b"")
        # The receiver names it at start-up with the same line (the port, below 1024, is not
        # this user's: the start-up's lines come before the server's failure).
        self.assertEqual(program.run().returncode, 3)
        self.assertEqual(program.log()[1:3], [shown, "MIBs loaded. OID mappings: 1"])

    def test_a_file_too_large_to_read_is_one_unreadable_file(self):
        folder = self.program.root / "candidate"
        copy_modules(folder)
        modules_only = self.check(str(folder)).stdout
        self.assertRegex(modules_only, rb"^MIBs loaded\. OID mappings: \d{4,}\n$")
        huge = folder / "HUGE-MIB.mib"
        huge.write_bytes(b"")
        os.truncate(huge, 40 << 30)  # sparse: it costs no disk
        result = self.check(str(folder), expect=1)
        self.assertEqual(result.stdout,
                         b"MIB file could not be read: " + bytes(huge) + b"\n" + modules_only)
        self.assertEqual(result.stderr, b"")

    def test_a_folder_that_cannot_be_listed_ends_with_1(self):
        plain = self.program.root / "plain.mib"
        plain.write_bytes(b"")
        locked = self.program.root / "locked"
        locked.mkdir(mode=0)
        cases = [("missing", self.program.root / "missing", b"No such file or directory"),
                 ("a file", plain, b"Not a directory"),
                 ("no right to list", locked, b"Permission denied")]
        for label, folder, reason in cases:
            with self.subTest(label):
                user = e2e.NativeProgram(user=NOBODY)
                self.addCleanup(user.cleanup)
                os.chmod(self.program.root, 0o755)
                result = user.run("--check-mibs", str(folder))
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, b"vextral: cannot list the MIB folder " +
                                 bytes(folder) + b": " + reason + b"\n")
        # The default folder of a data folder that has none.
        result = self.check(expect=1)
        self.assertEqual(result.stderr, b"vextral: cannot list the MIB folder " +
                         bytes(self.program.mib_dir) + b": No such file or directory\n")

    def test_nothing_is_made_in_an_empty_home(self):
        # Neither the default data folder nor one named on the command line is made, even when
        # it could not be used by the receiver (a file in its place).
        home = self.program.root
        self.program.env.pop("XDG_DATA_HOME")
        (home / "file").write_bytes(b"")
        before = folder_state(home)
        for args in [[str(real_mibs())], ["--data-dir", str(home / "new"), str(real_mibs())],
                     ["--data-dir", str(home / "file"), str(real_mibs())]]:
            with self.subTest(args=args):
                result = self.check(*args)
                self.assertRegex(result.stdout, rb"^MIBs loaded\. OID mappings: \d{4,}\n$")
        self.check(expect=1)
        self.assertEqual(folder_state(home), before)


class DataDir(unittest.TestCase):
    def setUp(self):
        self.program = e2e.NativeProgram()
        self.addCleanup(self.program.cleanup)

    def test_the_receiver_uses_the_folder_itself(self):
        # The folder as named, not a Vextral folder below it; the default one stays unmade.
        program = self.program
        default_dir = program.data_dir
        program.data_dir = program.root / "service" / "Vextral"
        program.start("--data-dir", str(program.data_dir))
        self.assertIn(b"data folder: " + bytes(program.data_dir) + b"\n", program.banner)
        program.wait_for_log("Server started.")
        e2e.send_udp(e2e.load_datagrams()["v2c-coldStart-minimal"])
        program.wait_for_log("Trap received (127.0.0.1).")
        # One copy per folder, whichever way it was named.
        second = program.run(f"--data-dir={program.data_dir}")
        self.assertEqual(second.returncode, 1)
        self.assertIn(b"already running with the data folder " + bytes(program.data_dir),
                      second.stderr)
        self.assertEqual(program.stop(), 0)
        self.assertEqual(sorted(p.name for p in program.data_dir.iterdir()),
                         ["SNMP.txt", "config.xml", "log.txt", "mibs"])
        self.assertEqual(len(e2e.journal_entries(program.journal_path)), 1)
        self.assertFalse(default_dir.exists())

    def test_an_unusable_folder_is_refused_as_the_default_one_is(self):
        program = self.program
        (program.root / "file").write_bytes(b"")
        result = program.run("--data-dir", str(program.root / "file"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"vextral: cannot use the data folder " +
                         bytes(program.root / "file") + b": it is not a folder\n")


if __name__ == "__main__":
    e2e.main()
