"""The real Vextral.exe under Wine at its main work: real traps from net-snmp's snmptrap and raw
datagrams on UDP 162 and 161, the bytes of SNMP.txt and log.txt, forwarding, the loop guard, and
ports held by another program. The server starts as the main window opens and stops as it
closes, as for a user."""
import select
import shutil
import socket
import subprocess
import unittest

import e2e_support as e2e
import server_traffic as traffic
from native_server import without_request_id

try:  # the main window's harness (Xvfb, private prefix, window driver)
    import gui_support as gui
except ImportError:
    gui = None

CONFIG_LINE = "No config.xml found (or empty). Using defaults."
MIB_LINE = "MIBs loaded. OID mappings: 0"
RECEIVED = "Trap received (127.0.0.1)."
NOTED = "Datagram on UDP 161 from 127.0.0.1."
JOURNAL_FAILED = "Journal write failed: SNMP.txt could not be written."


@unittest.skipIf(gui is None, "needs the main window's test harness")
class WindowsServer(unittest.TestCase):
    def open_session(self, name, config=None):
        session = gui.Session(name)
        session.__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        if config is not None:
            session.data_dir.mkdir(parents=True, exist_ok=True)
            session.config_path.write_bytes(config)
        return session

    def log(self, session):
        return e2e.log_messages(session.log_path)

    def wait_for_log(self, session, message, count=1, timeout=e2e.WAIT_BOUND):
        e2e.wait_for(lambda: self.log(session).count(message) >= count, timeout,
                     what=f"log line {message!r} x{count}")

    def start(self, session):
        session.start_program()
        self.wait_for_log(session, "Server started.")
        self.wait_for_log(session, "Trap thread started (UDP 162).")

    def close(self, session, config_line):
        """Closes the main window; the server's lines between start-up's and "Config saved."."""
        self.assertEqual(session.close_program(), 0)
        log = self.log(session)
        self.assertEqual(log[:2], [config_line, MIB_LINE])
        self.assertEqual(log[-1], "Config saved.")
        return log[2:-1]

    def test_traps_from_snmptrap_and_raw_datagrams_are_journaled_logged_and_forwarded(self):
        listener = e2e.udp_listener()
        self.addCleanup(listener.close)
        session = self.open_session("server-traffic",
                                    traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))
        self.start(session)
        self.wait_for_log(session, "Listener thread started (UDP 161).")
        commands = traffic.snmp_commands()
        expected_entries = []
        received = 0

        def expect_forwarded(count):
            for _ in range(count):
                forwarded.append(listener.recvfrom(65536)[0])

        forwarded = []
        for label in traffic.TRAP_LABELS:
            with self.subTest(label=label):
                result = traffic.run_snmp(commands[label], session.workdir)
                self.assertEqual(result.returncode, 0, result.stderr)
            expect_forwarded(1)
            expected_entries.append(("127.0.0.1", traffic.BLOCKS[label]))
            received += 1

        # An inform with two retries: three sends, none answered, each journaled, the first
        # explained.
        result = traffic.run_snmp(traffic.inform_command(commands), session.workdir)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"Timeout", result.stderr)
        expect_forwarded(3)
        expected_entries += [("127.0.0.1", traffic.BLOCKS["v2c-inform-linkDown"])] * 3
        informs = received, received + 3
        received += 3

        raw = [b"", b"plain text, not SNMP\r\n", bytes(range(256)) * 255 + bytes(227)]
        for payload in raw:
            e2e.send_udp(payload)
            expect_forwarded(1)
            self.assertEqual(forwarded[-1], payload)
            expected_entries.append(("127.0.0.1", traffic.NOT_DECODED))
            received += 1

        # Each log line follows its datagram's forwarding.
        self.wait_for_log(session, RECEIVED, count=received)
        # UDP 161: noted; a datagram too long for its buffer is dropped without a word.
        e2e.send_udp(b"get", port=161)
        self.wait_for_log(session, NOTED)
        e2e.send_udp(bytes(4097), port=161)
        e2e.send_udp(b"after", port=161)
        self.wait_for_log(session, NOTED, count=2)

        log = self.close(session, "Config loaded.")
        traffic.assert_journal_bytes(self, session.journal_path, expected_entries)
        lines = traffic.trap_lines(("127.0.0.1", informs[0] <= i < informs[1])
                                   for i in range(received))
        traffic.assert_server_run(self, log, lines + [NOTED] * 2)

    def test_bursts_are_written_and_forwarded_as_one_at_a_time(self):
        # What the receiver takes in batches: every entry, byte for byte, and every line in the
        # order sent, and the copies forwarded unchanged in that order.
        listener = traffic.burst_listener()
        self.addCleanup(listener.close)
        session = self.open_session(
            "server-bursts", traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))
        self.start(session)
        self.wait_for_log(session, "Listener thread started (UDP 161).")
        payloads, blocks = traffic.burst(e2e.load_datagrams())
        traffic.send_in_bursts(payloads, lambda: self.log(session).count(RECEIVED))
        forwarded = [listener.recvfrom(65536)[0] for _ in payloads]
        self.wait_for_log(session, RECEIVED, count=len(payloads))
        log = self.close(session, "Config loaded.")
        self.assertEqual(forwarded, payloads)
        traffic.assert_journal_bytes(self, session.journal_path,
                                     [("127.0.0.1", block) for block in blocks])
        inform = e2e.load_datagrams()["v2c-inform-linkDown"]
        traffic.assert_server_run(
            self, log, traffic.trap_lines(("127.0.0.1", payload == inform) for payload in payloads))

    def test_informs_of_two_senders_are_explained_once_each(self):
        # Two snmpinform at once, each from an address of its own and trying three times.
        session = self.open_session("server-informs")
        self.start(session)
        self.wait_for_log(session, "Listener thread started (UDP 161).")
        commands = traffic.snmp_commands()
        senders = ["127.0.0.2", "127.0.0.3"]
        runs = [subprocess.Popen(traffic.inform_command(commands, source=sender),
                                 env=traffic.snmp_env(session.workdir),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for sender in senders]
        for run in runs:
            self.assertIn(b"Timeout", run.communicate(timeout=e2e.WAIT_BOUND)[1])
        for sender in senders:
            self.wait_for_log(session, f"Trap received ({sender}).", count=3)
        log = self.close(session, CONFIG_LINE)
        order = traffic.received_senders(log)
        self.assertEqual(sorted(order), sorted(senders * 3))
        traffic.assert_journal_bytes(
            self, session.journal_path,
            [(sender, traffic.BLOCKS["v2c-inform-linkDown"]) for sender in order])
        traffic.assert_server_run(self, log, traffic.trap_lines((s, True) for s in order))

    def test_datagrams_the_system_dropped_are_told_at_the_stop(self):
        # A burst faster than the receiver overflows its queue. Windows counts receive errors
        # of every port alone; Wine takes them from this namespace's kernel, where only this
        # test's traffic runs, so they are exactly what the trap socket dropped.
        session = self.open_session("server-drops")
        self.start(session)
        self.wait_for_log(session, "Listener thread started (UDP 161).")
        errors_before = traffic.udp_in_errors()
        sent = traffic.overflow_queue(162, bytes(8000))
        dropped = traffic.settled_drops(162, sent, lambda: self.log(session).count(RECEIVED))
        self.assertGreater(dropped, 0)
        self.assertEqual(traffic.udp_in_errors() - errors_before, dropped)
        log = self.close(session, CONFIG_LINE)
        told = f"Warning: the system dropped {dropped} UDP datagrams (all ports) while the server ran."
        traffic.assert_server_run(self, log, [RECEIVED] * (sent - dropped), told_at_stop=told)
        self.assertEqual(len(e2e.journal_entries(session.journal_path)), sent - dropped)

    def test_stop_during_a_burst_handles_or_counts_what_was_queued(self):
        # The Stop button pressed while a burst waits in the queue: each datagram sent is
        # journaled, counted as discarded by the stop, or dropped by the system (whose count
        # Wine takes from this namespace's kernel, where only this test's traffic runs).
        session = self.open_session("server-stop-burst")
        self.start(session)
        self.wait_for_log(session, "Listener thread started (UDP 161).")
        errors_before = traffic.udp_in_errors()
        sent = 3000
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            for _ in range(sent):
                sender.sendto(b"burst", ("127.0.0.1", 162))
        session.click(gui.MAIN, "#100")
        self.wait_for_log(session, "Server stopped.")
        dropped = traffic.udp_in_errors() - errors_before
        log = self.log(session)
        tail = [line for line in log[log.index("Stopping server..."):]
                if line != "Listener thread stopped (UDP 161)."]
        discarded = 0
        if tail[-3].startswith("Stopping discarded "):
            discarded = int(tail[-3].split()[2])
            self.assertEqual(tail[-3], f"Stopping discarded {discarded} traps still queued on "
                             "UDP 162.")
        self.assertEqual(tail[-2:], ["Trap thread stopped.", "Server stopped."])
        entries = len(e2e.journal_entries(session.journal_path))
        self.assertEqual(log.count(RECEIVED), entries)
        self.assertEqual(entries + discarded + dropped, sent)
        self.close(session, CONFIG_LINE)

    def test_forwarding_to_the_own_trap_port_is_skipped_with_one_warning(self):
        session = self.open_session("server-loop", traffic.forwarding_config("127.0.0.1", 162))
        self.start(session)
        self.wait_for_log(session, "Listener thread started (UDP 161).")
        # A loop would queue each trap's copy before the next trap: once the fourth is logged,
        # the copies of the first three would be too.
        for number in range(1, 5):
            e2e.send_udp(b"trap %d" % number)
            self.wait_for_log(session, RECEIVED, count=number)
        log = self.close(session, "Config loaded.")
        warning = "Forwarding to this host's own trap port (127.0.0.1:162) is skipped: it would loop."
        self.assertEqual(log.count(warning), 1)
        log.remove(warning)
        self.assertEqual(len(e2e.journal_entries(session.journal_path)), 4)
        traffic.assert_server_run(self, log, [RECEIVED] * 4)

    def test_traps_over_ipv6_are_journaled_logged_forwarded_and_looped_back_never(self):
        """Wine's sockets reach the Linux kernel's: Vextral.exe binds [::]:162 beside 0.0.0.0:162,
        takes a real snmptrap over udp6:[::1], forwards to an IPv6 address and guards ::1:162."""
        listener = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
        self.addCleanup(listener.close)
        listener.bind(("::1", 0))
        listener.settimeout(20)
        session = self.open_session("server-ipv6",
                                    traffic.forwarding_config("::1", listener.getsockname()[1]))
        self.start(session)
        command = ["udp6:[::1]:162" if a == "udp:127.0.0.1:162" else a
                   for a in traffic.snmp_commands()["v2c-alltypes"]]
        result = traffic.run_snmp(command, session.workdir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.wait_for_log(session, "Trap received (::1).")
        forwarded, _ = listener.recvfrom(65536)
        e2e.send_udp(b"over ipv4")
        self.wait_for_log(session, RECEIVED)
        self.assertEqual(listener.recvfrom(100)[0], b"over ipv4")
        log = self.close(session, "Config loaded.")
        # The recorded message but for its random request-id.
        self.assertEqual(without_request_id(forwarded),
                         without_request_id(e2e.load_datagrams()["v2c-alltypes"]))
        traffic.assert_server_run(self, log, ["Trap received (::1).", RECEIVED])
        entries = e2e.journal_entries(session.journal_path)
        self.assertEqual([sender for sender, _ in entries], ["::1", "127.0.0.1"])
        self.assertEqual(entries[0][1], traffic.BLOCKS["v2c-alltypes"])

        loop = self.open_session("server-ipv6-loop", traffic.forwarding_config("::1", 162))
        self.start(loop)
        # A loop would queue each trap's copy before the next trap: once the fourth is logged,
        # the copies of the first three would be too.
        with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as sender:
            for number in range(1, 5):
                sender.sendto(b"trap %d" % number, ("::1", 162))
                self.wait_for_log(loop, "Trap received (::1).", count=number)
        log = self.close(loop, "Config loaded.")
        warning = "Forwarding to this host's own trap port ([::1]:162) is skipped: it would loop."
        self.assertEqual(log.count(warning), 1)
        self.assertEqual(len(e2e.journal_entries(loop.journal_path)), 4)

    def test_forwarding_to_an_own_address_is_skipped_and_to_a_group_is_sent(self):
        # The interface list decides: an address added to lo is this host's own, a group
        # address is not, and the copies sent there are not looped back to the trap socket.
        traffic.add_own_address(self)
        route = traffic.MulticastRoute(self)
        own = traffic.forwarding_config(traffic.OWN_ADDRESS, 162)
        session = self.open_session("server-own-and-group", own)
        self.start(session)
        e2e.send_udp(b"trap 1")
        self.wait_for_log(session, RECEIVED)
        warning = (f"Forwarding to this host's own trap port ({traffic.OWN_ADDRESS}:162) is "
                   "skipped: it would loop.")
        self.wait_for_log(session, warning)
        self.assertEqual(session.close_program(), 0)

        session.config_path.write_bytes(traffic.forwarding_config(traffic.GROUP, 162))
        before = len(self.log(session))
        session.start_program()
        self.wait_for_log(session, "Server started.", count=2)
        self.wait_for_log(session, "Trap thread started (UDP 162).", count=2)
        # A copy that came back would be received and sent again before the next trap's copy.
        for number, payload in enumerate([b"trap 2", b"trap 3", b"trap 4"], 1):
            e2e.send_udp(payload)
            self.assertEqual(route.sent_to_group(162, 1), [payload])
            self.wait_for_log(session, RECEIVED, count=1 + number)
        self.assertEqual(session.close_program(), 0)
        log = self.log(session)
        self.assertEqual(log.count(warning), 1)
        self.assertEqual(log[before], "Config loaded.")
        traffic.assert_server_run(self, log[before + 2:-1], [RECEIVED] * 3)
        self.assertEqual(len(e2e.journal_entries(session.journal_path)), 4)

    def test_taken_trap_port_abandons_the_start_and_the_button_retries(self):
        session = self.open_session("server-162-taken")
        # A holder that offers to share the port: the program's exclusive bind still fails,
        # where a bind with SO_REUSEADDR would join it and split the traps between the two.
        holder = traffic.hold_port(162, share=True)
        session.start_program()
        self.wait_for_log(session,
                          "Bind failed on UDP 162 (Traps). Run as admin or free the port.")
        self.assertEqual(session.start_caption(), "Start server")
        traffic.hold_port(161).close()  # UDP 161 was not opened either
        holder.close()
        session.click(gui.MAIN, "#100")
        self.wait_for_log(session, "Server started.")
        # The threads' lines may follow "Server started.": a trap sent before them would come
        # in between.
        self.wait_for_log(session, "Trap thread started (UDP 162).")
        self.wait_for_log(session, "Listener thread started (UDP 161).")
        self.assertEqual(session.start_caption(), "Stop server")
        e2e.send_udp(b"trap")
        self.wait_for_log(session, RECEIVED)
        log = self.close(session, CONFIG_LINE)
        self.assertEqual(log[:2], ["Starting server...",
                                   "Bind failed on UDP 162 (Traps). Run as admin or free the port."])
        traffic.assert_server_run(self, log[2:], [RECEIVED])

    def test_taken_agent_port_leaves_traps_running(self):
        session = self.open_session("server-161-taken")
        holder = traffic.hold_port(161, share=True)
        self.addCleanup(holder.close)
        self.start(session)
        self.assertEqual(session.start_caption(), "Stop server")
        e2e.send_udp(b"trap")
        self.wait_for_log(session, RECEIVED)
        log = self.close(session, CONFIG_LINE)
        traffic.assert_server_run(self, log, [RECEIVED], with_listener=False)

    def hold_in_wine(self, session, port, name):
        """A Wine program of the session holding the port under the file name `name`; the
        process and its id. It lets go when release() is called or the test ends."""
        program = session.workdir / name
        shutil.copyfile(gui.build_dir() / "tests" / "e2e" / "vextral_port_holder.exe", program)
        holder = subprocess.Popen(["wine", str(program), str(port)], env=session.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.release, holder)
        if not select.select([holder.stdout], [], [], e2e.WAIT_BOUND)[0]:
            raise AssertionError(f"{name} said nothing within 60 s")
        answer = holder.stdout.readline().split()
        self.assertEqual(answer[:1], ["holding"], f"{name} on UDP {port}")
        return holder, int(answer[1])

    @staticmethod
    def release(holder):
        if holder.poll() is None:
            holder.stdin.close()
            holder.wait(timeout=e2e.WAIT_BOUND)
        holder.stdout.close()

    def test_holder_of_a_taken_port_is_named(self):
        # Wine names the owners of its own programs' sockets alone: each holder is a Wine
        # program, first under the Windows SNMP Trap service's file name.
        session = self.open_session("server-held-by")
        service, service_id = self.hold_in_wine(session, 162, "snmptrap.exe")
        named_service = traffic.held_by(162, service_id, "snmptrap.exe")
        session.start_program()
        self.wait_for_log(session, named_service)
        self.assertEqual(session.start_caption(), "Start server")
        self.release(service)
        _, agent_id = self.hold_in_wine(session, 161, "vextral_port_holder.exe")
        session.click(gui.MAIN, "#100")
        self.wait_for_log(session, "Server started.")
        e2e.send_udp(b"trap")
        self.wait_for_log(session, RECEIVED)
        log = self.close(session, CONFIG_LINE)
        self.assertEqual(log[:3], ["Starting server...",
                                   "Bind failed on UDP 162 (Traps). Run as admin or free the port.",
                                   named_service])
        traffic.assert_server_run(
            self, log[3:], [RECEIVED], with_listener=False,
            agent_holder=traffic.held_by(161, agent_id, "vextral_port_holder.exe"))

    def test_journal_failures_are_reported_once_per_run(self):
        # A folder in SNMP.txt's place while the server runs: the first failure is logged, the
        # next is not, and once the folder is gone the entries come again.
        session = self.open_session("server-journal-blocked")
        self.start(session)
        self.wait_for_log(session, "Listener thread started (UDP 161).")
        datagrams = e2e.load_datagrams()
        e2e.send_udp(datagrams["v2c-coldStart-minimal"])
        self.wait_for_log(session, RECEIVED)
        session.journal_path.unlink()
        session.journal_path.mkdir()
        for count in (2, 3):
            e2e.send_udp(datagrams["v2c-alltypes"])
            self.wait_for_log(session, RECEIVED, count=count)
        session.journal_path.rmdir()
        e2e.send_udp(datagrams["v2c-linkUp-mibnames"])
        self.wait_for_log(session, RECEIVED, count=4)
        log = self.close(session, CONFIG_LINE)
        traffic.assert_journal_bytes(self, session.journal_path,
                                     [("127.0.0.1", traffic.BLOCKS["v2c-linkUp-mibnames"])])
        traffic.assert_server_run(self, log,
                                  [RECEIVED, JOURNAL_FAILED, RECEIVED, RECEIVED,
                                   "Journal writing resumed; 2 entries could not be written.",
                                   RECEIVED])

    def test_full_disk_tears_no_entry(self):
        # The data folder on a 1 MiB tmpfs, filled up: an entry that does not fit is cut back
        # through the second handle, so the entries after it start on their own line.
        listener = e2e.udp_listener()
        self.addCleanup(listener.close)
        session = self.open_session("server-full-disk")
        e2e.mount_tmpfs(self, session.data_dir)
        session.config_path.write_bytes(
            traffic.forwarding_config("127.0.0.1", listener.getsockname()[1]))
        self.start(session)
        datagrams = e2e.load_datagrams()

        def handled(*labels_or_args):
            # The forwarded copy leaves once the journal entry is done; its log line follows.
            for item in labels_or_args:
                if isinstance(item, str):
                    e2e.send_udp(datagrams[item])
                else:
                    result = traffic.run_snmp(item, session.workdir)
                    self.assertEqual(result.returncode, 0, result.stderr)
                listener.recvfrom(65536)

        handled("v2c-coldStart-minimal")
        self.wait_for_log(session, RECEIVED)
        filler = e2e.fill_file_system(session.data_dir)
        big = ["snmptrap", "-v", "2c", "-c", "public", "udp:127.0.0.1:162", "0",
               "1.3.6.1.4.1.99999.0.9", "1.3.6.1.4.1.99999.9.1", "s", "x" * 6000]
        handled(big, big)
        filler.unlink()
        handled("v2c-linkUp-mibnames", "v1-linkDown-ifIndex3")
        self.assertEqual(session.close_program(), 0)
        traffic.assert_journal_bytes(
            self, session.journal_path,
            [("127.0.0.1", traffic.BLOCKS[label])
             for label in ("v2c-coldStart-minimal", "v2c-linkUp-mibnames", "v1-linkDown-ifIndex3")])
        log = self.log(session)  # every line whole, or this fails
        self.assertEqual(log[-1], "Config saved.")
        self.assertGreaterEqual(log.count(RECEIVED), 3)
        self.assertLessEqual(log.count(JOURNAL_FAILED), 1)


if __name__ == "__main__":
    e2e.main()
