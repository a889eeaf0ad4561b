"""SNMP.txt and log.txt renamed under the running headless vextral while traps arrive, as
logrotate does: every write opens, appends and closes, so each entry and each line lands whole
in the renamed file or in the new one that the next write creates, and none is lost."""
import os
import random
import threading
import time
import unittest

import e2e_support as e2e
import server_traffic as traffic

TRAPS = 4000
MAX_RENAMES = 1500
COLD_START = "1.3.6.1.6.3.1.1.5.1"
RECEIVED = "Trap received (127.0.0.1)."


def tlv(tag, body):
    if len(body) < 0x80:
        return bytes([tag, len(body)]) + body
    size = len(body).to_bytes((len(body).bit_length() + 7) // 8, "big")
    return bytes([tag, 0x80 | len(size)]) + size + body


def integer(value, tag=0x02):
    return tlv(tag, value.to_bytes((value.bit_length() + 8) // 8, "big", signed=True))


def oid(text):
    arcs = [int(arc) for arc in text.split(".")]
    body = bytearray()
    for arc in [40 * arcs[0] + arcs[1]] + arcs[2:]:
        septets = [arc & 0x7F]
        while arc > 0x7F:
            arc >>= 7
            septets.append(0x80 | (arc & 0x7F))
        body += bytes(reversed(septets))
    return tlv(0x06, bytes(body))


def cold_start(uptime, request_id):
    """The v2c coldStart that snmptrap sends, with the given sysUpTime (each trap its own)."""
    varbinds = tlv(0x30, oid("1.3.6.1.2.1.1.3.0") + integer(uptime, 0x43)) + \
        tlv(0x30, oid("1.3.6.1.6.3.1.1.4.1.0") + oid(COLD_START))
    pdu = tlv(0xA7, integer(request_id) + integer(0) + integer(0) + tlv(0x30, varbinds))
    return tlv(0x30, integer(1) + tlv(0x04, b"public") + pdu)


class RenamedWhileTrapsArrive(unittest.TestCase):
    def setUp(self):
        self.program = e2e.NativeProgram()
        self.addCleanup(self.program.cleanup)

    def generations(self, name):
        """The renamed files of `name` in the order they were renamed, then the current one."""
        renamed = sorted((path for path in self.program.data_dir.glob(name + ".*")),
                         key=lambda path: int(path.suffix[1:]))
        return renamed + [self.program.data_dir / name]

    def log(self):
        """The event log's messages over all its files, in order."""
        return [message for path in self.generations("log.txt")
                for message in e2e.log_messages(path)]

    def received(self):
        return self.log().count(RECEIVED)

    def test_every_entry_and_line_whole_in_one_file_or_the_other(self):
        recorded = e2e.load_datagrams()["v2c-coldStart-minimal"]
        # The builder makes snmptrap's own bytes (request-id taken from the recorded one).
        self.assertEqual(cold_start(0, int.from_bytes(recorded[17:21], "big")), recorded)

        self.program.start()
        self.program.wait_for_log("Trap thread started (UDP 162).")
        sent = [0]

        def send_all():
            for number in range(TRAPS):
                e2e.send_udp(cold_start(number, 1000 + number))
                sent[0] = number + 1
                if number % 250 == 249:
                    # Within what the receiver takes, whatever the build (sanitizers too).
                    e2e.wait_for(lambda: self.received() >= sent[0] - 1000, timeout=60,
                                 what="the receiver to catch up")
                elif number % 10 == 9:
                    time.sleep(0.001)
        sender = threading.Thread(target=send_all)
        sender.start()
        renames = 0
        try:
            while sender.is_alive() and renames < MAX_RENAMES:
                time.sleep(random.uniform(0, 0.004))
                name = random.choice(["SNMP.txt", "log.txt"])
                try:
                    os.rename(self.program.data_dir / name,
                              self.program.data_dir / f"{name}.{renames}")
                    renames += 1
                except FileNotFoundError:
                    pass  # renamed and not yet written again
        finally:
            sender.join()
        e2e.wait_for(lambda: self.received() >= TRAPS, timeout=60, what="every trap logged")
        self.assertEqual(self.program.stop(), 0)

        uptimes = []
        journals = self.generations("SNMP.txt")
        for path in journals:
            data = e2e.read_bytes(path)
            with self.subTest(file=path.name):
                self.assertTrue(data == b"" or data.endswith(b"\r\r\n\r\r\n"), data[-80:])
                for sender_address, lines in e2e.journal_entries(path):
                    self.assertEqual(sender_address, "127.0.0.1")
                    self.assertEqual(len(lines), 2, lines)
                    self.assertTrue(lines[0].startswith(traffic.UP), lines)
                    self.assertEqual(lines[1], traffic.TRAP + COLD_START)
                    uptimes.append(int(lines[0][len(traffic.UP):]))
        # All of them, each once, in the order sent: a later file holds only later traps.
        self.assertEqual(uptimes, list(range(TRAPS)))

        logs = self.generations("log.txt")
        for path in logs:
            data = e2e.read_bytes(path)
            with self.subTest(file=path.name):
                self.assertTrue(data == b"" or data.endswith(b"\r\r\n"), data[-80:])
        # Every line whole: the run's own lines, then one per trap, then the stop's.
        log = self.log()
        self.assertEqual(log[:2], ["No config.xml found (or empty). Using defaults.",
                                   "MIBs loaded. OID mappings: 0"])
        self.assertEqual(log[-1], "Config saved.")
        traffic.assert_server_run(self, log[2:-1], [RECEIVED] * TRAPS)
        # The renames really fell among the traps, in both files.
        self.assertGreater(sum(1 for path in journals if e2e.read_bytes(path)), 10)
        self.assertGreater(sum(1 for path in logs if e2e.read_bytes(path)), 10)


if __name__ == "__main__":
    e2e.main()
