"""`vextral --export`, as a user runs it on the journals that a real vextral wrote of real traps
from net-snmp's snmptrap: every binding read back, names for instances and labels from the real
MIB files of tests/data/mibs, CSV quoting, a torn last entry, and a receiver running beside it."""
import csv
import io
import json
import os
import re
import shutil
import unittest
from pathlib import Path

import e2e_support as e2e
import server_traffic as traffic

FIELDS = ["time", "sender", "index", "oid", "name", "type", "value", "label"]
BINDING = re.compile(r"---> \[(\d+)\] ([0-9.]*)(?: \(([^)]+)\))?  (.+?) = (.*)")
# Beside the recorded traps: a TruthValue and a RowStatus of IF-MIB, an enumeration's value
# that it does not list, and a text that CSV must quote.
TRICKY_TEXT = 'a,b "c"'
LABELLED = ["snmptrap", "-v", "2c", "-c", "public", "udp:127.0.0.1:162", "0",
            "1.3.6.1.6.3.1.1.5.1",
            "1.3.6.1.2.1.31.1.1.1.16.2", "i", "1",  # ifPromiscuousMode.2, TruthValue
            "1.3.6.1.2.1.31.1.2.1.3.1.2", "i", "4",  # ifStackStatus.1.2, RowStatus
            "1.3.6.1.2.1.2.2.1.7.5", "i", "9",  # ifAdminStatus.5, no such status
            "1.3.6.1.4.1.99999.5.1", "s", TRICKY_TEXT]
LABELLED_BLOCK = [traffic.UP + "0", traffic.TRAP + "1.3.6.1.6.3.1.1.5.1",
                  "---> [3] 1.3.6.1.2.1.31.1.1.1.16.2  INTEGER = 1",
                  "---> [4] 1.3.6.1.2.1.31.1.2.1.3.1.2  INTEGER = 4",
                  "---> [5] 1.3.6.1.2.1.2.2.1.7.5  INTEGER = 9",
                  f'---> [6] 1.3.6.1.4.1.99999.5.1  OCTET STRING = "{TRICKY_TEXT}"']
NOT_SNMP = b"plain text, not SNMP"


def journal_records(path):
    """What the export must give for a journal, read from its bytes by this suite's own rules:
    (time, sender, index, oid, name-in-journal, type, value) per binding."""
    records = []
    data = e2e.read_bytes(path)
    stamps = re.findall(rb"^(" + e2e.TIMESTAMP.encode() + rb")       FROM: ", data, re.M)
    for stamp, (sender, lines) in zip(stamps, e2e.journal_entries_of(data)):
        time = stamp.decode()
        if lines == traffic.NOT_DECODED:
            records.append((time, sender, "", "", "", "", "(not decoded)"))
            continue
        for line in lines:
            index, oid, name, kind, value = BINDING.fullmatch(line).groups()
            records.append((time, sender, index, oid, name or "", kind, value))
    return records


def parse_csv(data):
    """The CSV's records as dicts, after checking its header and its CR LF record ends."""
    text = data.decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    assert rows[0] == FIELDS, rows[0]
    assert text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "record ends"
    return [dict(zip(FIELDS, row)) for row in rows[1:]]


def parse_jsonl(data):
    records = []
    for line in data.decode("utf-8").split("\n")[:-1]:
        record = json.loads(line)
        record["index"] = "" if record["index"] is None else str(record["index"])
        record.setdefault("label", "")
        records.append(record)
    return records


def folder_state(folder):
    return {str(p): (p.read_bytes() if p.is_file() else None, p.lstat().st_mtime_ns)
            for p in sorted(Path(folder).rglob("*"))}


class Export(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One journal without names (no MIB files) and one whose receiver had the real ones.
        cls.plain = cls.receive(with_mibs=False)
        cls.named = cls.receive(with_mibs=True)

    @classmethod
    def tearDownClass(cls):
        for program in (cls.plain, cls.named):
            program.cleanup()

    @classmethod
    def receive(cls, with_mibs):
        program = e2e.NativeProgram()
        program.mib_dir.mkdir(parents=True)
        if with_mibs:
            for module in (Path(e2e.ARGS.testdata) / "mibs").iterdir():
                shutil.copyfile(module, program.mib_dir / module.name)
        program.start()
        program.wait_for_log("Server started.")
        commands = traffic.snmp_commands()
        runs = [commands[label] for label in traffic.TRAP_LABELS] + [LABELLED]
        for number, args in enumerate(runs, 1):
            result = traffic.run_snmp(args, program.root)
            assert result.returncode == 0, result.stderr
            program.wait_for_log("Trap received (127.0.0.1).", count=number)
        e2e.send_udp(NOT_SNMP)
        program.wait_for_log("Trap received (127.0.0.1).", count=len(runs) + 1)
        assert program.stop() == 0
        return program

    def export(self, program, form, *args, expect=0):
        result = program.run("--export", form, *args)
        self.assertEqual(result.returncode, expect, result.stderr)
        return result

    def both_forms(self, program, *args):
        """The records of the CSV and of the JSON Lines export, which must be the same."""
        from_csv = parse_csv(self.export(program, "csv", *args).stdout)
        from_jsonl = parse_jsonl(self.export(program, "jsonl", *args).stdout)
        self.assertEqual(from_csv, from_jsonl)
        return from_csv

    def by_oid(self, records):
        return {record["oid"]: record for record in records}

    def test_every_binding_reads_back_as_journaled(self):
        # With no MIB folder, the fields are the journal's own, value texts exactly.
        empty = self.plain.root / "no-mibs"
        empty.mkdir(exist_ok=True)
        records = self.both_forms(self.plain, "--mibs", str(empty))
        expected = journal_records(self.plain.journal_path)
        self.assertEqual([tuple(r[f] for f in FIELDS[:-1]) for r in records], expected)
        self.assertTrue(all(r["label"] == "" for r in records))
        # The journal is the one the server suites know: every value type of the recorded
        # traps, and entries that were not decoded.
        blocks = [traffic.BLOCKS[label] for label in traffic.TRAP_LABELS]
        traffic.assert_journal_bytes(
            self, self.plain.journal_path,
            [("127.0.0.1", block) for block in blocks + [LABELLED_BLOCK, traffic.NOT_DECODED]])

    def test_names_for_instances_and_labels_from_the_real_modules(self):
        records = self.by_oid(self.both_forms(self.plain, "--mibs",
                                              str(Path(e2e.ARGS.testdata) / "mibs")))
        cases = {"1.3.6.1.2.1.2.2.1.1.3": ("ifIndex.3", ""),
                 "1.3.6.1.2.1.2.2.1.7.3": ("ifAdminStatus.3", "down(2)"),
                 "1.3.6.1.2.1.2.2.1.7.2": ("ifAdminStatus.2", "up(1)"),
                 "1.3.6.1.2.1.2.2.1.8.2": ("ifOperStatus.2", "up(1)"),
                 "1.3.6.1.2.1.31.1.1.1.16.2": ("ifPromiscuousMode.2", "true(1)"),
                 "1.3.6.1.2.1.31.1.2.1.3.1.2": ("ifStackStatus.1.2", "createAndGo(4)"),
                 "1.3.6.1.2.1.2.2.1.7.5": ("ifAdminStatus.5", ""),
                 "1.3.6.1.6.3.1.1.4.1.0": ("snmpTrapOID.0", ""),
                 # SNMPv2-MIB defines the instance itself.
                 "1.3.6.1.2.1.1.3.0": ("sysUpTimeInstance", ""),
                 "1.3.6.1.2.1.31.1.1.1.6.1": ("ifHCInOctets.1", ""),
                 "1.3.6.1.4.1.99999.5.1": ("enterprises.99999.5.1", "")}
        for oid, (name, label) in cases.items():
            with self.subTest(oid=oid):
                self.assertEqual((records[oid]["name"], records[oid]["label"]), (name, label))

    def test_the_journals_own_name_stays_and_a_module_alone_names_sysuptime_0(self):
        # RFC1213-MIB alone knows sysUpTime but not its instance.
        older = self.named.root / "rfc1213"
        older.mkdir(exist_ok=True)
        shutil.copyfile(Path(e2e.ARGS.testdata) / "mibs" / "RFC1213-MIB.mib",
                        older / "RFC1213-MIB.mib")
        uptime = "1.3.6.1.2.1.1.3.0"
        plain = self.by_oid(self.both_forms(self.plain, "--mibs", str(older)))
        self.assertEqual(plain[uptime]["name"], "sysUpTime.0")
        self.assertEqual(plain["1.3.6.1.2.1.2.2.1.7.3"]["label"], "down(2)")
        named = self.both_forms(self.named, "--mibs", str(older))
        journaled = journal_records(self.named.journal_path)
        self.assertIn("sysUpTimeInstance", {r[4] for r in journaled})
        for record, expected in zip(named, journaled):
            if expected[4]:
                self.assertEqual(record["name"], expected[4])
        self.assertEqual(self.by_oid(named)[uptime]["name"], "sysUpTimeInstance")

    def test_csv_quotes_what_it_must(self):
        data = self.export(self.plain, "csv").stdout
        self.assertIn(b',"""a,b ""c""""",', data)
        self.assertIn(b",,,,,(not decoded),\r\n", data)
        long_text = [r for r in parse_csv(data) if r["oid"] == "1.3.6.1.4.1.99999.3.1"]
        self.assertEqual(long_text[0]["value"], f'"{traffic.LONG_TEXT}"')

    def test_a_torn_last_entry_is_told_and_the_rest_exported(self):
        data = e2e.read_bytes(self.plain.journal_path)
        last = data.rstrip(b"\r\n").rfind(b"\r\r\n\r\r\n") + 6
        first_line = data[:last].count(b"\n") + 1
        torn = self.plain.root / "torn.txt"
        for cut in [last + 10, len(data) - 3, len(data) - 1]:
            with self.subTest(cut=cut):
                torn.write_bytes(data[:cut])
                result = self.export(self.plain, "jsonl", str(torn))
                self.assertEqual(result.stderr.decode(),
                                 f"vextral: {torn} line {first_line}: "
                                 "the last entry is incomplete; left out\n")
                self.assertEqual(len(parse_jsonl(result.stdout)),
                                 len(journal_records(self.plain.journal_path)) - 1)

    def test_beside_a_running_receiver_nothing_changes(self):
        program = e2e.NativeProgram()
        self.addCleanup(program.cleanup)
        program.data_dir.mkdir(parents=True)
        shutil.copyfile(self.named.journal_path, program.journal_path)
        shutil.copytree(self.named.mib_dir, program.mib_dir)
        program.start()
        # Its threads' first lines are the last it writes by itself.
        for line in ["Server started.", "Trap thread started (UDP 162).",
                     "Listener thread started (UDP 161)."]:
            program.wait_for_log(line)
        before = folder_state(program.data_dir)
        records = self.both_forms(program)  # the data folder's SNMP.txt and mibs
        self.assertEqual(len(records), len(journal_records(program.journal_path)))
        self.assertEqual(self.by_oid(records)["1.3.6.1.2.1.2.2.1.7.3"]["label"], "down(2)")
        self.assertEqual(folder_state(program.data_dir), before)
        self.assertEqual(program.stop(), 0)

    def test_what_cannot_be_read_ends_with_1_and_nothing_is_made(self):
        program = e2e.NativeProgram()
        self.addCleanup(program.cleanup)
        program.env.pop("XDG_DATA_HOME")
        home = program.root
        journal = str(self.plain.journal_path)
        missing = home / "missing"
        gone = ": No such file or directory"
        cases = [([], f"vextral: cannot read the journal {home}/.local/share/Vextral/SNMP.txt"
                  + gone),
                 ([str(missing)], f"vextral: cannot read the journal {missing}{gone}"),
                 ([str(home)], f"vextral: cannot read the journal {home}: Is a directory"),
                 ([journal, "--mibs", str(missing)],
                  f"vextral: cannot list the MIB folder {missing}{gone}")]
        for args, complaint in cases:
            with self.subTest(args=args):
                result = self.export(program, "csv", *args, expect=1)
                self.assertEqual((result.stdout, result.stderr.decode()), (b"", complaint + "\n"))
        # The data folder's mibs may be missing: names then come from the journal alone.
        self.assertEqual(len(parse_csv(self.export(program, "csv", journal).stdout)),
                         len(journal_records(self.plain.journal_path)))
        self.assertEqual(os.listdir(home), [])


if __name__ == "__main__":
    e2e.main()
