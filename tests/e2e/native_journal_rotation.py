"""SNMP.txt and log.txt rotated under the running headless vextral while traps arrive: every
write opens, appends and closes, so each entry and each line lands whole in the renamed file or
in the new one that the next write creates, and none is lost. Once with plain renames at random
moments, once with logrotate and the drop-in that the .deb ships."""
import gzip
import os
import random
import re
import shutil
import subprocess
import threading
import time
import unittest
from pathlib import Path

import e2e_support as e2e
import server_traffic as traffic

TRAPS = 4000
MAX_ROTATIONS = 1500
COLD_START = "1.3.6.1.6.3.1.1.5.1"
RECEIVED = "Trap received (127.0.0.1)."
SERVICE_DATA_DIR = "/var/lib/vextral/Vextral"
LOGROTATE_DROP_IN = Path(__file__).resolve().parents[2] / "packaging" / "linux" / "vextral.logrotate"


def cold_start(uptime, request_id):
    """The v2c coldStart that snmptrap sends, with the given sysUpTime (each trap its own)."""
    return traffic.v2c_trap(uptime, COLD_START, request_id)


def file_bytes(path):
    return gzip.decompress(path.read_bytes()) if path.suffix == ".gz" else e2e.read_bytes(path)


class RotatedWhileTrapsArrive(unittest.TestCase):
    def setUp(self):
        self.program = e2e.NativeProgram()
        self.addCleanup(self.program.cleanup)

    def generations(self, name):
        """Every file of `name`, oldest first: the numbered ones (renamed in rising order, or
        logrotate's, whose highest number is the oldest), then the current one."""
        pattern = re.compile(re.escape(name) + r"\.(\d+)(\.gz)?")
        numbered = [path for path in self.program.data_dir.iterdir()
                    if pattern.fullmatch(path.name)]
        numbered.sort(key=lambda path: int(pattern.fullmatch(path.name).group(1)),
                      reverse=self.newest_first)
        return numbered + [self.program.data_dir / name]

    def log(self):
        """The event log's messages over all its files, in order; every line must be whole."""
        messages = []
        for path in self.generations("log.txt"):
            data = file_bytes(path)
            self.assertTrue(data == b"" or data.endswith(b"\r\r\n"), (path.name, data[-80:]))
            messages += e2e.log_messages_of(data)
        return messages

    def received(self):
        return self.log().count(RECEIVED)

    def run_traps_while(self, rotate):
        """Sends TRAPS distinct traps while calling rotate() at random moments; returns the
        number of rotations once every trap is logged and the program stopped."""
        self.program.start()
        # Both threads' first lines come before the traps' (a slow build may start one late).
        self.program.wait_for_log("Trap thread started (UDP 162).")
        self.program.wait_for_log("Listener thread started (UDP 161).")
        # The sender's look at the files and a rotation do not overlap (the files move).
        files_moving = threading.Lock()
        failures = []

        def received_so_far():
            with files_moving:
                return self.received()

        def send_all():
            try:
                for number in range(TRAPS):
                    e2e.send_udp(cold_start(number, 1000 + number))
                    if number % 250 == 249:
                        # Within what the receiver takes, whatever the build (sanitizers too).
                        e2e.wait_for(lambda: received_so_far() >= number - 1000,
                                     what="the receiver to catch up")
                    elif number % 10 == 9:
                        time.sleep(0.001)
            except Exception as error:  # reported by the test's own thread
                failures.append(error)
        sender = threading.Thread(target=send_all)
        sender.start()
        rotations = 0
        try:
            while sender.is_alive() and rotations < MAX_ROTATIONS:
                time.sleep(random.uniform(0, 0.004))
                with files_moving:
                    rotations += rotate(rotations)
        finally:
            sender.join()
        self.assertEqual(failures, [])
        e2e.wait_for(lambda: self.received() >= TRAPS, what="every trap logged")
        self.assertEqual(self.program.stop(), 0)
        return rotations

    def assert_every_entry_whole_once(self):
        uptimes = []
        journals = self.generations("SNMP.txt")
        for path in journals:
            data = file_bytes(path)
            with self.subTest(file=path.name):
                self.assertTrue(data == b"" or data.endswith(b"\r\r\n\r\r\n"), data[-80:])
                for sender, lines in e2e.journal_entries_of(data):
                    self.assertEqual(sender, "127.0.0.1")
                    self.assertEqual(len(lines), 2, lines)
                    self.assertTrue(lines[0].startswith(traffic.UP), lines)
                    self.assertEqual(lines[1], traffic.TRAP + COLD_START)
                    uptimes.append(int(lines[0][len(traffic.UP):]))
        # All of them, each once, in the order sent: a later file holds only later traps.
        self.assertEqual(uptimes, list(range(TRAPS)))
        # Every line whole: the run's own lines, then one per trap, then the stop's.
        log = self.log()
        self.assertEqual(log[:2], ["No config.xml found (or empty). Using defaults.",
                                   "MIBs loaded. OID mappings: 0"])
        self.assertEqual(log[-1], "Config saved.")
        traffic.assert_server_run(self, log[2:-1], [RECEIVED] * TRAPS)
        # The rotations really fell among the traps, in both files.
        for name in ("SNMP.txt", "log.txt"):
            self.assertGreater(sum(1 for path in self.generations(name) if file_bytes(path)),
                               10, name)

    def test_renamed_at_random_moments(self):
        self.newest_first = False
        data_dir = self.program.data_dir

        def rename(number):
            name = random.choice(["SNMP.txt", "log.txt"])
            try:
                os.rename(data_dir / name, data_dir / f"{name}.{number}")
                return 1
            except FileNotFoundError:
                return 0  # renamed and not yet written again
        self.run_traps_while(rename)
        self.assert_every_entry_whole_once()

    def test_logrotate_with_the_packaged_drop_in(self):
        if shutil.which("logrotate") is None:
            self.skipTest("logrotate is not installed")
        self.newest_first = True
        # The shipped drop-in, pointed at this run's data folder and keeping every generation.
        drop_in = LOGROTATE_DROP_IN.read_text()
        self.assertIn(SERVICE_DATA_DIR + "/SNMP.txt", drop_in)
        self.assertIn(SERVICE_DATA_DIR + "/log.txt", drop_in)
        config = self.program.root / "logrotate.conf"
        config.write_text(re.sub(r"\brotate \d+", f"rotate {MAX_ROTATIONS + 1}",
                                 drop_in.replace(SERVICE_DATA_DIR, str(self.program.data_dir))))
        config.chmod(0o644)
        state = self.program.root / "logrotate.state"
        failures = []

        def logrotate(number):
            # Forced: the size limit is far beyond this run.
            result = subprocess.run(["logrotate", "-f", "-s", str(state), str(config)],
                                    capture_output=True, timeout=e2e.WAIT_BOUND)
            if result.returncode != 0 or result.stderr:
                failures.append(result.stderr.decode(errors="replace"))
            return 1
        rotations = self.run_traps_while(logrotate)
        self.assertEqual(failures, [])
        self.assertGreater(rotations, 10)
        # compress with delaycompress: the newest rotated file stays plain, older ones are gzip.
        self.assertTrue((self.program.data_dir / "SNMP.txt.1").exists())
        self.assertTrue((self.program.data_dir / "SNMP.txt.2.gz").exists())
        self.assert_every_entry_whole_once()


if __name__ == "__main__":
    e2e.main()
