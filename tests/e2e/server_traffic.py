"""What the server suites of both builds share: real snmptrap runs, the varbind blocks their
traps must give in SNMP.txt (no MIB files loaded), and checks of the stored bytes."""
import fcntl
import os
import re
import shlex
import socket
import struct
import subprocess
from pathlib import Path

import e2e_support as e2e

NOT_DECODED = ["DECODED VARBINDS: (not decoded)"]
UP = "---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = "
TRAP = "---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = "
LONG_TEXT = "The quick brown fox jumps over the lazy dog 0123456789. " * 6
OWN_ADDRESS = "192.0.2.55"  # documentation range, given to the suite's namespace only
GROUP = "239.1.1.1"  # an administratively scoped multicast group

# label of traps/commands.txt -> the varbind lines of its journal entry.
BLOCKS = {
    "v1-coldStart-novarbinds": NOT_DECODED,
    "v1-linkDown-ifIndex3": [
        "---> [1] 1.3.6.1.2.1.2.2.1.1.3  INTEGER = 3",
        "---> [2] 1.3.6.1.2.1.2.2.1.7.3  INTEGER = 2",
        "---> [3] 1.3.6.1.2.1.2.2.1.8.3  INTEGER = 2"],
    "v1-enterpriseSpecific-mixedtypes": [
        "---> [1] 1.3.6.1.4.1.9586.100.5.1.1  INTEGER = -1",
        '---> [2] 1.3.6.1.4.1.9586.100.5.1.2  OCTET STRING = "VRRP instance VI_1 now MASTER"',
        "---> [3] 1.3.6.1.4.1.9586.100.5.1.3  IpAddress = 203.0.113.254",
        "---> [4] 1.3.6.1.4.1.9586.100.5.1.4  Counter32 = 4294967295",
        "---> [5] 1.3.6.1.4.1.9586.100.5.1.5  Gauge32 = 1000000",
        "---> [6] 1.3.6.1.4.1.9586.100.5.1.6  TimeTicks = 360000",
        "---> [7] 1.3.6.1.4.1.9586.100.5.1.7  OID = 1.3.6.1.2.1.1.1.0"],
    "v1-binary-empty-decimal-octets": [
        "---> [1] 1.3.6.1.4.1.2021.251.1  OCTET STRING = 0x00017F80FEFF",
        "---> [2] 1.3.6.1.4.1.2021.251.2  OCTET STRING = 0x",
        "---> [3] 1.3.6.1.4.1.2021.251.3  OCTET STRING = 0x0A141EFF",
        "---> [4] 1.3.6.1.4.1.2021.251.4  NULL = NULL"],
    "v2c-coldStart-minimal": [UP + "0", TRAP + "1.3.6.1.6.3.1.1.5.1"],
    "v2c-linkUp-mibnames": [
        UP + "987654", TRAP + "1.3.6.1.6.3.1.1.5.4",
        "---> [3] 1.3.6.1.2.1.2.2.1.1.2  INTEGER = 2",
        "---> [4] 1.3.6.1.2.1.2.2.1.7.2  INTEGER = 1",
        "---> [5] 1.3.6.1.2.1.2.2.1.8.2  INTEGER = 1",
        '---> [6] 1.3.6.1.2.1.2.2.1.2.2  OCTET STRING = "eth1"'],
    "v2c-alltypes": [
        UP + "4294967295", TRAP + "1.3.6.1.4.1.8072.2.3.0.1",
        "---> [3] 1.3.6.1.4.1.8072.2.3.2.1  INTEGER = 2147483647",
        "---> [4] 1.3.6.1.4.1.8072.2.3.2.2  INTEGER = -2147483648",
        '---> [5] 1.3.6.1.4.1.8072.2.3.2.3  OCTET STRING = "hello world"',
        "---> [6] 1.3.6.1.4.1.8072.2.3.2.4  OCTET STRING = 0xDEADBEEF00FF",
        "---> [7] 1.3.6.1.4.1.8072.2.3.2.5  OID = 1.3.6.1.4.1.8072.3.2.10",
        "---> [8] 1.3.6.1.4.1.8072.2.3.2.6  IpAddress = 192.0.2.1",
        "---> [9] 1.3.6.1.4.1.8072.2.3.2.7  Counter32 = 4294967295",
        "---> [10] 1.3.6.1.4.1.8072.2.3.2.8  Gauge32 = 0",
        "---> [11] 1.3.6.1.4.1.8072.2.3.2.9  TimeTicks = 4294967295",
        "---> [12] 1.3.6.1.4.1.8072.2.3.2.10  Counter64 = 18446744073709551615",
        "---> [13] 1.3.6.1.4.1.8072.2.3.2.11  NULL = NULL",
        "---> [14] 1.3.6.1.4.1.8072.2.3.2.12  OCTET STRING = 0x9040"],
    "v2c-counter64-mibtyped": [
        UP + "5000", TRAP + "1.3.6.1.4.1.99999.0.7",
        "---> [3] 1.3.6.1.2.1.31.1.1.1.6.1  Counter64 = 1234567890123",
        "---> [4] 1.3.6.1.2.1.31.1.1.1.10.1  Counter64 = 0",
        "---> [5] 1.3.6.1.2.1.31.1.1.1.15.1  Gauge32 = 10000",
        "---> [6] 1.3.6.1.2.1.2.2.1.10.1  Counter32 = 128"],
    "v2c-utf8-string": [
        UP + "42", TRAP + "1.3.6.1.4.1.99999.0.2",
        "---> [3] 1.3.6.1.4.1.99999.2.1  OCTET STRING = "
        "0x4772C3BCC39F6520E2809320E29C9320E697A5E69CAC"],
    "v2c-long-string-longform-lengths": [
        UP + "31337", TRAP + "1.3.6.1.4.1.99999.0.3",
        f'---> [3] 1.3.6.1.4.1.99999.3.1  OCTET STRING = "{LONG_TEXT}"'],
    "v2c-large-subids-oids": [
        UP + "1", TRAP + "1.3.6.1.4.1.2147483647.0.1",
        "---> [3] 1.3.6.1.4.1.4294967295.1.128.16383.16384.2097151  OID = 2.999.3",
        "---> [4] 1.3.6.1.4.1.4294967295.2  OID = 0.0",
        "---> [5] 1.3.6.1.4.1.4294967295.3  OID = 1.3.6.1.4.1.4294967295"],
    "v2c-opaque-float-double-u64-i64": [
        UP + "100", TRAP + "1.3.6.1.4.1.99999.0.4",
        "---> [3] 1.3.6.1.4.1.99999.4.1  TAG 0x44 = 0x9F780440600000",
        "---> [4] 1.3.6.1.4.1.99999.4.2  TAG 0x44 = 0x9F7908C002000000000000",
        "---> [5] 1.3.6.1.4.1.99999.4.3  TAG 0x44 = 0x9F7B0900FFFFFFFFFFFFFFFF",
        "---> [6] 1.3.6.1.4.1.99999.4.4  TAG 0x44 = 0x9F7A01FB"],
    "v2c-inform-linkDown": [
        UP + "5555", TRAP + "1.3.6.1.6.3.1.1.5.3",
        "---> [3] 1.3.6.1.2.1.2.2.1.1.1  INTEGER = 1",
        "---> [4] 1.3.6.1.2.1.2.2.1.7.1  INTEGER = 1",
        "---> [5] 1.3.6.1.2.1.2.2.1.8.1  INTEGER = 2"],
}

TRAP_LABELS = [label for label in BLOCKS if "inform" not in label]


# Datagrams built here, where snmptrap cannot make them (an OID of more than 128 arcs).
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


def v2c_trap(uptime, trap_oid, request_id=1, varbinds=b""):
    """A v2c trap as snmptrap sends it: sysUpTime, snmpTrapOID, then the given bindings (each
    a SEQUENCE of an OID and a value)."""
    varbinds = tlv(0x30, oid("1.3.6.1.2.1.1.3.0") + integer(uptime, 0x43)) + \
        tlv(0x30, oid("1.3.6.1.6.3.1.1.4.1.0") + oid(trap_oid)) + varbinds
    pdu = tlv(0xA7, integer(request_id) + integer(0) + integer(0) + tlv(0x30, varbinds))
    return tlv(0x30, integer(1) + tlv(0x04, b"public") + pdu)


def snmp_commands():
    """label -> argument list of the recorded snmptrap command, aimed at UDP 162."""
    commands = {}
    text = (Path(e2e.ARGS.testdata) / "traps" / "commands.txt").read_text(encoding="utf-8")
    for line in text.splitlines():
        if "\t" not in line:
            continue
        label, command = line.split("\t", 1)
        args = shlex.split(command)
        args = ["udp:127.0.0.1:162" if a == "udp:127.0.0.1:16200" else a for a in args]
        args = [str(Path(e2e.ARGS.testdata) / "mibs") if a == "tests/data/mibs" else a
                for a in args]
        commands[label] = args
    return commands


def inform_command(commands, retries=2, source=None):
    """net-snmp's snmpinform sending the recorded linkDown inform, tried again `retries` times
    one second apart while no answer comes (none does), from the source address when given."""
    args = ["snmpinform"] + [a for a in commands["v2c-inform-linkDown"][1:] if a != "-Ci"]
    args[args.index("-r") + 1] = str(retries)
    args[args.index("-t") + 1] = "1"
    if source is not None:
        args.insert(1, f"--clientaddr={source}")
    return args


def inform_explained(sender):
    return f"Inform from {sender} is not acknowledged; the sender will repeat it."


def trap_lines(datagrams):
    """The event-log lines of datagrams [(sender, is_inform)] handled in this order within one
    server run: each one's "Trap received" line, the first inform of each sender followed by
    the line that says why it will come again."""
    lines, told = [], set()
    for sender, inform in datagrams:
        lines.append(f"Trap received ({sender}).")
        if inform and sender not in told:
            told.add(sender)
            lines.append(inform_explained(sender))
    return lines


def received_senders(log):
    """The senders of the "Trap received" lines of an event log, in order."""
    return [line[len("Trap received ("):-2] for line in log if line.startswith("Trap received (")]


def socket_drops(port):
    """What the kernel of this namespace counts as dropped by the IPv4 UDP socket bound to the
    port (the last column of /proc/net/udp)."""
    for line in Path("/proc/net/udp").read_text().splitlines()[1:]:
        fields = line.split()
        if int(fields[1].split(":")[1], 16) == port:
            return int(fields[-1])
    raise AssertionError(f"no UDP socket on port {port}")


def udp_in_errors():
    """The UDP receive errors of this namespace, every port's (InErrors of /proc/net/snmp)."""
    rows = [line.split() for line in Path("/proc/net/snmp").read_text().splitlines()
            if line.startswith("Udp:")]
    return int(rows[1][rows[0].index("InErrors")])


def overflow_queue(port, payload, chunk=500, most=40000):
    """Sends the payload to the port, `chunk` times without a pause, until its socket has
    dropped some (or `most` are sent): a receiver that keeps up with one datagram at a time
    falls behind a burst. Returns how many were sent."""
    sent = 0
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        while sent < most and (sent == 0 or socket_drops(port) == 0):
            for _ in range(chunk):
                sender.sendto(payload, ("127.0.0.1", port))
            sent += chunk
    return sent


def settled_drops(port, sent, handled, timeout=e2e.WAIT_BOUND):
    """The socket's drops once each of the `sent` datagrams has been handled (handled() counts
    them) or dropped: the kernel may still be delivering a burst's tail when the send returns."""
    def accounted():
        dropped = socket_drops(port)
        return (dropped,) if handled() + dropped == sent else None
    return e2e.wait_for(accounted, timeout, what=f"{sent} datagrams handled or dropped")[0]


def snmp_env(root):
    """net-snmp's own state (it writes a persistent folder) kept in the test's folder."""
    return dict(os.environ, HOME=str(root), SNMP_PERSISTENT_DIR=str(Path(root) / "snmp"),
                SNMPCONFPATH=str(Path(root) / "snmp"))


def run_snmp(args, root, timeout=e2e.WAIT_BOUND):
    return subprocess.run(args, env=snmp_env(root), capture_output=True, timeout=timeout)


def stored_entry_re(sender, block):
    """One journal entry exactly as stored, its timestamp matched by shape."""
    body = b"".join(re.escape(line.encode("latin-1")) + rb"\r\r\n" for line in block)
    return (e2e.TIMESTAMP.encode() + rb"       FROM: " + re.escape(sender.encode()) +
            rb"\r\r\n" + body + rb"\r\r\n")


def assert_journal_bytes(test, path, expected_entries):
    """SNMP.txt holds exactly these (sender, block) entries, byte for byte, in this order."""
    pattern = b"".join(stored_entry_re(sender, block) for sender, block in expected_entries)
    data = e2e.read_bytes(path)
    test.assertRegex(data, re.compile(b"\\A" + pattern + b"\\Z", re.S))


def burst(datagrams, count=300):
    """count payloads for a burst: the real traps and the inform of BLOCKS in turn, every fifth a
    short text that does not decode; and the varbind block that each one's entry must hold."""
    labels = list(BLOCKS)
    payloads, blocks = [], []
    for i in range(count):
        if i % 5 == 4:
            payloads.append(b"burst datagram %d" % i)
            blocks.append(NOT_DECODED)
        else:
            label = labels[i % len(labels)]
            payloads.append(datagrams[label])
            blocks.append(BLOCKS[label])
    return payloads, blocks


def send_in_bursts(payloads, handled, size=100, timeout=e2e.WAIT_BOUND):
    """Sends the payloads from one socket to UDP 162, `size` of them at a time without a pause,
    each burst once handled() counts all that came before it: the receiver finds them queued
    and takes them in batches, and the queue never holds more than one burst."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        for start in range(0, len(payloads), size):
            e2e.wait_for(lambda: handled() >= start, timeout, what=f"{start} datagrams handled")
            for payload in payloads[start:start + size]:
                sender.sendto(payload, ("127.0.0.1", 162))


def burst_listener():
    """A forwarding target whose queue holds every copy of a burst until the test reads them."""
    listener = e2e.udp_listener()
    listener.setsockopt(socket.SOL_SOCKET, getattr(socket, "SO_RCVBUFFORCE", 33), 8 << 20)
    return listener


def forwarding_config(ip, port, enabled=1):
    """config.xml with forwarding to ip:port (on unless enabled is 0), stored as the program
    stores text: one byte per character."""
    return (f"<config>\r\n  <forwardingEnabled>{enabled}</forwardingEnabled>\r\n"
            f"  <forwardingIp>{ip}</forwardingIp>\r\n"
            f"  <forwardingPort>{port}</forwardingPort>\r\n</config>\r\n").encode("latin-1")


def hold_port(port, share=False):
    """A socket holding UDP port on every interface, like another program: for itself alone, or
    (share) with SO_REUSEADDR, which offers the port to any later bind that sets it too."""
    holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    if share:
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    holder.bind(("0.0.0.0", port))
    return holder


TRAP_SERVICE_ADVICE = (" Stop the Windows SNMP Trap service and keep it from starting again: "
                       "sc stop SNMPTRAP, then sc config SNMPTRAP start= disabled.")


def held_by(port, pid, name):
    """The event-log line that names the holder of a port the program could not bind."""
    advice = TRAP_SERVICE_ADVICE if name.lower() == "snmptrap.exe" else ""
    return f"UDP {port} is held by process {pid} ({name}).{advice}"


def held_by_this_suite(port):
    """held_by for a port that a socket of this suite's own process holds (see hold_port)."""
    return held_by(port, os.getpid(), Path("/proc/self/comm").read_text().rstrip("\n"))


def assert_server_run(test, log, middle, with_listener=True, agent_holder=None,
                      told_at_stop=None):
    """log = one server run: its start lines, then `middle` exactly, then its stop lines.
    agent_holder: the line that names who holds UDP 161, when the program could find it.
    told_at_stop: the drop line that the trap thread writes just before its last one."""
    threads_started = ["Trap thread started (UDP 162)."]
    threads_stopped = ["Trap thread stopped."]
    if with_listener:
        threads_started.append("Listener thread started (UDP 161).")
        threads_stopped.append("Listener thread stopped (UDP 161).")
    opening = ["Starting server..."]
    if not with_listener:
        opening.append("Warning: bind failed on UDP 161 (SNMP). Continuing with 162 only.")
        if agent_holder is not None:
            opening.append(agent_holder)
    start_count = len(opening) + 1 + len(threads_started)
    stop_count = 2 + len(threads_stopped) + (told_at_stop is not None)
    head, body, tail = log[:start_count], log[start_count:-stop_count], log[-stop_count:]
    test.assertEqual(head[:len(opening)], opening)
    # The threads' started lines may come before or after "Server started.".
    test.assertEqual(sorted(head[len(opening):]), sorted(threads_started + ["Server started."]))
    test.assertEqual(body, middle)
    test.assertEqual(tail[0], "Stopping server...")
    # The listener's line may come anywhere among the trap thread's.
    trap_thread = tail[1:-1]
    if with_listener:
        test.assertIn("Listener thread stopped (UDP 161).", trap_thread)
        trap_thread.remove("Listener thread stopped (UDP 161).")
    test.assertEqual(trap_thread, ([] if told_at_stop is None else [told_at_stop]) +
                     ["Trap thread stopped."])
    test.assertEqual(tail[-1], "Server stopped.")


def add_own_address(test):
    """Gives this namespace's lo a second address, OWN_ADDRESS, for the test's duration."""
    subprocess.run(["ip", "addr", "add", f"{OWN_ADDRESS}/32", "dev", "lo"], check=True)
    test.addCleanup(subprocess.run, ["ip", "addr", "del", f"{OWN_ADDRESS}/32", "dev", "lo"])


class MulticastRoute:
    """A tun device of the suite's namespace that carries 224.0.0.0/4: what this host sends to a
    group leaves through it and is read here, from the device. A socket of the test joins GROUP
    on it, so a copy that the system looped back would reach the program's trap socket too."""

    TUNSETIFF = 0x400454CA
    IFF_TUN, IFF_NO_PI = 0x0001, 0x1000
    NAME, ADDRESS = "vxmcast0", "198.51.100.1"  # documentation range, this namespace only

    def __init__(self, test):
        self.device = os.open("/dev/net/tun", os.O_RDWR | os.O_NONBLOCK)
        test.addCleanup(os.close, self.device)
        fcntl.ioctl(self.device, self.TUNSETIFF,
                    struct.pack("16sH", self.NAME.encode(), self.IFF_TUN | self.IFF_NO_PI))
        for command in (["link", "set", self.NAME, "up", "multicast", "on"],
                        ["addr", "add", f"{self.ADDRESS}/24", "dev", self.NAME],
                        ["route", "add", "224.0.0.0/4", "dev", self.NAME]):
            subprocess.run(["ip", *command], check=True)
        self.member = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        test.addCleanup(self.member.close)
        self.member.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                               socket.inet_aton(GROUP) + socket.inet_aton(self.ADDRESS))

    def sent_to_group(self, port, count):
        """The payloads of the UDP datagrams to GROUP:port that left through the device, once
        `count` of them have (other packets, such as the membership report, are passed over)."""
        payloads = []

        def read_waiting():
            while len(payloads) < count:
                try:
                    packet = os.read(self.device, 65536)
                except BlockingIOError:
                    return False
                payload = self._udp_payload(packet, port)
                if payload is not None:
                    payloads.append(payload)
            return True
        e2e.wait_for(read_waiting, what=f"{count} datagrams to {GROUP}:{port}")
        return payloads

    @staticmethod
    def _udp_payload(packet, port):
        if len(packet) < 20 or packet[0] >> 4 != 4 or packet[9] != socket.IPPROTO_UDP:
            return None
        header = (packet[0] & 0x0F) * 4
        if packet[16:20] != socket.inet_aton(GROUP) or len(packet) < header + 8:
            return None
        if struct.unpack("!H", packet[header + 2:header + 4])[0] != port:
            return None
        return packet[header + 8:]
