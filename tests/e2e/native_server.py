"""The headless vextral at its main work: real traps from net-snmp's snmptrap and raw datagrams
on UDP 162 and 161, the bytes of SNMP.txt and log.txt, forwarding, and the faults a user meets."""
import os
import signal
import socket
import struct
import subprocess
import threading
import time
import unittest
from pathlib import Path

import e2e_support as e2e
import server_traffic as traffic

CONFIG_LINE = "No config.xml found (or empty). Using defaults."
RECEIVED = "Trap received (127.0.0.1)."
JOURNAL_FAILED = "Journal write failed: SNMP.txt could not be written."


def without_request_id(message):
    """A v2c message without what its random request-id decides: the request-id itself, and the
    lengths of the message and the PDU that hold it (a smaller number takes fewer octets)."""
    def header(at):
        length = message[at + 1]
        if length < 0x80:
            return at + 2, length
        count = length & 0x7F
        return at + 2 + count, int.from_bytes(message[at + 2:at + 2 + count], "big")
    start, _ = header(0)
    inner = start
    for _ in range(2):  # version, community
        value, length = header(start)
        start = value + length
    pdu_tag = start
    request_id, _ = header(pdu_tag)
    value, length = header(request_id)
    return message[:1] + message[inner:pdu_tag + 1] + message[value + length:]


NOBODY = 65534  # an ordinary user's id (root's own checks would pass every process)


def allow_low_ports_for_everyone(test):
    """Lets every user bind any port in the suite's network namespace, until the test ends."""
    setting = Path("/proc/sys/net/ipv4/ip_unprivileged_port_start")
    before = setting.read_text()
    setting.write_text("0")
    test.addCleanup(setting.write_text, before)


class HeadlessServer(unittest.TestCase):
    def setUp(self):
        self.program = e2e.NativeProgram()
        self.addCleanup(self.program.cleanup)
        self.datagrams = e2e.load_datagrams()

    def start(self, config=None, with_listener=True):
        if config is not None:
            self.program.data_dir.mkdir(parents=True, exist_ok=True)
            self.program.config_path.write_bytes(config)
        self.program.start()
        self.program.wait_for_log("Server started.")
        self.program.wait_for_log("Trap thread started (UDP 162).")
        if with_listener:
            self.program.wait_for_log("Listener thread started (UDP 161).")

    def stop(self, config_line=CONFIG_LINE):
        """Stops with SIGTERM; the server's lines, between the start-up's two lines (the
        configuration's, then the empty MIB folder's) and the configuration's last one."""
        self.assertEqual(self.program.stop(), 0)
        log = self.program.log()
        self.assertEqual(log[:2], [config_line, "MIBs loaded. OID mappings: 0"])
        # Only a missing config.xml is written, at the stop.
        if config_line == CONFIG_LINE:
            self.assertEqual(log[-1], "Config saved.")
            return log[2:-1]
        self.assertNotIn("Config saved.", log)
        return log[2:]

    def wait_for_traps(self, count, sender="127.0.0.1"):
        self.program.wait_for_log(f"Trap received ({sender}).", count=count)

    def test_real_traps_from_snmptrap(self):
        commands = traffic.snmp_commands()
        self.start()
        for number, label in enumerate(traffic.TRAP_LABELS, 1):
            with self.subTest(label=label):
                result = traffic.run_snmp(commands[label], self.program.root)
                self.assertEqual(result.returncode, 0, result.stderr)
            self.wait_for_traps(number)
        log = self.stop()
        traffic.assert_journal_bytes(
            self, self.program.journal_path,
            [("127.0.0.1", traffic.BLOCKS[label]) for label in traffic.TRAP_LABELS])
        traffic.assert_server_run(self, log, [RECEIVED] * len(traffic.TRAP_LABELS))

    def test_inform_gets_no_answer_and_every_try_is_journaled(self):
        # Two retries, one second each: three sends of the same inform, the first explained.
        self.start()
        result = traffic.run_snmp(traffic.inform_command(traffic.snmp_commands()),
                                  self.program.root)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"Timeout", result.stderr)
        self.wait_for_traps(3)
        log = self.stop()
        traffic.assert_journal_bytes(
            self, self.program.journal_path,
            [("127.0.0.1", traffic.BLOCKS["v2c-inform-linkDown"])] * 3)
        traffic.assert_server_run(self, log, [RECEIVED, traffic.inform_explained("127.0.0.1"),
                                              RECEIVED, RECEIVED])

    def test_informs_of_two_senders_are_explained_once_each(self):
        # Two snmpinform at once, each from an address of its own and trying three times.
        commands = traffic.snmp_commands()
        self.start()
        senders = ["127.0.0.2", "127.0.0.3"]
        runs = [subprocess.Popen(traffic.inform_command(commands, source=sender),
                                 env=traffic.snmp_env(self.program.root),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for sender in senders]
        for run in runs:
            self.assertIn(b"Timeout", run.communicate(timeout=e2e.WAIT_BOUND)[1])
        for sender in senders:
            self.wait_for_traps(3, sender)
        log = self.stop()
        order = traffic.received_senders(log)
        self.assertEqual(sorted(order), sorted(senders * 3))
        traffic.assert_journal_bytes(
            self, self.program.journal_path,
            [(sender, traffic.BLOCKS["v2c-inform-linkDown"]) for sender in order])
        traffic.assert_server_run(self, log, traffic.trap_lines((s, True) for s in order))

    def test_traps_the_system_dropped_are_told_at_the_stop_and_at_exit(self):
        # The receiver frozen while a burst overflows its queue: the drops that the stop tells
        # and the traps journaled account for every datagram sent.
        self.start()
        self.program.process.send_signal(signal.SIGSTOP)
        try:
            sent = traffic.overflow_queue(162, bytes(60000))
        finally:
            self.program.process.send_signal(signal.SIGCONT)
        dropped = traffic.settled_drops(162, sent, lambda: self.program.log().count(RECEIVED))
        self.assertGreater(dropped, 0)
        log = self.stop()
        told = f"Warning: the system dropped {dropped} traps on UDP 162 (receive queue full)."
        traffic.assert_server_run(self, log, [RECEIVED] * (sent - dropped), told_at_stop=told)
        self.assertEqual(len(e2e.journal_entries(self.program.journal_path)), sent - dropped)
        self.assertEqual(self.program.process.stdout.read().decode().splitlines(), [
            f"vextral stopped; the system dropped {dropped} traps on UDP 162 "
            "(receive queue full)."])

    def test_stop_handles_or_counts_what_was_queued(self):
        # The receiver frozen while a burst fills its queue, then stopped as soon as it thaws:
        # each trap sent is journaled, counted as discarded at the stop or dropped by the system.
        self.start()
        payload = self.datagrams["v2c-coldStart-minimal"]
        sent = 20000
        self.program.process.send_signal(signal.SIGSTOP)
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
                for _ in range(sent):
                    sender.sendto(payload, ("127.0.0.1", 162))
            dropped = traffic.socket_drops(162)
        finally:
            self.program.process.send_signal(signal.SIGCONT)
        self.assertEqual(self.program.stop(), 0)
        log = self.program.log()
        entries = len(e2e.journal_entries(self.program.journal_path))
        self.assertEqual(log.count(RECEIVED), entries)
        self.assertEqual(log[-1], "Config saved.")
        tail = [line for line in log[log.index("Stopping server..."):-1]
                if line != "Listener thread stopped (UDP 161)."]
        discarded = 0
        if tail[-3].startswith("Stopping discarded "):
            self.assertEqual(tail[-3], f"Stopping discarded {tail[-3].split()[2]} traps still "
                             "queued on UDP 162.")
            discarded = int(tail[-3].split()[2])
        self.assertEqual(tail[-2:], ["Trap thread stopped.", "Server stopped."])
        if dropped:
            self.assertIn(f"Warning: the system dropped {dropped} traps on UDP 162 "
                          "(receive queue full).", tail)
        self.assertEqual(entries + discarded + dropped, sent)

    def test_log_line_is_on_disk_before_the_copy_is_forwarded(self):
        # A listener that reads log.txt as each copy arrives finds that trap's line there.
        listener = e2e.udp_listener()
        self.addCleanup(listener.close)
        self.start(traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))
        for number in range(1, 101):
            e2e.send_udp(self.datagrams["v2c-coldStart-minimal"])
            listener.recvfrom(65536)
            self.assertEqual(self.program.log().count(RECEIVED), number)
        self.stop("Config loaded.")

    def test_exit_says_when_nothing_was_dropped(self):
        self.start()
        e2e.send_udp(b"trap")
        self.wait_for_traps(1)
        log = self.stop()
        traffic.assert_server_run(self, log, [RECEIVED])
        self.assertEqual(self.program.process.stdout.read(),
                         b"vextral stopped; the system dropped 0 traps on UDP 162 "
                         b"(receive queue full).\n")

    def test_bad_checksums_are_not_told_as_a_full_queue(self):
        # Datagrams with a wrong UDP checksum, from a raw socket of this suite's namespace: long
        # enough that the kernel checks the sum only when the receiver reads them, where it
        # counts them among the socket's drops. No queue was full.
        self.start()
        payload = bytes(300)
        header = struct.pack("!HHHH", 40000, 162, 8 + len(payload), 0x1234)
        with socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_UDP) as raw:
            for _ in range(500):
                raw.sendto(header + payload, ("127.0.0.1", 0))
        e2e.send_udp(b"after")
        self.wait_for_traps(1)
        self.assertEqual(traffic.socket_drops(162), 500)
        log = self.stop()
        traffic.assert_server_run(self, log, [RECEIVED])
        self.assertEqual(self.program.process.stdout.read(),
                         b"vextral stopped; the system dropped 0 traps on UDP 162 "
                         b"(receive queue full).\n")

    def test_raw_datagrams_are_journaled_logged_and_forwarded_whatever_they_hold(self):
        listener = e2e.udp_listener()
        self.addCleanup(listener.close)
        self.start(traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))
        cases = [(b"", traffic.NOT_DECODED),
                 (b"plain text, not SNMP\r\n", traffic.NOT_DECODED),
                 (bytes(range(256)) * 255 + bytes(227), traffic.NOT_DECODED),  # 65507 bytes
                 (self.datagrams["v2c-alltypes"], traffic.BLOCKS["v2c-alltypes"]),
                 (self.datagrams["v1-linkDown-ifIndex3"], traffic.BLOCKS["v1-linkDown-ifIndex3"])]
        for number, (payload, _) in enumerate(cases, 1):
            e2e.send_udp(payload)
            forwarded, source = listener.recvfrom(65536)
            self.assertEqual(forwarded, payload)
            self.assertEqual(source[0], "127.0.0.1")
            self.wait_for_traps(number)
        # UDP 161: noted with the sender; too long for its buffer: dropped without a word.
        e2e.send_udp(self.datagrams["v2c-coldStart-minimal"], port=161)
        self.program.wait_for_log("Datagram on UDP 161 from 127.0.0.1.")
        e2e.send_udp(bytes(4097), port=161)
        e2e.send_udp(b"after", port=161)
        self.program.wait_for_log("Datagram on UDP 161 from 127.0.0.1.", count=2)
        log = self.stop("Config loaded.")
        traffic.assert_journal_bytes(self, self.program.journal_path,
                                     [("127.0.0.1", block) for _, block in cases])
        traffic.assert_server_run(
            self, log, [RECEIVED] * len(cases) + ["Datagram on UDP 161 from 127.0.0.1."] * 2)

    def test_bursts_are_written_and_forwarded_as_one_at_a_time(self):
        # What the receiver takes in batches: every entry, byte for byte, and every line in the
        # order sent, and the copies forwarded unchanged in that order.
        listener = traffic.burst_listener()
        self.addCleanup(listener.close)
        self.start(traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))
        payloads, blocks = traffic.burst(self.datagrams)
        traffic.send_in_bursts(payloads, lambda: self.program.log().count(RECEIVED))
        forwarded = [listener.recvfrom(65536)[0] for _ in payloads]
        self.wait_for_traps(len(payloads))
        log = self.stop("Config loaded.")
        self.assertEqual(forwarded, payloads)
        traffic.assert_journal_bytes(self, self.program.journal_path,
                                     [("127.0.0.1", block) for block in blocks])
        inform = self.datagrams["v2c-inform-linkDown"]
        traffic.assert_server_run(
            self, log, traffic.trap_lines(("127.0.0.1", payload == inform) for payload in payloads))

    def test_snmp_get_on_the_agent_port_gets_no_answer(self):
        self.start()
        result = traffic.run_snmp(["snmpget", "-v", "2c", "-c", "public", "-r", "1", "-t", "1",
                                   "udp:127.0.0.1:161", "1.3.6.1.2.1.1.1.0"], self.program.root)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"Timeout", result.stderr)
        log = self.stop()
        self.assertEqual(e2e.read_bytes(self.program.journal_path), b"")
        # The request and its one retry.
        traffic.assert_server_run(self, log, ["Datagram on UDP 161 from 127.0.0.1."] * 2)

    def test_snmptrap_trap_is_forwarded_unchanged(self):
        listener = e2e.udp_listener()
        self.addCleanup(listener.close)
        self.start(traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))
        result = traffic.run_snmp(traffic.snmp_commands()["v2c-alltypes"], self.program.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        forwarded, _ = listener.recvfrom(65536)
        # The same message as the recorded one but for its random request-id.
        self.assertEqual(without_request_id(forwarded),
                         without_request_id(self.datagrams["v2c-alltypes"]))
        self.stop("Config loaded.")

    def test_port_after_a_no_break_space_is_read(self):
        # The runtime's number reading skips every white space, U+00A0 too.
        listener = e2e.udp_listener()
        self.addCleanup(listener.close)
        port = listener.getsockname()[1]
        self.start(traffic.forwarding_config("127.0.0.1", f"\u00a0{port}"))
        e2e.send_udp(b"relayed")
        self.assertEqual(listener.recvfrom(100)[0], b"relayed")
        self.wait_for_traps(1)  # the log line follows the forwarding
        log = self.stop("Config loaded.")
        traffic.assert_server_run(self, log, [RECEIVED])

    def test_two_senders_at_once(self):
        listener = e2e.udp_listener()
        self.addCleanup(listener.close)
        self.start(traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))
        per_sender = 100

        def send_all(address, tag):
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
                sender.bind((address, 0))
                for i in range(per_sender):
                    sender.sendto(f"{tag}{i}".encode(), ("127.0.0.1", 162))
                    if i % 10 == 9:
                        time.sleep(0.005)  # within what the receiver takes
        threads = [threading.Thread(target=send_all, args=("127.0.0.2", "A")),
                   threading.Thread(target=send_all, args=("127.0.0.3", "B"))]
        for thread in threads:
            thread.start()
        forwarded = [listener.recvfrom(100)[0].decode() for _ in range(2 * per_sender)]
        for thread in threads:
            thread.join()
        e2e.wait_for(lambda: sum(line.startswith("Trap received (") for line in self.program.log())
                     == 2 * per_sender, what="the log lines, which follow the forwarding")
        log = self.stop("Config loaded.")
        sender_of = {"A": "127.0.0.2", "B": "127.0.0.3"}
        for tag in "AB":
            self.assertEqual([text for text in forwarded if text[0] == tag],
                             [f"{tag}{i}" for i in range(per_sender)])
        order = [sender_of[text[0]] for text in forwarded]
        traffic.assert_journal_bytes(self, self.program.journal_path,
                                     [(sender, traffic.NOT_DECODED) for sender in order])
        traffic.assert_server_run(self, log, [f"Trap received ({sender})." for sender in order])

    def check_loop_guard(self, ip):
        self.start(traffic.forwarding_config(ip, 162))
        # A loop would queue each trap's copy before the next trap: once the fourth is logged,
        # the copies of the first three would be too.
        for number in range(1, 5):
            e2e.send_udp(b"trap %d" % number)
            self.wait_for_traps(number)
        log = self.stop("Config loaded.")
        warning = f"Forwarding to this host's own trap port ({ip}:162) is skipped: it would loop."
        self.assertEqual(log.count(warning), 1)
        self.assertGreater(log.index(warning), log.index("Server started."))
        log.remove(warning)
        self.assertEqual(len(e2e.journal_entries(self.program.journal_path)), 4)
        traffic.assert_server_run(self, log, [RECEIVED] * 4)

    def test_forwarding_to_the_default_target_is_skipped_with_one_warning(self):
        # The default target, 127.0.0.1:162, with forwarding switched on.
        self.check_loop_guard("127.0.0.1")

    def test_forwarding_to_an_own_address_is_skipped_with_one_warning(self):
        # An address of this host other than loopback (added to this namespace's lo).
        traffic.add_own_address(self)
        self.check_loop_guard(traffic.OWN_ADDRESS)

    def test_own_address_on_another_port_is_forwarded(self):
        traffic.add_own_address(self)
        listener = e2e.udp_listener(host=traffic.OWN_ADDRESS)
        self.addCleanup(listener.close)
        self.start(traffic.forwarding_config(traffic.OWN_ADDRESS, listener.getsockname()[1]))
        e2e.send_udp(b"relayed")
        self.assertEqual(listener.recvfrom(100)[0], b"relayed")
        self.wait_for_traps(1)
        log = self.stop("Config loaded.")
        traffic.assert_server_run(self, log, [RECEIVED])

    def test_forwarding_to_a_group_on_the_trap_port_is_sent_and_not_looped_back(self):
        # A group address cannot be this host's own: the copies leave, and although the host
        # is a member of the group, none comes back to the trap socket.
        route = traffic.MulticastRoute(self)
        self.start(traffic.forwarding_config(traffic.GROUP, 162))
        # A copy that came back would be received and sent again before the next trap's copy.
        payloads = [b"trap 1", b"trap 2", b"trap 3"]
        for number, payload in enumerate(payloads, 1):
            e2e.send_udp(payload)
            self.assertEqual(route.sent_to_group(162, 1), [payload])
            self.wait_for_traps(number)
        log = self.stop("Config loaded.")
        self.assertEqual(len(e2e.journal_entries(self.program.journal_path)), 3)
        traffic.assert_server_run(self, log, [RECEIVED] * 3)

    def test_send_errors_are_logged_per_datagram(self):
        # Broadcast without the broadcast option: the system refuses every send. On the trap
        # port too: a broadcast address is not one of this host's, so it is tried, not skipped.
        self.start(traffic.forwarding_config("255.255.255.255", 162))
        for number in range(1, 3):
            e2e.send_udp(b"x")
            self.program.wait_for_log("Forwarding failed (sendto error).", count=number)
        log = self.stop("Config loaded.")
        traffic.assert_server_run(
            self, log, [RECEIVED, "Forwarding failed (sendto error)."] * 2)

    def new_program_with_port_taken(self, port, share):
        """A fresh program (for one subtest) and a holder of the port (see hold_port)."""
        self.program = e2e.NativeProgram()
        self.addCleanup(self.program.cleanup)
        holder = traffic.hold_port(port, share)
        self.addCleanup(holder.close)
        return holder

    def test_taken_trap_port_ends_the_program_with_status_3(self):
        # A holder that keeps the port to itself, and one that offers to share it: neither
        # lets the server in, so no trap is split between the two.
        for share in (False, True):
            with self.subTest(share=share):
                holder = self.new_program_with_port_taken(162, share)
                result = self.program.run()
                # Its own status, which the service unit retries on (1 and 2 it does not).
                self.assertEqual(result.returncode, 3)
                self.assertIn(b"the server did not start: UDP 162 is in use by another program",
                              result.stderr)
                self.assertNotIn(b"running", result.stdout)
                self.assertEqual(self.program.log(), [
                    CONFIG_LINE, "MIBs loaded. OID mappings: 0", "Starting server...",
                    "Bind failed on UDP 162 (Traps). Run as admin or free the port.",
                    traffic.held_by_this_suite(162)])
                self.assertEqual(e2e.read_bytes(self.program.journal_path), b"")
                # Nothing was changed, so nothing was saved; UDP 161 was not opened either.
                self.assertFalse(self.program.config_path.exists())
                traffic.hold_port(161).close()
                # Once the port is free, the next start runs (what the service's retry relies on).
                holder.close()
                self.start()
                self.stop()

    def test_second_copy_with_its_own_data_folder_cannot_share_the_ports(self):
        self.start()
        second = e2e.NativeProgram()
        self.addCleanup(second.cleanup)
        result = second.run()
        self.assertEqual(result.returncode, 3)
        self.assertEqual(second.log()[-2:], [
            "Bind failed on UDP 162 (Traps). Run as admin or free the port.",
            traffic.held_by(162, self.program.process.pid, "vextral")])
        # Every trap reaches the first copy, which runs on undisturbed.
        for number in range(1, 4):
            e2e.send_udp(b"trap %d" % number)
            self.wait_for_traps(number)
        log = self.stop()
        self.assertEqual(len(e2e.journal_entries(self.program.journal_path)), 3)
        traffic.assert_server_run(self, log, [RECEIVED] * 3)
        self.assertEqual(e2e.read_bytes(second.journal_path), b"")

    def test_taken_agent_port_leaves_traps_running(self):
        for share in (False, True):
            with self.subTest(share=share):
                holder = self.new_program_with_port_taken(161, share)
                self.start(with_listener=False)
                e2e.send_udp(self.datagrams["v2c-coldStart-minimal"])
                self.wait_for_traps(1)
                log = self.stop()
                traffic.assert_journal_bytes(
                    self, self.program.journal_path,
                    [("127.0.0.1", traffic.BLOCKS["v2c-coldStart-minimal"])])
                traffic.assert_server_run(self, log, [RECEIVED], with_listener=False,
                                          agent_holder=traffic.held_by_this_suite(161))
                holder.close()

    def test_dual_stack_holder_is_found_in_the_ipv6_table(self):
        # A socket on [::]:162 that takes IPv4 as well holds the port too; the kernel lists it
        # among the IPv6 sockets alone.
        holder = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
        self.addCleanup(holder.close)
        holder.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        holder.bind(("::", 162))
        self.assertEqual(self.program.run().returncode, 3)
        self.assertEqual(self.program.log()[2:], [
            "Starting server...", "Bind failed on UDP 162 (Traps). Run as admin or free the port.",
            traffic.held_by_this_suite(162)])

    def test_why_the_server_did_not_start_is_on_stderr(self):
        # The service's journal shows stderr alone: the cause, the holder when it can be seen
        # and how to find it otherwise; an ordinary user without the right to low ports is told
        # that instead.
        in_use = b"vextral: the server did not start: UDP 162 is in use by another program"
        how = b"vextral: ss -ulpn 'sport = :162' shows which"
        holder = traffic.hold_port(162)
        self.addCleanup(holder.close)
        result = self.program.run()
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stderr.splitlines(), [
            in_use, b"vextral: " + traffic.held_by_this_suite(162).encode(), how])
        holder.close()
        user = e2e.NativeProgram(user=NOBODY)
        self.addCleanup(user.cleanup)
        result = user.run()
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stderr.splitlines(), [
            b"vextral: the server did not start: UDP 162 is not allowed to this user (a port "
            b"below 1024 needs root or CAP_NET_BIND_SERVICE)"])

    def test_ordinary_user_is_told_only_of_its_own_processes(self):
        # Linux shows an ordinary user the descriptors of that user's own processes alone. The
        # namespace lets every user bind ports below 1024, so each bind here fails because of
        # its holder, not for want of rights.
        if Path("/proc/self/uid_map").read_text().split()[:2] != ["0", "0"]:
            self.skipTest("needs the real root to run the program as another user")
        allow_low_ports_for_everyone(self)
        first = e2e.NativeProgram(user=NOBODY)
        self.addCleanup(first.cleanup)
        first.start()
        first.wait_for_log("Server started.")
        second = e2e.NativeProgram(user=NOBODY)
        self.addCleanup(second.cleanup)
        self.assertEqual(second.run().returncode, 3)
        self.assertEqual(second.log()[2:], [
            "Starting server...", "Bind failed on UDP 162 (Traps). Run as admin or free the port.",
            traffic.held_by(162, first.process.pid, "vextral")])
        self.assertEqual(first.stop(), 0)

        # Held by this suite (root): the holder is not named.
        holder = traffic.hold_port(162)
        self.addCleanup(holder.close)
        third = e2e.NativeProgram(user=NOBODY)
        self.addCleanup(third.cleanup)
        self.assertEqual(third.run().returncode, 3)
        self.assertEqual(third.log()[2:], [
            "Starting server...", "Bind failed on UDP 162 (Traps). Run as admin or free the port."])

    def stderr_lines(self):
        return self.program.process.stderr.read().splitlines()

    def test_journal_failures_are_reported_once_per_run(self):
        # SNMP.txt made unusable while the server runs: first a folder in its place, then a FIFO
        # whose reader has stopped reading. Each run of failures is told once, in the event log
        # and on stderr; a FIFO stalls nothing, so the stop still comes at once.
        self.start()
        journal = self.program.journal_path
        self.send_and_wait(1, "v2c-coldStart-minimal")
        journal.unlink()
        journal.mkdir()
        self.send_and_wait(3, "v2c-alltypes", "v2c-linkUp-mibnames")
        journal.rmdir()
        self.send_and_wait(4, "v1-linkDown-ifIndex3")
        traffic.assert_journal_bytes(self, journal,
                                     [("127.0.0.1", traffic.BLOCKS["v1-linkDown-ifIndex3"])])
        journal.unlink()
        os.mkfifo(journal)
        reader = os.open(journal, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        writer = os.open(journal, os.O_WRONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, writer)
        try:
            while True:  # a full pipe: a blocking write into it would never return
                os.write(writer, bytes(4096))
        except BlockingIOError:
            pass
        self.send_and_wait(5, "v2c-coldStart-minimal")
        log = self.stop()
        resumed = "Journal writing resumed; 2 entries could not be written."
        failed = [RECEIVED, JOURNAL_FAILED, RECEIVED, RECEIVED, resumed, RECEIVED, JOURNAL_FAILED,
                  RECEIVED]
        traffic.assert_server_run(self, log, failed)
        self.assertEqual(self.stderr_lines(),
                         [b"vextral: " + line.encode() for line in (JOURNAL_FAILED, resumed,
                                                                     JOURNAL_FAILED)])

    def test_full_disk_tears_no_entry(self):
        # The data folder on a 1 MiB tmpfs: filled up, two traps whose entries do not fit, then
        # room again and two more. What could not be written whole is not in SNMP.txt at all,
        # and the entries after it start on their own line; log.txt likewise holds whole lines.
        e2e.mount_tmpfs(self, self.program.data_dir)
        listener = e2e.udp_listener()
        self.addCleanup(listener.close)
        self.start(traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))

        def handled(*labels_or_args):
            # The forwarded copy leaves once the journal entry is done; its log line follows.
            for item in labels_or_args:
                if isinstance(item, str):
                    e2e.send_udp(self.datagrams[item])
                else:
                    result = traffic.run_snmp(item, self.program.root)
                    self.assertEqual(result.returncode, 0, result.stderr)
                listener.recvfrom(65536)

        handled("v2c-coldStart-minimal")
        self.wait_for_traps(1)
        filler = e2e.fill_file_system(self.program.data_dir)
        # An entry longer than a page can never fit in what is left of SNMP.txt's last one.
        big = ["snmptrap", "-v", "2c", "-c", "public", "udp:127.0.0.1:162", "0",
               "1.3.6.1.4.1.99999.0.9", "1.3.6.1.4.1.99999.9.1", "s", "x" * 6000]
        handled(big, big)
        filler.unlink()
        handled("v2c-linkUp-mibnames", "v1-linkDown-ifIndex3")
        self.assertEqual(self.program.stop(), 0)
        traffic.assert_journal_bytes(
            self, self.program.journal_path,
            [("127.0.0.1", traffic.BLOCKS[label])
             for label in ("v2c-coldStart-minimal", "v2c-linkUp-mibnames", "v1-linkDown-ifIndex3")])
        log = self.program.log()  # every line whole, or this fails
        self.assertEqual(log[-1], "Server stopped.")
        self.assertGreaterEqual(log.count(RECEIVED), 3)
        # Once space is back, the first entry written says what the full disk cost.
        resumed = "Journal writing resumed; 2 entries could not be written."
        self.assertEqual(log.count(resumed), 1)
        self.assertEqual(log[log.index(resumed) + 1], RECEIVED)
        self.assertEqual(self.stderr_lines(), [b"vextral: " + line.encode()
                                               for line in (JOURNAL_FAILED, resumed)])

    def send_and_wait(self, count, *labels):
        for label in labels:
            e2e.send_udp(self.datagrams[label])
        self.wait_for_traps(count)


if __name__ == "__main__":
    e2e.main()
