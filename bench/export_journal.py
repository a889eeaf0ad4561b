"""The speed and the peak memory of `vextral --export` on a large journal.

Writes a journal of about --size bytes into a temporary folder outside the tree (entries as the
receiver stores them: named and unnamed bindings, instances, INTEGERs with labels, texts that
CSV must quote, undecoded datagrams), runs `/usr/bin/time -v vextral --export FORM --mibs
tests/data/mibs JOURNAL > /dev/null` and prints the command beside its figures. The journal is
removed afterwards.
"""
import argparse
import os
import re
import subprocess
import tempfile
from pathlib import Path

TREE = Path(__file__).resolve().parent.parent

ENTRIES = [
    b"2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\n"
    b"---> [1] 1.3.6.1.2.1.1.3.0 (sysUpTimeInstance)  TimeTicks = 360\r\r\n"
    b"---> [2] 1.3.6.1.6.3.1.1.4.1.0 (snmpTrapOID.0)  OID = 1.3.6.1.6.3.1.1.5.3\r\r\n"
    b"---> [3] 1.3.6.1.2.1.2.2.1.1.2  INTEGER = 2\r\r\n"
    b"---> [4] 1.3.6.1.2.1.2.2.1.7.2  INTEGER = 2\r\r\n"
    b"---> [5] 1.3.6.1.2.1.2.2.1.8.2  INTEGER = 7\r\r\n\r\r\n",
    b"2026-03-05 07:08:09.046       FROM: 198.51.100.7\r\r\n"
    b"---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 1234567\r\r\n"
    b"---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.4.1.8072.4.0.3\r\r\n"
    b"---> [3] 1.3.6.1.2.1.31.1.1.1.16.2  INTEGER = 1\r\r\n"
    b"---> [4] 1.3.6.1.4.1.99999.5.1  OCTET STRING = \"a,b \"c\"\"\r\r\n"
    b"---> [5] 1.3.6.1.2.1.31.1.1.1.6.1  Counter64 = 18446744073709551615\r\r\n\r\r\n",
    b"2026-03-05 07:08:09.047       FROM: 203.0.113.9\r\r\n"
    b"DECODED VARBINDS: (not decoded)\r\r\n\r\r\n",
]


def write_journal(path, size):
    block = b"".join(ENTRIES) * 2000
    with open(path, "wb") as journal:
        for _ in range(max(1, size // len(block))):
            journal.write(block)
    return path.stat().st_size


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vextral", default=str(TREE / "build/native/vextral"))
    parser.add_argument("--size", type=int, default=2 * 10**9, help="journal bytes (2 GB)")
    parser.add_argument("--format", choices=["csv", "jsonl"], default="csv")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vextral-export-bench-") as folder:
        journal = Path(folder) / "SNMP.txt"
        size = write_journal(journal, args.size)
        command = ["/usr/bin/time", "-v", args.vextral, "--export", args.format, "--mibs",
                   str(TREE / "tests/data/mibs"), str(journal)]
        with open(os.devnull, "wb") as nowhere:
            result = subprocess.run(command, stdout=nowhere, stderr=subprocess.PIPE, check=True)
        report = result.stderr.decode()

        def figure(label):
            return re.search(re.escape(label) + r": (.*)", report).group(1).strip()

        elapsed = figure("Elapsed (wall clock) time (h:mm:ss or m:ss)")
        parts = [float(p) for p in elapsed.split(":")]
        seconds = parts[-1] + 60 * parts[-2] + (3600 * parts[-3] if len(parts) > 2 else 0)
        cpu = float(figure("User time (seconds)")) + float(figure("System time (seconds)"))
        print(f"command: {' '.join(command[2:])} > /dev/null")
        print(f"journal: {size} bytes")
        print(f"wall: {seconds:.1f} s ({size / seconds / 1e6:.0f} MB/s); "
              f"CPU: {cpu:.1f} s ({size / cpu / 1e6:.0f} MB/s)")
        print(f"peak memory: {int(figure('Maximum resident set size (kbytes)')) / 1024:.1f} MiB "
              f"resident; exit status {figure('Exit status')}")


if __name__ == "__main__":
    main()
