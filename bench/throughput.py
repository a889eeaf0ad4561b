#!/usr/bin/env python3
"""Sustained throughput: Vextral against net-snmp's snmptrapd and against the machine's limit
(bench/min_receiver.cpp: recvmmsg and one write() per batch, nothing else), on the same
datagrams, in the same run.

Runs inside a network namespace of its own (loopback only). Several senders (sendmmsg) send
each run; a run is credited with the rate it really sent (count over the senders' time), never
the rate asked, and with the kernel's drops (Udp RcvbufErrors of the namespace). Each receiver
gets runs of traffic long enough (5 s by default) that the trap socket's 32 MiB queue cannot
hide its pace:
  - the highest rate at which a whole run arrives without loss (doubling from --start-rate
    until a run loses traps, then bisecting), and the CPU time per trap at that rate; a step
    whose senders fell short of the asked rate ends the search at the rate they reached;
  - its pace: a run sent faster than it can take, counted while it works (entries per second
    from its first to its last);
  - each rate of --rates, one run each (e.g. the aim of 200000/s).
The datagrams are the real v2c-linkUp-mibnames, v1-linkDown-ifIndex3 and v2c-alltypes, cycled.
Kept traps are counted where each receiver keeps them: whole entries in Vextral's SNMP.txt,
lines of the minimal program's file, snmptrapd's lines. Every step is printed as it ends, with
the load average. Nothing is asserted: this is a benchmark.

Usage: bench/throughput.py --sender PATH [--vextral PATH] [--minimal PATH]
                           [--wine-exe PATH --wine-prefix DIR] [--no-snmptrapd] [--ipv6]
                           [--senders N] [--seconds S] [--rates R,R...]

For other benchmarks of Vextral.exe under Wine, import this file: prepare_wine_prefix() and
VextralWine() start the program with its prefix ready, run_once(..., during=f) runs f while the
traffic flows.
"""
import argparse
import os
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
WINE_FONTS = ROOT / "scripts" / "lib" / "wine-fonts.sh"
LABELS = ["v2c-linkUp-mibnames", "v1-linkDown-ifIndex3", "v2c-alltypes"]
TRAPD_PORT = 11162
MINIMAL_PORT = 11163
REACHED = 0.97  # a run sent at less than this share of the asked rate did not reach it
POLL = 0.05  # seconds between two counts
QUIET = 2.0  # seconds without a new entry after which the rest counts as lost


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
            for task in Path(f"/proc/{current}/task").iterdir():
                pending.extend(int(child) for child in (task / "children").read_text().split())
        except (FileNotFoundError, ProcessLookupError):
            continue
    return total


class JournalCounter:
    """Counts the whole entries of a growing SNMP.txt, reading only what was added since the
    last count. An entry is whole when its header is followed, entry by entry, by the empty
    line that ends it; anything else raises."""

    END = b"\r\r\n\r\r\n"  # the last varbind line's end and the empty line
    HEADER = b"       FROM: "

    def __init__(self, path):
        self.path = path
        self.reset()

    def reset(self):
        if self.path.exists():
            self.path.write_bytes(b"")  # the receiver appends; emptying between runs is safe
        self.offset, self.whole, self.rest = 0, 0, b""

    def count(self):
        try:
            with open(self.path, "rb") as journal:
                journal.seek(self.offset)
                added = journal.read()
        except FileNotFoundError:
            return self.whole
        self.offset += len(added)
        data = self.rest + added
        end = data.rfind(self.END)
        if end < 0:
            self.rest = data
            return self.whole
        whole, self.rest = data[:end + len(self.END)], data[end + len(self.END):]
        entries = whole.count(self.END)
        if whole.count(self.HEADER) != entries or not whole[:1].isdigit():
            raise AssertionError(f"broken journal entries in {self.path}")
        self.whole += entries
        return self.whole


class Receiver:
    name = "?"
    port = 162
    host = "127.0.0.1"  # where the senders aim

    def count(self):
        """Number of whole entries written since the last reset."""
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


class VextralReceiver(Receiver):
    """Either build of Vextral: counted in SNMP.txt; log.txt is emptied with it between runs."""

    def __init__(self, data_dir):
        self.journal = JournalCounter(data_dir / "SNMP.txt")
        self.log = data_dir / "log.txt"

    def count(self):
        return self.journal.count()

    def reset(self):
        self.journal.reset()
        if self.log.exists():
            self.log.write_bytes(b"")


class VextralNative(VextralReceiver):
    name = "vextral (native)"

    def __init__(self, binary, workdir, perf_file=None, ipv6=False):
        if ipv6:
            self.name, self.host = "vextral (IPv6)", "::1"
        data = workdir / "vextral-data"
        super().__init__(data / "Vextral")
        env = dict(os.environ, XDG_DATA_HOME=str(data), HOME=str(workdir))
        # Under perf's sampling, where the time goes (its CPU counts with the receiver's).
        profiled = (["perf", "record", "-q", "-e", "cpu-clock", "-g", "-o", str(perf_file), "--"]
                    if perf_file else [])
        self.process = subprocess.Popen([*profiled, binary], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.process.stdout.readline()  # "running" once the server is up
        self.process.stdout.close()


def wine_env(prefix):
    return dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=")


def pinned(command, cpus):
    """The command run on the given CPUs only (a taskset list such as "3" or "2,3"), or as it is."""
    return ["taskset", "-c", cpus, *command] if cpus else list(command)


def prepare_wine_prefix(prefix, cpus=None):
    """A Wine prefix made once (wineboot -i, the fonts the windows draw with) and a persistent
    wineserver for it, so that program starts cost about 0.1 s; on `cpus` when given."""
    env = wine_env(prefix)
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    Path(prefix).mkdir(parents=True, exist_ok=True)
    subprocess.run(pinned(["wineserver", "-p"], cpus), env=env, check=True, **quiet)
    if not (Path(prefix) / "drive_c" / "users").is_dir():
        subprocess.run(["wineboot", "-i"], env=env, check=True, **quiet)
    subprocess.run(["sh", str(WINE_FONTS)], env=env, check=True, **quiet)


def wineserver_pids(prefix):
    """The wineserver of this prefix alone (other users of the machine may run their own): it
    works in a folder named after the prefix's device and inode (server-<dev>-<inode>)."""
    info = os.stat(prefix)
    folder = f"server-{info.st_dev:x}-{info.st_ino:x}"
    pids = []
    for entry in Path("/proc").iterdir():
        try:
            if (entry.name.isdigit()
                    and (entry / "comm").read_text().startswith("wineserver")
                    and Path(os.readlink(entry / "cwd")).name == folder):
                pids.append(int(entry.name))
        except OSError:
            continue
    return pids


class VextralWine(VextralReceiver):
    """Vextral.exe under Wine: its main window opens and starts the server, as for a user.
    Needs a display (scripts/bench runs it inside xvfb-run). With cpus, the program and its
    wineserver run on those CPUs alone (see bench/README.md for why that matters here)."""

    name = "Vextral.exe (Wine)"

    def __init__(self, exe, prefix, cpus=None, timeout=60):
        self.prefix = Path(prefix)
        self.env = wine_env(prefix)
        if cpus:
            self.name = f"Vextral.exe (Wine, CPU {cpus})"
        prepare_wine_prefix(prefix, cpus)
        users = self.prefix / "drive_c" / "users"
        user = next(u for u in sorted(users.iterdir())
                    if u.name != "Public" and (u / "AppData").is_dir())
        super().__init__(user / "AppData" / "Local" / "Vextral")
        self.process = subprocess.Popen(pinned(["wine", str(exe)], cpus), env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while not self.listening() and time.monotonic() < deadline:
            time.sleep(0.2)

    @staticmethod
    def listening():
        return ":00A2 " in Path("/proc/net/udp").read_text()

    def cpu(self):
        # The program's threads run in its own Wine process; the wineserver serves its calls.
        return process_tree_cpu(self.process.pid) + sum(
            process_tree_cpu(pid) for pid in wineserver_pids(self.prefix))

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        self.process.wait(timeout=20)


class MinimalReceiver(Receiver):
    """bench/min_receiver.cpp: a fixed line per datagram, counted in its file."""

    name = "minimal recvmmsg+write"
    port = MINIMAL_PORT

    def __init__(self, binary, workdir):
        self.path = workdir / "minimal.txt"
        self.process = subprocess.Popen([binary, str(self.port), str(self.path)],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.process.stdout.readline()  # "running" once bound
        self.process.stdout.close()
        self.offset, self.lines = 0, 0

    def count(self):
        with open(self.path, "rb") as kept:
            kept.seek(self.offset)
            added = kept.read()
        self.offset += len(added)
        self.lines += added.count(b"\n")
        return self.lines

    def reset(self):
        self.path.write_bytes(b"")  # opened with O_APPEND: emptying between runs is safe
        self.offset, self.lines = 0, 0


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


SENDERS = 4  # sending threads; --senders changes it


def send(sender, port, count, rate, host="127.0.0.1"):
    """Sends count datagrams at rate per second (0: as fast as the sockets take them) from
    SENDERS threads; returns the seconds the sending took."""
    out = subprocess.run([sender, str(DATAGRAMS), host, str(port), str(count), str(rate),
                          f"--senders={SENDERS}", *LABELS],
                         check=True, capture_output=True, text=True).stdout
    return float(out.split()[3])  # "sent N in S seconds"


def kernel_drops():
    """The namespace's UDP datagrams dropped for a full receive queue (RcvbufErrors), over
    IPv4 and IPv6."""
    lines = [line.split() for line in Path("/proc/net/snmp").read_text().splitlines()
             if line.startswith("Udp:")]
    ipv4 = int(dict(zip(lines[0][1:], lines[1][1:]))["RcvbufErrors"])
    snmp6 = Path("/proc/net/snmp6")
    ipv6 = 0
    if snmp6.exists():
        fields = dict(line.split() for line in snmp6.read_text().splitlines() if line.strip())
        ipv6 = int(fields.get("Udp6RcvbufErrors", 0))
    return ipv4 + ipv6


class Run:
    def __init__(self, count, rate):
        self.count, self.rate = count, rate
        self.received = 0
        self.cpu = 0.0
        self.send_seconds = 0.0
        self.pace = 0.0  # entries per second while the receiver had work
        self.during = None  # what the `during` function returned
        self.drops = 0  # the kernel's, during the run
        self.load = ""  # load average when the run ended

    @property
    def lossless(self):
        return self.received == self.count

    @property
    def sent_rate(self):
        return self.count / self.send_seconds if self.send_seconds else float("nan")

    @property
    def reached(self):
        """Whether the senders really sent at the asked rate (full speed always counts)."""
        return self.rate == 0 or self.sent_rate >= REACHED * self.rate


def run_once(receiver, sender, count, rate, during=None):
    """Sends count datagrams at rate (0 = full speed) and counts what the receiver writes until
    all are there or nothing more comes. during(receiver), when given, runs on a thread of its
    own while the datagrams are sent; its result is kept in the run."""
    run = Run(count, rate)
    receiver.reset()
    cpu_before = receiver.cpu()
    drops_before = kernel_drops()
    done = threading.Event()

    def send_all():
        run.send_seconds = send(sender, receiver.port, count, rate, receiver.host)
        done.set()

    sending = threading.Thread(target=send_all)
    probe = None
    if during is not None:
        probe = threading.Thread(target=lambda: setattr(run, "during", during(receiver)))
        probe.start()
    sending.start()
    first = last = None  # (time, count) of the first count above 0 and of the last change
    previous = 0
    quiet_since = time.monotonic()
    while True:
        time.sleep(POLL)
        now, received = time.monotonic(), receiver.count()
        if received != previous:
            if first is None:
                first = (now, received)
            last, previous, quiet_since = (now, received), received, now
        if received >= count or (done.is_set() and now - quiet_since > QUIET):
            break
    sending.join()
    if probe is not None:
        probe.join()
    run.received = previous
    run.cpu = receiver.cpu() - cpu_before
    run.drops = kernel_drops() - drops_before
    run.load = load_average()
    if first is not None and last is not None and last[0] > first[0]:
        run.pace = (last[1] - first[1]) / (last[0] - first[0])
    return run


def print_step(receiver, run):
    print(f"  step {receiver.name}: asked {run.rate}/s, sent {run.sent_rate:.0f}/s"
          f"{'' if run.reached else ' (short of the asked rate)'}, kept {run.received} of "
          f"{run.count}, kernel drops {run.drops}, "
          f"{run.cpu / max(run.received, 1) * 1e6:.2f} us CPU per kept trap; load {run.load}",
          flush=True)


def lossless_rate(receiver, sender, seconds, start_rate, budget_end):
    """Highest rate (traps/s, as really sent) at which `seconds` of traffic arrive without loss,
    its run, the first lossy rate found (as sent), and whether the senders' own limit ended the
    search (a lossless run that fell short of its asked rate)."""
    good, good_run, bad, rate = 0, None, None, start_rate
    sender_limit = False

    def attempt(rate):
        run = run_once(receiver, sender, int(rate * seconds), rate)
        print_step(receiver, run)
        return run

    while bad is None and rate <= 4_000_000 and time.monotonic() < budget_end:
        run = attempt(rate)
        if not run.lossless:
            bad = run.sent_rate
        elif not run.reached:
            good, good_run, sender_limit = run.sent_rate, run, True
            break
        else:
            good, good_run, rate = run.sent_rate, run, rate * 2
    for _ in range(4):
        if bad is None or good == 0 or time.monotonic() >= budget_end:
            break
        middle = int((good + bad) // 2)
        run = attempt(middle)
        if run.lossless:
            if run.sent_rate > good:
                good, good_run = run.sent_rate, run
            if not run.reached:
                sender_limit = True
                break
        else:
            bad = min(bad, run.sent_rate)
    return good, good_run, bad, sender_limit


def runs_at_rates(receiver, sender, args):
    """One run at each rate of --rates, printed as it ends: (rate, run) pairs."""
    runs = []
    for rate in args.rates:
        run = run_once(receiver, sender, int(rate * args.seconds), rate)
        print_step(receiver, run)
        runs.append((rate, run))
    return runs


def measure(receiver, sender, args):
    budget_end = time.monotonic() + args.budget
    result = {"receiver": receiver.name}
    if args.only_rates:
        result.update(lossless=0, first_lossy=None, sender_limit=False, load=load_average(),
                      cpu_us=float("nan"), pace=0.0, flood_rate=0.0, flood_kept=0.0)
        result["at"] = runs_at_rates(receiver, sender, args)
        return result
    good, good_run, bad, sender_limit = lossless_rate(receiver, sender, args.seconds,
                                                      args.start_rate, budget_end)
    result.update(lossless=good, first_lossy=bad, sender_limit=sender_limit,
                  load=good_run.load if good_run else load_average(),
                  cpu_us=good_run.cpu / good_run.count * 1e6 if good_run else float("nan"))
    # Faster than it can take (or at least at twice the lossless rate): its own pace.
    rate = int(max(2 * good, 2 * (bad or 0), 2000))
    flood = run_once(receiver, sender, int(rate * args.seconds), rate)
    print_step(receiver, flood)
    result.update(pace=flood.pace, flood_rate=flood.sent_rate,
                  flood_kept=flood.received / flood.count)
    result["at"] = runs_at_rates(receiver, sender, args)
    return result


def report(results, args):
    print(f"machine: {os.cpu_count()} cores, {cpu_model()}; load average before the runs: "
          f"{args.load_before}")
    print(f"datagrams: {', '.join(LABELS)} (cycled); every run sends for {args.seconds:g} s "
          f"from {SENDERS} senders; rates are those really sent")
    print(f"{'receiver':24} {'lossless/s':>11} {'lossy at/s':>11} {'pace/s':>9} "
          f"{'CPU us/trap':>12} {'pace run':>24}  load at the lossless run")
    for r in results:
        lossy = "-" if r["first_lossy"] is None else f"{r['first_lossy']:.0f}"
        lossless = f"{r['lossless']:.0f}" + ("*" if r["sender_limit"] else "")
        flood = f"{r['flood_rate']:.0f}/s, {100 * r['flood_kept']:.0f} % kept"
        print(f"{r['receiver']:24} {lossless:>11} {lossy:>11} {r['pace']:>9.0f} "
              f"{r['cpu_us']:>12.2f} {flood:>24}  {r['load']}")
    if any(r["sender_limit"] for r in results):
        print("* the senders' own limit: no loss at the highest rate they reached")
    for r in results:
        for rate, run in r["at"]:
            print(f"{r['receiver']} at {rate}/s (sent at {run.sent_rate:.0f}/s): "
                  f"{run.received} of {run.count} kept ({'lossless' if run.lossless else 'lossy'})"
                  f", kernel drops {run.drops}, {run.cpu / max(run.received, 1) * 1e6:.2f} us "
                  f"CPU per trap; load {run.load}")
    by_name = {r["receiver"]: r for r in results}
    limit = by_name.get(MinimalReceiver.name)
    for r in results:
        for other, label in ((limit, "of the minimal program"), (by_name.get(Snmptrapd.name),
                                                                "times snmptrapd")):
            if other is None or other is r or not other["lossless"]:
                continue
            print(f"ratio: {r['receiver']} lossless = {r['lossless'] / other['lossless']:.2f} "
                  f"{label}'s (CPU per trap {r['cpu_us'] / other['cpu_us']:.2f} times)")
    print(f"load average after the runs: {load_average()}")


def cpu_model():
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return "unknown CPU"


def load_average():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def enter_network_namespace():
    """Re-runs this script in a network namespace of its own, with loopback up."""
    if os.environ.get("VEXTRAL_BENCH_NETNS") != "1":
        unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-rn"]
        env = dict(os.environ, VEXTRAL_BENCH_NETNS="1")
        sys.exit(subprocess.run(unshare + [sys.executable] + sys.argv, env=env).returncode)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


def main():
    global SENDERS
    parser = argparse.ArgumentParser()
    parser.add_argument("--sender", required=True)
    parser.add_argument("--vextral")
    parser.add_argument("--minimal", help="bench/min_receiver.cpp's binary: the machine's limit")
    parser.add_argument("--senders", type=int, default=SENDERS)
    parser.add_argument("--only-rates", action="store_true",
                        help="no search of the lossless rate: only the runs of --rates")
    parser.add_argument("--perf", help="native vextral runs under perf record into this file")
    parser.add_argument("--wine-exe")
    parser.add_argument("--wine-prefix")
    parser.add_argument("--wine-cpus", action="append", default=[],
                        help="also measure Vextral.exe with it and its wineserver on these CPUs "
                             "(a taskset list; may be given more than once)")
    parser.add_argument("--no-snmptrapd", action="store_true")
    parser.add_argument("--ipv6", action="store_true",
                        help="measure the native vextral once more, its traps sent to [::1]:162")
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--start-rate", type=int, default=2000)
    parser.add_argument("--rates", type=lambda text: [int(r) for r in text.split(",") if r],
                        default=[], help="rates to run once each, e.g. 200000")
    parser.add_argument("--budget", type=float, default=240,
                        help="seconds per receiver for the search of its lossless rate")
    args = parser.parse_args()
    enter_network_namespace()
    args.load_before = load_average()
    SENDERS = args.senders

    workdir = Path(tempfile.mkdtemp(prefix="vextral-bench-"))
    results = []
    try:
        makers = []
        if args.vextral:
            makers.append(lambda: VextralNative(args.vextral, workdir, args.perf))
            if args.ipv6:
                makers.append(lambda: VextralNative(args.vextral, workdir, ipv6=True))
        if args.wine_exe:
            for cpus in [None, *args.wine_cpus]:
                makers.append(lambda cpus=cpus: VextralWine(args.wine_exe, args.wine_prefix, cpus))
        if args.minimal:
            makers.append(lambda: MinimalReceiver(args.minimal, workdir))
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
