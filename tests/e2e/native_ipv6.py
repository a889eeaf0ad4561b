"""The headless vextral over IPv6, beside IPv4: real traps from net-snmp's snmptrap and
snmpinform to [::1]:162, bursts of both families, forwarding to IPv6 addresses and its loop
guard, a link-local sender, a host without IPv6 and a taken IPv6 port."""
import socket
import subprocess
import unittest

import e2e_support as e2e
import server_traffic as traffic
import native_server

OWN_ADDRESS6 = "2001:db8::25"  # documentation range, this namespace's lo only


def send_udp6(payload, host="::1", port=162, scope=0):
    with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as sender:
        sender.sendto(payload, (host, port, 0, scope))
        return sender.getsockname()[1]


def udp6_listener(host="::1"):
    listener = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
    listener.bind((host, 0))
    listener.settimeout(10)
    return listener


def tlv(tag, body):
    assert len(body) < 128
    return bytes([tag, len(body)]) + body


def oid(text):
    parts = [int(p) for p in text.split(".")]
    body = bytes([40 * parts[0] + parts[1]])
    for part in parts[2:]:
        chunk = [part & 0x7F]
        while part > 0x7F:
            part >>= 7
            chunk.insert(0, 0x80 | (part & 0x7F))
        body += bytes(chunk)
    return tlv(0x06, body)


def labelled_trap(label):
    """A v2c trap whose one string varbind is label, so that its entry shows which it is."""
    varbinds = (tlv(0x30, oid("1.3.6.1.2.1.1.3.0") + tlv(0x43, b"\x00")) +
                tlv(0x30, oid("1.3.6.1.6.3.1.1.4.1.0") + oid("1.3.6.1.4.1.99999.0.1")) +
                tlv(0x30, oid("1.3.6.1.4.1.99999.1") + tlv(0x04, label)))
    pdu = tlv(0xA7, tlv(0x02, b"\x01") + tlv(0x02, b"\x00") + tlv(0x02, b"\x00") +
              tlv(0x30, varbinds))
    return tlv(0x30, tlv(0x02, b"\x01") + tlv(0x04, b"public") + pdu)


def ipv6_commands(label):
    """The recorded snmptrap command of label, aimed at udp6:[::1]:162."""
    return ["udp6:[::1]:162" if a == "udp:127.0.0.1:162" else a
            for a in traffic.snmp_commands()[label]]


class Ipv6Server(unittest.TestCase):
    # The IPv4 suite's own start, stop and waits; not its tests.
    setUp = native_server.HeadlessServer.setUp
    start = native_server.HeadlessServer.start
    stop = native_server.HeadlessServer.stop
    wait_for_traps = native_server.HeadlessServer.wait_for_traps

    def add_own_address6(self):
        subprocess.run(["ip", "addr", "add", f"{OWN_ADDRESS6}/128", "dev", "lo", "nodad"],
                       check=True)
        self.addCleanup(subprocess.run,
                        ["ip", "addr", "del", f"{OWN_ADDRESS6}/128", "dev", "lo"])

    def test_snmptrap_v2c_and_v1_and_an_inform_over_ipv6(self):
        self.start()
        labels = ["v2c-alltypes", "v1-linkDown-ifIndex3"]
        for number, label in enumerate(labels, 1):
            result = traffic.run_snmp(ipv6_commands(label), self.program.root)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.wait_for_traps(number, "::1")
        inform = traffic.inform_command(traffic.snmp_commands(), retries=0)
        inform = ["udp6:[::1]:162" if a == "udp:127.0.0.1:162" else a for a in inform]
        traffic.run_snmp(inform, self.program.root)
        self.wait_for_traps(3, "::1")
        log = self.stop()
        traffic.assert_journal_bytes(
            self, self.program.journal_path,
            [("::1", traffic.BLOCKS[label]) for label in labels + ["v2c-inform-linkDown"]])
        traffic.assert_server_run(
            self, log, ["Trap received (::1)."] * 3 + [traffic.inform_explained("::1")])

    def test_bursts_of_both_families_are_each_handled_once_in_order(self):
        self.start()
        count = 200
        for number in range(count):
            e2e.send_udp(labelled_trap(b"v4 %03d" % number))
            send_udp6(labelled_trap(b"v6 %03d" % number))
        self.wait_for_traps(count)
        self.wait_for_traps(count, "::1")
        self.stop()
        data = e2e.read_bytes(self.program.journal_path)
        self.assertEqual(data.count(b"FROM: 127.0.0.1\r\r\n"), count)
        self.assertEqual(data.count(b"FROM: ::1\r\r\n"), count)
        # Each sender's traps whole, in its own order.
        for family in (b"v4", b"v6"):
            at = [data.find(b"%s %03d" % (family, n)) for n in range(count)]
            self.assertNotIn(-1, at)
            self.assertEqual(at, sorted(at))

    def test_both_families_are_forwarded_to_ipv6_unchanged(self):
        listener = udp6_listener()
        self.addCleanup(listener.close)
        self.start(traffic.forwarding_config("::1", listener.getsockname()[1]))
        payload = bytes(range(256)) * 4
        e2e.send_udp(payload)
        send_udp6(payload)
        for _ in range(2):
            self.assertEqual(listener.recvfrom(65536)[0], payload)
        self.stop("Config loaded.")

    def test_loop_guard_covers_ipv6_and_another_port_is_sent(self):
        self.add_own_address6()
        for ip in ("::1", OWN_ADDRESS6, "::ffff:127.0.0.1"):
            with self.subTest(ip=ip):
                self.program = e2e.NativeProgram()
                self.addCleanup(self.program.cleanup)
                self.start(traffic.forwarding_config(ip, 162))
                # A loop would queue each trap's copy before the next trap: once the fourth is
                # logged, the copies of the first three would be too.
                for number in range(1, 5):
                    send_udp6(b"trap %d" % number)
                    self.wait_for_traps(number, "::1")
                log = self.stop("Config loaded.")
                shown = "127.0.0.1" if ip.startswith("::ffff:") else f"[{ip}]"
                warning = (f"Forwarding to this host's own trap port ({shown}:162) is skipped: "
                           "it would loop.")
                self.assertEqual(log.count(warning), 1)
                self.assertEqual(len(e2e.journal_entries(self.program.journal_path)), 4)
        listener = udp6_listener(OWN_ADDRESS6)
        self.addCleanup(listener.close)
        self.program = e2e.NativeProgram()
        self.addCleanup(self.program.cleanup)
        self.start(traffic.forwarding_config(OWN_ADDRESS6, listener.getsockname()[1]))
        send_udp6(b"relayed", host=OWN_ADDRESS6)
        self.assertEqual(listener.recvfrom(100)[0], b"relayed")
        self.wait_for_traps(1, OWN_ADDRESS6)
        self.stop("Config loaded.")

    def test_link_local_sender_is_written_with_its_interface(self):
        subprocess.run(["ip", "addr", "add", "fe80::25/64", "dev", "lo", "nodad"], check=True)
        self.addCleanup(subprocess.run, ["ip", "addr", "del", "fe80::25/64", "dev", "lo"])
        index = socket.if_nametoindex("lo")
        self.start()
        with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as sender:
            sender.bind(("fe80::25", 0, 0, index))
            sender.sendto(b"scoped", ("fe80::25", 162, 0, index))
        sender_text = "fe80::25%lo"
        self.wait_for_traps(1, sender_text)
        self.stop()
        self.assertIn(f"FROM: {sender_text}".encode(),
                      e2e.read_bytes(self.program.journal_path))

    def test_host_without_ipv6_runs_on_ipv4_and_says_so_once(self):
        for name in ("all", "default", "lo"):
            path = f"/proc/sys/net/ipv6/conf/{name}/disable_ipv6"
            with open(path) as setting:
                before = setting.read()
            with open(path, "w") as setting:
                setting.write("1")
            self.addCleanup(lambda p=path, b=before: open(p, "w").write(b))
        self.start()
        e2e.send_udp(b"still here")
        self.wait_for_traps(1)
        log = self.stop()
        note = "IPv6 is not available; receiving on IPv4 only."
        self.assertEqual(log.count(note), 1)
        log.remove(note)
        traffic.assert_server_run(self, log, ["Trap received (127.0.0.1)."])

    def test_taken_ipv6_trap_port_leaves_ipv4_running(self):
        holder = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
        self.addCleanup(holder.close)
        holder.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        holder.bind(("::", 162))
        self.start()
        e2e.send_udp(b"over ipv4")
        self.wait_for_traps(1)
        log = self.stop()
        warning = "Warning: bind failed on UDP 162 (Traps, IPv6). Receiving traps on IPv4 only."
        self.assertEqual(log.count(warning), 1)
        at = log.index(warning)
        self.assertEqual(log[at + 1], traffic.held_by_this_suite(162))
        del log[at:at + 2]
        traffic.assert_server_run(self, log, ["Trap received (127.0.0.1)."])


if __name__ == "__main__":
    e2e.main()
