#!/usr/bin/env python3
"""Throughput and burst harness: Vextral against net-snmp's snmptrapd on the same datagrams.

Runs inside a network namespace of its own (loopback only). For each receiver it finds the
highest sustained rate without loss, the loss in a burst sent at full speed, and the CPU time
per trap. Usage: bench/throughput.py --sender PATH --vextral PATH [--wine-exe PATH --wine-prefix DIR]
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DATAGRAMS = ROOT / "tests" / "data" / "traps" / "datagrams.tsv"
LABELS = ["v2c-linkUp-mibnames", "v1-linkDown-ifIndex3", "v2c-alltypes"]
TRAPD_PORT = 11162
TIME_BUDGET = 110  # seconds per receiver, searches included


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def process_tree_cpu(pid):
    """CPU of a process and its descendants (Wine runs the program as a child of a loader)."""
    total = 0.0
    pending = [pid]
    while pending:
        current = pending.pop()
        try:
            total += cpu_seconds(current)
            children = Path(f"/proc/{current}/task/{current}/children").read_text().split()
            pending.extend(int(child) for child in children)
        except (FileNotFoundError, ProcessLookupError):
            continue
    return total


class Receiver:
    name = "?"
    port = 162

    def count(self):
        """Number of whole entries written so far (and raise on a broken one)."""
        raise NotImplementedError

    def reset(self):
        raise NotImplementedError

    def cpu(self):
        return process_tree_cpu(self.process.pid)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


ENTRY_RE = re.compile(
    rb"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}       FROM: 127\.0\.0\.1\r\r\n"
    rb"(?:---> \[\d+\] [^\r\n]*\r\r\n)+\r\r\n")


def count_journal(path):
    data = path.read_bytes() if path.exists() else b""
    whole = sum(1 for _ in ENTRY_RE.finditer(data))
    pieces = data.count(b"       FROM: ")
    if pieces != whole:
        raise AssertionError(f"{pieces - whole} broken journal entries in {path}")
    return whole


class VextralNative(Receiver):
    name = "vextral (native)"

    def __init__(self, binary, workdir):
        self.data = workdir / "vextral-data"
        env = dict(os.environ, XDG_DATA_HOME=str(self.data), HOME=str(workdir))
        self.journal = self.data / "Vextral" / "SNMP.txt"
        self.process = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.process.stdout.readline()
        self.process.stdout.close()

    def count(self):
        return count_journal(self.journal)

    def reset(self):
        self.journal.write_bytes(b"")  # the receiver appends; emptying between runs is safe


class VextralWine(Receiver):
    name = "Vextral.exe (Wine)"

    def __init__(self, exe, prefix):
        self.env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        users = Path(prefix) / "drive_c" / "users"
        user = next(u for u in sorted(users.iterdir()) if u.name != "Public" and (u / "AppData").is_dir())
        self.journal = user / "AppData" / "Local" / "Vextral" / "SNMP.txt"
        self.process = subprocess.Popen(["wine", exe], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not self.listening() and time.monotonic() < deadline:
            time.sleep(0.2)

    @staticmethod
    def listening():
        return ":00A2 " in Path("/proc/net/udp").read_text()

    def count(self):
        return count_journal(self.journal)

    def reset(self):
        self.journal.write_bytes(b"")

    def cpu(self):
        # The program's threads run in its own Wine process; the wineserver serves its calls.
        total = process_tree_cpu(self.process.pid)
        for line in subprocess.run(["pgrep", "-f", "wineserver"], capture_output=True,
                                   text=True).stdout.split():
            total += process_tree_cpu(int(line))
        return total

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        self.process.wait(timeout=20)


class Snmptrapd(Receiver):
    name = "snmptrapd"
    port = TRAPD_PORT

    def __init__(self, workdir):
        conf = workdir / "snmptrapd.conf"
        conf.write_text("disableAuthorization yes\n")
        # Logged to a line-buffered stdout: a file log would sit in stdio's buffer while counted.
        self.process = subprocess.Popen(
            ["stdbuf", "-oL", "snmptrapd", "-f", "-C", "-c", str(conf), "-n", "-On", "-Lo",
             "-F", "TRAP %b %V%v END\n", "-M", "/nonexistent", "-m", "",
             f"udp:127.0.0.1:{TRAPD_PORT}"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = 0
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        time.sleep(1.0)

    def _read(self):
        for line in self.process.stdout:
            if line.startswith(b"TRAP ") and line.rstrip(b"\n").endswith(b" END"):
                with self.lock:
                    self.lines += 1

    def count(self):
        with self.lock:
            return self.lines

    def reset(self):
        with self.lock:
            self.lines = 0


def send(sender, port, count, rate):
    subprocess.run([sender, str(DATAGRAMS), "127.0.0.1", str(port), str(count), str(rate), *LABELS],
                   check=True, stdout=subprocess.DEVNULL)


def run_once(receiver, sender, count, rate):
    """Sends count datagrams at rate (0 = full speed); returns (received, cpu seconds)."""
    receiver.reset()
    cpu_before = receiver.cpu()
    send(sender, receiver.port, count, rate)
    received, quiet_since, last = 0, time.monotonic(), -1
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        received = receiver.count()
        if received >= count:
            break
        if received != last:
            last, quiet_since = received, time.monotonic()
        elif time.monotonic() - quiet_since > 1.5:
            break  # nothing more is coming: the rest was dropped
        time.sleep(0.1)
    return received, receiver.cpu() - cpu_before


def sustained_rate(receiver, sender, seconds, budget_end):
    """Highest rate (traps/s) at which `seconds` of traffic arrive without loss, the first lossy
    rate found, and the CPU seconds per trap at the highest lossless rate."""
    good, bad, rate, cpu_per_trap = 0, None, 2000, float("nan")

    def attempt(rate):
        nonlocal cpu_per_trap
        count = int(rate * seconds)
        received, cpu = run_once(receiver, sender, count, rate)
        if received == count:
            cpu_per_trap = cpu / count
            return True
        return False

    while bad is None and rate <= 2_000_000 and time.monotonic() < budget_end:
        if attempt(rate):
            good, rate = rate, rate * 2
        else:
            bad = rate
    for _ in range(4):
        if bad is None or time.monotonic() >= budget_end:
            break
        middle = (good + bad) // 2
        good, bad = (middle, bad) if attempt(middle) else (good, middle)
    return good, bad, cpu_per_trap


def measure(receiver, sender, args):
    budget_end = time.monotonic() + TIME_BUDGET
    received, _ = run_once(receiver, sender, args.burst, 0)
    good, bad, cpu_per_trap = sustained_rate(receiver, sender, args.seconds, budget_end)
    return {"receiver": receiver.name, "sustained": good, "first_lossy": bad,
            "burst_loss": args.burst - received, "cpu_us_per_trap": cpu_per_trap * 1e6}


def report(results, args):
    print(f"machine: {os.cpu_count()} cores; {cpu_model()}")
    print(f"datagrams: {', '.join(LABELS)} (cycled); sustained runs last {args.seconds} s; "
          f"burst: {args.burst} at full speed")
    print(f"{'receiver':24} {'sustained/s':>12} {'lossy at/s':>11} {'burst lost':>11} {'CPU us/trap':>12}")
    for r in results:
        lossy = "-" if r["first_lossy"] is None else str(r["first_lossy"])
        print(f"{r['receiver']:24} {r['sustained']:>12} {lossy:>11} {r['burst_loss']:>11} "
              f"{r['cpu_us_per_trap']:>12.1f}")


def cpu_model():
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return "unknown CPU"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sender", required=True)
    parser.add_argument("--vextral")
    parser.add_argument("--wine-exe")
    parser.add_argument("--wine-prefix")
    parser.add_argument("--no-snmptrapd", action="store_true")
    parser.add_argument("--burst", type=int, default=10000)
    parser.add_argument("--seconds", type=float, default=4.0)
    args = parser.parse_args()

    if os.environ.get("VEXTRAL_BENCH_NETNS") != "1":
        unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-rn"]
        env = dict(os.environ, VEXTRAL_BENCH_NETNS="1")
        sys.exit(subprocess.run(unshare + [sys.executable] + sys.argv, env=env).returncode)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)

    workdir = Path(tempfile.mkdtemp(prefix="vextral-bench-"))
    results = []
    try:
        makers = []
        if args.vextral:
            makers.append(lambda: VextralNative(args.vextral, workdir))
        if args.wine_exe:
            makers.append(lambda: VextralWine(args.wine_exe, args.wine_prefix))
        if not args.no_snmptrapd:
            makers.append(lambda: Snmptrapd(workdir))
        for make in makers:
            receiver = make()
            try:
                results.append(measure(receiver, args.sender, args))
            finally:
                receiver.stop()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    report(results, args)


if __name__ == "__main__":
    main()
