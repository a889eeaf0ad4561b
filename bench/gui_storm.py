#!/usr/bin/env python3
"""The windows during a trap storm: Vextral.exe under Wine with its Monitor and Log windows open.

In a network namespace of its own (loopback only), Vextral.exe starts under Wine as a user starts
it, the GUI driver (tests/e2e/gui_driver.cpp) opens Monitor and Log, and the trap sender sends
the real datagrams at --rate for --seconds. Meanwhile the driver asks the main window for an
answer (WM_NULL through SendMessageTimeoutW, as another process would) every --interval ms and
times each round trip; it goes on asking after the storm until the Monitor shows the journal's
end (at most --settle seconds). Reported: traps kept and lost, the slowest and the median answer
during the storm and during the settling, how long the Monitor took to show the journal's last
entry, and whether its whole text is then the journal's last 16 MiB from a line start. Nothing
is asserted: this is a benchmark.

Usage: bench/gui_storm.py --sender PATH --wine-exe PATH --driver PATH --wine-prefix DIR
                          [--rate R] [--seconds S] [--wine-cpus LIST]
"""
import argparse
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import throughput  # noqa: E402  (the harness: prefix, program start, the runs)

MAIN = "SNMP_MAIN_WND"
MONITOR = "SNMP_MON_WND"
LOG = "SNMP_LOG_WND"
CAP = 16 << 20
MONITOR_NOTICE = "(Earlier entries are not shown here; they are in SNMP.txt.)\r\n"
ENTRY_END = b"\r\r\n\r\r\n"


class Driver:
    """The GUI driver under Wine: one command line in, one answer line out."""

    def __init__(self, exe, env):
        self.process = subprocess.Popen(["wine", str(exe)], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, encoding="utf-8",
                                        bufsize=1)

    def ask(self, *fields):
        self.process.stdin.write("\t".join(str(f) for f in fields) + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().rstrip("\n")
        if not answer or answer.startswith("error"):
            raise RuntimeError(f"driver: {' '.join(map(str, fields))}: {answer or 'ended'}")
        return answer

    def answers(self, count, interval_ms):
        """Round trips of the main window in seconds; None for one that timed out (60 s)."""
        return [None if t == "-" else float(t) / 1000
                for t in self.ask("answers", MAIN, count, interval_ms).split()]

    def text(self, window, path):
        windows_path = "Z:" + str(path).replace("/", "\\").replace("\\", "\\\\")
        count = int(self.ask("savetext", window, "0", windows_path))
        text = Path(path).read_bytes().decode("utf-16-le")
        return text if len(text) == count else ""

    def stop(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()


def expected_view(journal):
    """What the Monitor shows of the journal: all of it, or its last 16 MiB from a line start
    after the notice."""
    if len(journal) <= CAP:
        return journal.decode("latin-1")
    start = journal.index(b"\n", len(journal) - CAP - 1) + 1
    return MONITOR_NOTICE + journal[start:].decode("latin-1")


def last_entry(journal):
    end = journal.rfind(ENTRY_END, 0, len(journal) - len(ENTRY_END))
    return journal[end + len(ENTRY_END):] if end >= 0 else journal


def seconds_text(values):
    answered = [v for v in values if v is not None]
    missing = len(values) - len(answered)
    if not answered:
        return "no answer"
    text = (f"slowest {max(answered):.3f} s, median {statistics.median(answered) * 1000:.1f} ms "
            f"({len(answered)} round trips)")
    return text + (f", {missing} timed out" if missing else "")


def storm(args, workdir, cpus):
    receiver = throughput.VextralWine(args.wine_exe, args.wine_prefix, cpus)
    # The driver stands for another program of the user's: it is not pinned.
    driver = Driver(args.driver, receiver.env)
    result = {"receiver": receiver.name}
    try:
        driver.ask("click", MAIN, "#102")
        driver.ask("click", MAIN, "#103")
        samples = int(args.seconds * 1000 / args.interval) + 1
        run = throughput.run_once(receiver, args.sender, int(args.rate * args.seconds), args.rate,
                                  during=lambda _: driver.answers(samples, args.interval))
        result.update(count=run.count, kept=run.received, storm=run.during)
        # Until the Monitor shows the journal's end the main window is still asked. Its text is
        # fetched (megabytes, through the window thread) only once its length is the one wanted.
        journal = receiver.journal.path.read_bytes()
        wanted, tail = expected_view(journal), last_entry(journal).decode("latin-1")
        saved = workdir / "monitor-text.bin"
        settle, shown_at, exact, began = [], None, False, time.monotonic()
        while shown_at is None and time.monotonic() - began < args.settle:
            settle += driver.answers(10, args.interval)
            if int(driver.ask("length", MONITOR, "0")) == len(wanted):
                text = driver.text(MONITOR, saved)
                if text.endswith(tail):
                    shown_at, exact = time.monotonic() - began, text == wanted
        result.update(settle=settle, shown_after=shown_at, exact=exact,
                      journal_mib=len(journal) / 2**20)
    finally:
        driver.stop()
        receiver.stop()
    return result


def report(results, args):
    print(f"machine: {throughput.os.cpu_count()} cores, {throughput.cpu_model()}; load average "
          f"before: {args.load_before}")
    print(f"traps: {', '.join(throughput.LABELS)} (cycled) at {args.rate}/s for {args.seconds:g} s;"
          f" Monitor and Log open; the main window asked every {args.interval} ms")
    for r in results:
        print(f"{r['receiver']}: {r['kept']} of {r['count']} kept, {r['count'] - r['kept']} lost; "
              f"SNMP.txt {r['journal_mib']:.1f} MiB")
        print(f"  main window during the storm: {seconds_text(r['storm'])}")
        print(f"  main window until the Monitor caught up: {seconds_text(r['settle'])}")
        shown = ("not within " + f"{args.settle:g} s" if r["shown_after"] is None
                 else f"{r['shown_after']:.1f} s after the storm")
        print(f"  Monitor ends with the journal's last entry: {shown}; its whole text is the "
              f"journal's last part exactly: {'yes' if r['exact'] else 'no'}")
    print(f"load average after: {throughput.load_average()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sender", required=True)
    parser.add_argument("--wine-exe", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--wine-prefix", required=True)
    parser.add_argument("--rate", type=int, default=15000)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--interval", type=int, default=50, help="ms between two questions")
    parser.add_argument("--settle", type=float, default=240.0,
                        help="seconds at most for the Monitor to catch up after the storm")
    parser.add_argument("--wine-cpus", action="append", default=[],
                        help="also run with the program and its wineserver on these CPUs (a "
                             "taskset list; may be given more than once)")
    args = parser.parse_args()
    if not 0 < args.seconds <= 60 or not 0 < args.rate <= 1_000_000 or args.interval < 10:
        parser.error("--seconds up to 60, --rate up to 1000000, --interval at least 10")
    throughput.enter_network_namespace()
    args.load_before = throughput.load_average()
    workdir = Path(throughput.tempfile.mkdtemp(prefix="vextral-gui-storm-"))
    try:
        results = [storm(args, workdir, cpus) for cpus in [None, *args.wine_cpus]]
    finally:
        throughput.shutil.rmtree(workdir, ignore_errors=True)
    report(results, args)


if __name__ == "__main__":
    main()
