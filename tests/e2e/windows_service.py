"""vextral-service.exe under Wine: installed as the Vextral service, started and stopped through
Wine's service control manager with real traps from snmptrap in between, removed again; the
console mode with Ctrl+C and its exit codes; a taken port, which stops the service with a status
of its own; the windowed Vextral.exe while the service holds the port; the Application log.

Wine keeps no Application log to read back (ReadEventLogW finds nothing) but traces each
ReportEventW of its event log service: the services' output, with that trace on, goes to a file
of the test. The message table is read from the program itself, as Event Viewer reads it."""
import re
import select
import shutil
import subprocess
import unittest
from pathlib import Path

import e2e_support as e2e
import server_traffic as traffic

try:  # the windowed program's harness (Xvfb, private prefix, window driver)
    import gui_support as gui
except ImportError:
    gui = None



def built(name):
    """A program of the build folder (known once the arguments are read)."""
    return Path(e2e.ARGS.build_dir) / name


SERVICE = "vextral-service.exe"
PROBE = "tests/e2e/vextral_service_probe.exe"
HOLDER = "tests/e2e/vextral_port_holder.exe"
SERVICE_KEY = r"HKLM\System\CurrentControlSet\Services\Vextral"
STARTED = "Trap thread started (UDP 162)."
RECEIVED = "Trap received (127.0.0.1)."


def stopped(log):
    """Whether the log ends with a server's stop: the threads' lines may come in either order,
    and a stop asked for at once may come before the threads' start lines."""
    return (log[-2:] == ["Server stopped.", "Config saved."] and
            "Trap thread stopped." in log[-5:-2] and "Stopping server..." in log)


JOURNAL_FAILED = "Journal write failed: SNMP.txt could not be written."
BIND_FAILED = "Bind failed on UDP 162 (Traps). Run as admin or free the port."
# The message table's texts, by message id, with "%1" in place.
MESSAGES = {
    0x40000001: "The Vextral service is receiving SNMP traps on UDP 162. Its files are in %1.",
    0x40000002: "The Vextral service has stopped. Its files are in %1.",
    0xC0000003: "The Vextral service could not start: %1",
    0x80000004: "The Vextral service could not write its files: %1",
}


def boot_with_event_trace(env, trace):
    """Boots the prefix's system processes (services.exe, the event log service) with their
    output in the trace file and the event log's trace on; every service they start inherits
    both. Must be the prefix's first Wine process."""
    with open(trace, "ab") as output:
        subprocess.run(["wine", "wineboot"], env=dict(env, WINEDEBUG="-all,+eventlog"),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=output,
                       check=True, timeout=120)


class ServiceSuite(unittest.TestCase):
    def setUp(self):
        self.wine = e2e.WineProgram()
        self.addCleanup(self.wine.cleanup)
        self.env = self.wine.env
        self.trace = self.wine.root / "services.txt"
        self.prepare_prefix()
        boot_with_event_trace(self.env, self.trace)
        self.service_dir = self.wine.prefix / "drive_c" / "ProgramData" / "Vextral"

    def prepare_prefix(self):
        """What must be in place before the prefix's first process; nothing by default."""

    def run_wine(self, *args, timeout=60):
        program = built(args[0]) if args[0] in (SERVICE, PROBE) else args[0]
        result = subprocess.run(["wine", str(program), *map(str, args[1:])], env=self.env, capture_output=True,
                                stdin=subprocess.DEVNULL, timeout=timeout)
        return (result.returncode, result.stdout.decode("utf-8", "replace").replace("\r", ""),
                result.stderr.decode("utf-8", "replace").replace("\r", ""))

    def service_state(self):
        """sc query's STATE, WIN32_EXIT_CODE and SERVICE_EXIT_CODE numbers."""
        _, out, _ = self.run_wine("sc", "query", "Vextral")
        fields = dict(re.findall(r"^\s*(\w+)\s*: (\d+)", out, re.M))
        return (int(fields["STATE"]), int(fields["WIN32_EXIT_CODE"]),
                int(fields["SERVICE_EXIT_CODE"]))

    def events(self):
        """(level, insertion text) of each ReportEventW the event log service traced."""
        text = e2e.read_bytes(self.trace).decode("utf-8", "replace")
        return [(level, bytes(message, "utf-8").decode("unicode_escape"))
                for level, message in re.findall(r':(trace|warn|err):eventlog:ReportEventW L"(.*)"',
                                                 text)]

    def install(self):
        status, out, err = self.run_wine(SERVICE, "--install-service")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("The Vextral service is installed", out)
        self.assertIn(r"Its files are in C:\ProgramData\Vextral", out)

    def uninstall(self):
        status, out, err = self.run_wine(SERVICE, "--uninstall-service")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("The Vextral service is removed", out)

    def hold_port(self, port):
        holder = subprocess.Popen(["wine", str(built(HOLDER)), str(port)], env=self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait, 20)
        self.addCleanup(holder.stdin.close)
        self.assertTrue(select.select([holder.stdout], [], [], 60)[0], "holder said nothing")
        answer = holder.stdout.readline().split()
        self.assertEqual(answer[:1], ["holding"])
        return int(answer[1])


class ServiceLifecycle(ServiceSuite):
    def prepare_prefix(self):
        # The windowed program's display and desktop, known to Wine from its first process on.
        if gui is not None:
            self.session = ServiceSession(self.wine)
            self.addCleanup(self.session.__exit__, None, None, None)
            self.session.prepare()
            self.env = self.session.env

    def test_installed_started_receiving_stopped_and_removed(self):
        self.install()
        # What the service control manager was told (Wine's sc has no qc: its registry key).
        _, key, _ = self.run_wine("reg", "query", SERVICE_KEY)
        self.assertRegex(key,
                         r'ImagePath\s+REG_\w+\s+"[A-Z]:\\.*\\vextral-service\.exe" --service\n')
        self.assertRegex(key, r"ObjectName\s+REG_SZ\s+NT AUTHORITY\\LocalService\n")
        self.assertRegex(key, r"Start\s+REG_DWORD\s+0x2\n")
        self.assertRegex(key, r"DisplayName\s+REG_SZ\s+Vextral SNMP trap receiver\n")
        self.assertTrue(self.service_dir.is_dir())
        # A second installation is refused, the first one kept.
        status, _, err = self.run_wine(SERVICE, "--install-service")
        self.assertEqual(status, 1)
        self.assertIn("already installed", err)

        status, _, _ = self.run_wine("net", "start", "Vextral")
        self.assertEqual(status, 0)
        log = self.service_dir / "log.txt"
        e2e.wait_for(lambda: STARTED in e2e.log_messages(log), 60, what="the service's start")
        self.assertEqual(self.service_state(), (4, 0, 0))  # RUNNING
        commands = traffic.snmp_commands()
        for label in ("v2c-coldStart-minimal", "v1-linkDown-ifIndex3"):
            self.assertEqual(traffic.run_snmp(commands[label], self.wine.root).returncode, 0)
        e2e.wait_for(lambda: e2e.log_messages(log).count(RECEIVED) == 2, 60, what="two traps")
        self.assertEqual(len(e2e.journal_entries(self.service_dir / "SNMP.txt")), 2)

        if gui is not None:
            self.windowed_program_finds_the_service()
        self.journal_failure_goes_to_the_application_log_once(log, commands)

        status, _, _ = self.run_wine("net", "stop", "Vextral")
        self.assertEqual(status, 0)
        e2e.wait_for(lambda: stopped(e2e.log_messages(log)), 60, what="the stop lines")
        e2e.wait_for(lambda: self.service_state()[0] == 1, 60, what="STOPPED")
        self.assertEqual(self.service_state(), (1, 0, 0))
        e2e.wait_for(lambda: len(self.events()) >= 3, 30, what="three event log entries")
        self.assertEqual(self.events(), [("trace", r"C:\ProgramData\Vextral"),
                                         ("warn", JOURNAL_FAILED),
                                         ("trace", r"C:\ProgramData\Vextral")])

        self.uninstall()
        status, _, _ = self.run_wine("reg", "query", SERVICE_KEY)
        self.assertNotEqual(status, 0)
        # The journal stays where it was.
        self.assertEqual(len(e2e.journal_entries(self.service_dir / "SNMP.txt")), 2)
        status, _, err = self.run_wine(SERVICE, "--uninstall-service")
        self.assertEqual((status, err.strip()), (1, "vextral-service: the Vextral service is "
                                                     "not installed"))

    def journal_failure_goes_to_the_application_log_once(self, log, commands):
        """A folder in SNMP.txt's place: two traps that cannot be journaled, one entry in the
        Application log; the journal comes back as it was."""
        journal = self.service_dir / "SNMP.txt"
        kept = journal.with_name("SNMP.kept")
        journal.rename(kept)
        journal.mkdir()
        for _ in range(2):
            traffic.run_snmp(commands["v2c-coldStart-minimal"], self.wine.root)
        e2e.wait_for(lambda: e2e.log_messages(log).count(RECEIVED) == 4, 60, what="the traps")
        self.assertEqual(e2e.log_messages(log).count(JOURNAL_FAILED), 1)
        journal.rmdir()
        kept.rename(journal)

    def windowed_program_finds_the_service(self):
        """Vextral.exe of the logged-on user, its own data folder, while the service holds
        UDP 162: its log names the service as holder and where the service's journal is."""
        session = self.session.__enter__()
        session.start_program()
        held = re.compile(r"UDP 162 is held by process \d+ \(vextral-service\.exe\)\. The Vextral "
                          r"service is running; its journal is C:\\ProgramData\\Vextral\\SNMP\.txt\.")
        gui.wait_until(lambda: any(held.fullmatch(m) for m in session.log_messages()), 30,
                       what="the holder line")
        self.assertEqual(session.log_messages()[-3:-1], ["Starting server...", BIND_FAILED])
        self.assertEqual(session.close_program(), 0)


if gui is not None:
    class ServiceSession(gui.Session):
        """The GUI harness on the suite's own prefix and wineserver, whose services are booted."""

        def __init__(self, wine):
            super().__init__("service-holds-port")
            self.given = wine

        def prepare(self):
            """The display and the desktop, before the prefix's first Wine program."""
            self.wine = self.given
            self.start_desktop()

        def __enter__(self):
            self._name_data_folder()
            self._start_driver()
            return self

        def __exit__(self, exc_type, *exc):
            if self.driver is None:  # prepared, never entered
                if self.xvfb is not None:
                    self.xvfb.terminate()
                    self.xvfb.wait(timeout=10)
                return False
            cleanup, self.wine.cleanup = self.wine.cleanup, lambda: None
            try:
                return super().__exit__(exc_type, *exc)
            finally:
                self.wine.cleanup = cleanup


class ServiceFailures(ServiceSuite):
    def test_taken_port_ends_the_start_with_status_3(self):
        holder = self.hold_port(162)
        self.install()
        self.run_wine("net", "start", "Vextral")
        e2e.wait_for(lambda: self.service_state()[0] == 1, 60, what="STOPPED")
        # ERROR_SERVICE_SPECIFIC_ERROR and the program's own status.
        self.assertEqual(self.service_state(), (1, 1066, 3))
        held = traffic.held_by(162, holder, "vextral_port_holder.exe")
        e2e.wait_for(self.events, 30, what="the event log entry")
        self.assertEqual(self.events(), [("err", f"{BIND_FAILED} {held}")])
        self.assertEqual(e2e.log_messages(self.service_dir / "log.txt")[-2:], [BIND_FAILED, held])
        # The console mode ends the same way.
        status, _, err = self.run_wine(SERVICE, "--data-dir", r"C:\console")
        self.assertEqual(status, 3)
        self.assertEqual(err.splitlines(), [
            "vextral-service: the server did not start: UDP 162 is in use by another program",
            f"vextral-service: {held}",
            "vextral-service: netstat -abno -p UDP | findstr :162 shows which"])
        self.uninstall()


class ConsoleMode(ServiceSuite):
    def test_ctrl_c_stops_the_receiver(self):
        status, out, _ = self.run_wine(PROBE, "ctrl-c", built(SERVICE), "--data-dir", r"C:\console")
        self.assertEqual(status, 0)
        self.assertIn(r"child: vextral-service 1.0.0 running; data folder: C:\console", out)
        self.assertIn("vextral-service stopped; the system dropped", out)
        self.assertTrue(out.rstrip().endswith("exit 0"), out)
        log = e2e.log_messages(self.wine.prefix / "drive_c" / "console" / "log.txt")
        self.assertTrue(stopped(log), log)
        # The console mode writes nothing to the Application log.
        self.assertEqual(self.events(), [])

    def test_exit_codes(self):
        blocker = self.wine.prefix / "drive_c" / "blocker"
        blocker.write_bytes(b"a file where the folder should be")
        cases = [
            (["--bogus"], 2, "vextral-service: unknown argument '--bogus' (try --help)"),
            (["--service", "--install-service"], 2, "cannot be combined"),
            (["--data-dir", r"C:\blocker"], 1,
             r"vextral-service: cannot use the data folder C:\blocker: it is not a folder"),
            # Not started by the service control manager.
            (["--service"], 1, "--service is the service control manager's option"),
        ]
        for args, expected, said in cases:
            with self.subTest(args=args):
                status, _, err = self.run_wine(SERVICE, *args)
                self.assertEqual(status, expected)
                self.assertIn(said, err)
        # A second copy on the same data folder.
        first = self.wine.wine(built(SERVICE), "--data-dir", r"C:\twice", stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.addCleanup(first.stdout.close)
        self.addCleanup(first.wait)
        self.addCleanup(first.kill)
        self.assertTrue(select.select([first.stdout], [], [], 60)[0], "no running line")
        self.assertIn(b"running", first.stdout.readline())
        status, out, err = self.run_wine(SERVICE, "--data-dir", r"C:\twice")
        self.assertEqual(status, 1, (out, err))
        self.assertIn(r"another copy is already running with the data folder C:\twice", err)
        status, out, _ = self.run_wine(SERVICE, "--help")
        self.assertEqual(status, 0)
        self.assertIn("--install-service", out)
        self.assertIn(r"%ProgramData%\Vextral", out)

    def test_message_table_holds_the_texts(self):
        for message_id, text in MESSAGES.items():
            with self.subTest(message=hex(message_id)):
                status, out, _ = self.run_wine(PROBE, "message", built(SERVICE), hex(message_id),
                                               r"C:\ProgramData\Vextral")
                self.assertEqual((status, out.strip()),
                                 (0, text.replace("%1", r"C:\ProgramData\Vextral")))


if __name__ == "__main__":
    e2e.main()
