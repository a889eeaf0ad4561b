"""The two packages of scripts/package as a user and a packager meet them: the zip's files, the
.deb's contents and control part, lintian, systemd-analyze, and the packaged vextral run the way
its service unit runs it. Called by scripts/test.d/package.sh; a check that cannot run on this
machine says that it was skipped."""
import argparse
import gzip
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

import e2e_support as e2e

ARGS = None
TREE = Path(__file__).resolve().parents[2]
ZIP_FILES = ["LICENSE.txt", "README.txt", "THIRD-PARTY-NOTICES.txt", "Vextral.exe",
             "vextral-service.exe"]
DEB_FILES = {  # path -> mode
    "./etc/logrotate.d/vextral": "-rw-r--r--",
    "./usr/bin/vextral": "-rwxr-xr-x",
    "./usr/lib/sysctl.d/50-vextral.conf": "-rw-r--r--",
    "./usr/lib/systemd/system/vextral.service": "-rw-r--r--",
    "./usr/share/doc/vextral/changelog.gz": "-rw-r--r--",
    "./usr/share/doc/vextral/copyright": "-rw-r--r--",
    "./usr/share/man/man1/vextral.1.gz": "-rw-r--r--",
}
UNIT = "usr/lib/systemd/system/vextral.service"
SYSCTL = "usr/lib/sysctl.d/50-vextral.conf"
WANTED_RMEM_MAX = "33554432"
# What the service needs and what it must not be given.
UNIT_LINES = ["ExecStart=/usr/bin/vextral", "DynamicUser=yes", "StateDirectory=vextral",
              "Environment=XDG_DATA_HOME=/var/lib/vextral",
              "AmbientCapabilities=CAP_NET_BIND_SERVICE",
              "CapabilityBoundingSet=CAP_NET_BIND_SERVICE", "Restart=on-failure",
              "RestartPreventExitStatus=1 2", "NoNewPrivileges=yes", "ProtectSystem=strict",
              "ProtectHome=yes", "PrivateTmp=yes", "WantedBy=multi-user.target"]
WINDOWS_DLLS = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "iphlpapi.dll",
                "kernel32.dll", "msvcrt.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
                "ws2_32.dll"}


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def is_crlf_text(data):
    return b"\n" in data and data.count(b"\n") == data.count(b"\r\n") == data.count(b"\r")


def digests(folder):
    return {hashlib.sha256(path.read_bytes()).hexdigest(): path
            for path in Path(folder).rglob("*") if path.is_file() and not path.is_symlink()}


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="vextral-packages-"))
        cls.zip_dir = cls.work / "zip"
        with zipfile.ZipFile(ARGS.zip) as archive:
            cls.zip_names = sorted(archive.namelist())
            archive.extractall(cls.zip_dir)
        cls.deb_root = cls.work / "deb"
        subprocess.run(["dpkg-deb", "-R", ARGS.deb, str(cls.deb_root)], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def deb_text(self, path):
        data = (self.deb_root / path).read_bytes()
        return (gzip.decompress(data) if path.endswith(".gz") else data).decode()

    # The zip

    def test_zip_holds_the_program_and_its_texts_in_cr_lf(self):
        self.assertEqual(self.zip_names, ZIP_FILES)
        for name in ["LICENSE.txt", "README.txt", "THIRD-PARTY-NOTICES.txt"]:
            with self.subTest(name=name):
                self.assertTrue(is_crlf_text((self.zip_dir / name).read_bytes()))
        license_text = (self.zip_dir / "LICENSE.txt").read_bytes().replace(b"\r\n", b"\n")
        self.assertEqual(license_text, (TREE / "LICENSE").read_bytes())
        readme = (self.zip_dir / "README.txt").read_text()
        for text in [f"Version {ARGS.version}", r"%LOCALAPPDATA%\Vextral", "UDP port 162",
                     "netsh advfirewall firewall add rule", '"SNMP Trap"', "sc stop SNMPTRAP",
                     "sc config SNMPTRAP start= disabled", "closing it stops the server",
                     "SmartScreen", "delete the folder you unpacked it into",
                     "Run as a Windows service", "vextral-service.exe --install-service",
                     "net stop Vextral", "vextral-service.exe --uninstall-service",
                     r"C:\ProgramData\Vextral"]:
            self.assertIn(text, readme)
        # The program's own line about the SNMP Trap service gives the same two commands.
        program = (self.zip_dir / "Vextral.exe").read_bytes()
        for command in ["sc stop SNMPTRAP", "sc config SNMPTRAP start= disabled"]:
            self.assertIn(command.encode("utf-16-le"), program)
        notices = (self.zip_dir / "THIRD-PARTY-NOTICES.txt").read_text()
        for text in ["GCC RUNTIME LIBRARY EXCEPTION", "libstdc++", "mingw-w64", "winpthreads",
                     "GNU GENERAL PUBLIC LICENSE"]:
            self.assertIn(text, notices)

    def test_zip_programs_are_stripped_exes_with_the_version(self):
        for name in ["Vextral.exe", "vextral-service.exe"]:
            with self.subTest(program=name):
                exe = self.zip_dir / name
                headers = run("x86_64-w64-mingw32-objdump", "-p", "-h", str(exe)).stdout
                # Linked statically: nothing but Windows' own DLLs beside it.
                dlls = {dll.lower() for dll in re.findall(r"DLL Name: (\S+)", headers)}
                self.assertTrue(dlls and dlls <= WINDOWS_DLLS, dlls)
                self.assertNotIn(".debug_", headers)
                resource = run("x86_64-w64-mingw32-windres", "-i", str(exe), "-O", "rc").stdout
                numbers = ", ".join(ARGS.version.split(".")) + ", 0"
                self.assertIn(f"FILEVERSION {numbers}", resource)
                self.assertIn(f"PRODUCTVERSION {numbers}", resource)
                self.assertIn(f'VALUE "FileVersion", "{ARGS.version}"', resource)
                self.assertIn(f'VALUE "ProductVersion", "{ARGS.version}"', resource)
        # The service's Application log texts, which Event Viewer reads from the program.
        service = self.zip_dir / "vextral-service.exe"
        resource = run("x86_64-w64-mingw32-windres", "-i", str(service), "-O", "rc").stdout
        self.assertIn("MESSAGETABLE", resource)

    # The .deb

    def test_deb_contents_and_control(self):
        listing = run("dpkg-deb", "-c", ARGS.deb).stdout.splitlines()
        files = {}
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path] = mode
        self.assertEqual(files, DEB_FILES)
        fields = {name: run("dpkg-deb", "-f", ARGS.deb, name).stdout.strip()
                  for name in ["Package", "Version", "Architecture", "Depends"]}
        self.assertEqual(fields["Package"], "vextral")
        self.assertEqual(fields["Version"], ARGS.version)
        self.assertEqual(fields["Architecture"], "amd64")
        self.assertRegex(fields["Depends"], r"libc6 \(>= [\d.]+\)")
        self.assertIn("conffiles", run("dpkg-deb", "-I", ARGS.deb).stdout)
        control = self.deb_root / "DEBIAN"
        self.assertEqual((control / "conffiles").read_text(), "/etc/logrotate.d/vextral\n")
        for script in ["postinst", "prerm", "postrm"]:
            self.assertTrue(os.access(control / script, os.X_OK), script)
        check = run("md5sum", "--check", "--quiet", str(control / "md5sums"), cwd=self.deb_root)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_deb_program_is_stripped_hardened_and_runs(self):
        binary = self.deb_root / "usr/bin/vextral"
        sections = run("readelf", "-S", "-W", str(binary)).stdout
        self.assertNotIn(".symtab", sections)
        self.assertNotIn(".debug_", sections)
        self.assertIn("DYN (Position-Independent Executable", run("readelf", "-h",
                                                                  str(binary)).stdout)
        self.assertIn("GNU_RELRO", run("readelf", "-l", "-W", str(binary)).stdout)
        self.assertRegex(run("readelf", "-d", "-W", str(binary)).stdout, r"FLAGS.*\bNOW\b")
        result = run(str(binary), "--version")
        self.assertEqual((result.returncode, result.stdout), (0, f"vextral {ARGS.version}\n"))

    def test_help_and_man_page_describe_the_same_options(self):
        help_text = run(str(self.deb_root / "usr/bin/vextral"), "--help").stdout
        options = re.findall(r"(?m)^  (--[a-z-]+)", help_text)
        self.assertEqual(sorted(options), ["--check-mibs", "--data-dir", "--export", "--help",
                                           "--mibs", "--version"])
        man = run("man", "-l", "-Tutf8", str(self.deb_root / "usr/share/man/man1/vextral.1.gz"),
                  env=dict(os.environ, MANWIDTH="80")).stdout
        man = re.sub(".\b", "", man)
        described = man[man.index("\nOPTIONS\n"):man.index("\nFILES\n")]
        # Each option heads a paragraph of its own there.
        self.assertEqual(sorted(re.findall(r"(?m)^       (--[a-z-]+)", described)), sorted(options))
        for section in ["SYNOPSIS", "OPTIONS", "EXIT STATUS", "FILES"]:
            self.assertIn(f"\n{section}\n", man)

    def test_deb_service_sysctl_logrotate_man_and_doc_files(self):
        unit = self.deb_text(UNIT).splitlines()
        for line in UNIT_LINES:
            self.assertIn(line, unit)
        self.assertTrue(any(re.fullmatch(r"RestartSec=\d+s?", line) for line in unit))
        self.assertIn("net.core.rmem_max = 33554432",
                      self.deb_text(SYSCTL).splitlines())
        rotate = self.deb_text("etc/logrotate.d/vextral")
        self.assertIn("/var/lib/vextral/Vextral/SNMP.txt /var/lib/vextral/Vextral/log.txt {",
                      rotate)
        for word in ["size", "compress", "delaycompress", "nocreate", "missingok"]:
            self.assertRegex(rotate, rf"(?m)^\s*{word}\b")
        self.assertNotRegex(rotate, r"postrotate|prerotate|copytruncate")
        man = run("man", "--warnings", "-l", "-Tutf8",
                  str(self.deb_root / "usr/share/man/man1/vextral.1.gz"),
                  env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual(man.stderr, "")
        for text in ["vextral - headless SNMP trap receiver", "EXIT STATUS",
                     "/var/lib/vextral/Vextral", f"Vextral {ARGS.version}"]:
            self.assertIn(text, re.sub(".\b", "", man.stdout))
        changelog = self.deb_text("usr/share/doc/vextral/changelog.gz")
        self.assertTrue(changelog.startswith(f"vextral ({ARGS.version}) "))
        copyright_text = self.deb_text("usr/share/doc/vextral/copyright")
        self.assertTrue(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("/usr/share/common-licenses/Apache-2.0", copyright_text)

    def test_an_administrators_sysctl_value_wins(self):
        if shutil.which("systemd-analyze") is None:
            self.skipTest("systemd-analyze is not installed")
        # The package's tree with an administrator's larger cap beside it: systemd applies the
        # files in the order that cat-config shows, the last value of a key winning.
        tree = self.work / "sysctl-tree"
        shutil.copytree(self.deb_root / "usr", tree / "usr", symlinks=True)
        admin = tree / "etc/sysctl.d/99-admin.conf"
        admin.parent.mkdir(parents=True)
        admin.write_text("net.core.rmem_max = 67108864\n")
        result = run("systemd-analyze", "cat-config", f"--root={tree}", "sysctl.d")
        self.assertEqual(result.returncode, 0, result.stderr)
        files = re.findall(r"(?m)^# (\S+)$", result.stdout)
        self.assertEqual(files, [f"{tree}/{SYSCTL}", str(admin)])
        values = re.findall(r"(?m)^net\.core\.rmem_max = (\d+)$", result.stdout)
        self.assertEqual(values[-1], "67108864")

    def test_postinst_raises_the_queue_cap_only_when_lower(self):
        # The running value through a stand-in file mounted over the kernel's (in this
        # check's own mount namespace); the service manager's helpers answer nothing.
        stubs = self.work / "stubs"
        stubs.mkdir(exist_ok=True)
        for name in ["deb-systemd-helper", "deb-systemd-invoke", "systemctl"]:
            (stubs / name).write_text("#!/bin/sh\nexit 0\n")
            (stubs / name).chmod(0o755)
        env = dict(os.environ, PATH=f"{stubs}:{os.environ['PATH']}")
        setting = "/proc/sys/net/core/rmem_max"
        told = ("vextral: net.core.rmem_max stays 4194304 here (read-only, as in a container), "
                f"below the {WANTED_RMEM_MAX} that the trap socket asks for; set it on the host: "
                f"sysctl -w net.core.rmem_max={WANTED_RMEM_MAX}\n")
        cases = [("lower", "4194304", False, WANTED_RMEM_MAX, ""),
                 ("equal", WANTED_RMEM_MAX, False, WANTED_RMEM_MAX, ""),
                 ("higher", "67108864", False, "67108864", ""),
                 ("read-only", "4194304", True, "4194304", told)]
        for label, before, read_only, after, output in cases:
            with self.subTest(label):
                stand_in = self.work / f"rmem_max-{label}"
                stand_in.write_text(before + "\n")
                subprocess.run(["mount", "--bind", str(stand_in), setting], check=True)
                try:
                    if read_only:
                        subprocess.run(["mount", "-o", "remount,bind,ro", setting], check=True)
                    result = run(str(self.deb_root / "DEBIAN/postinst"), "configure", "",
                                 env=env)
                    value = Path(setting).read_text().strip()
                finally:
                    subprocess.run(["umount", setting], check=True)
                self.assertEqual((result.returncode, result.stdout, result.stderr, value),
                                 (0, output, "", after))

    def test_logrotate_accepts_the_drop_in(self):
        if shutil.which("logrotate") is None:
            self.skipTest("logrotate is not installed")
        result = run("logrotate", "--debug", "--state", str(self.work / "logrotate.state"),
                     str(self.deb_root / "etc/logrotate.d/vextral"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("error", result.stderr.lower())

    def test_no_test_data_in_either_package(self):
        test_data = digests(TREE / "tests" / "data")
        for folder in [self.zip_dir, self.deb_root]:
            shipped = digests(folder)
            self.assertEqual({str(shipped[key]) for key in shipped.keys() & test_data.keys()},
                             set())

    def test_lintian_reports_no_error(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed")
        result = run("lintian", "--info", "--display-info", "--pedantic", ARGS.deb)
        print("\nlintian:\n" + (result.stdout or "(nothing)"), file=sys.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^E: ")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_systemd_analyze_verify_accepts_the_unit(self):
        if shutil.which("systemd-analyze") is None:
            self.skipTest("systemd-analyze is not installed")
        # The unit names /usr/bin/vextral and man:vextral(1): the package's /usr is laid over
        # the machine's in a mount namespace of this check's own.
        command = (f"mount -t overlay overlay -o lowerdir={self.deb_root}/usr:/usr /usr && "
                   f"exec systemd-analyze verify /{UNIT}")
        result = run("unshare", "-m", "sh", "-c", command)
        if result.returncode != 0 and "mount" in result.stderr:
            self.skipTest(f"no overlay mount here: {result.stderr.strip()}")
        # verify only warns about unknown keys and bad values: any word from it is a fault.
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_service_rights_suffice_for_a_real_trap(self):
        """The packaged vextral as its unit runs it: not root, CAP_NET_BIND_SERVICE alone, its
        data folder below XDG_DATA_HOME; every system call it makes passes the unit's
        SystemCallFilter, every socket it opens RestrictAddressFamilies."""
        for tool in ["setpriv", "strace", "snmptrap", "systemd-analyze"]:
            if shutil.which(tool) is None:
                self.skipTest(f"{tool} is not installed")
        if os.geteuid() != 0:
            self.skipTest("needs root to run the program as another user")
        data_home = self.work / "state"
        (data_home / "Vextral").mkdir(parents=True)
        # Forwarding to another host's trap port makes the loop guard read this host's
        # interface list, which takes a netlink socket (nothing leaves the test's namespace).
        (data_home / "Vextral" / "config.xml").write_bytes(
            b"<forwardingEnabled>1</forwardingEnabled><forwardingIp>192.0.2.1</forwardingIp>")
        for path in (data_home, data_home / "Vextral", data_home / "Vextral" / "config.xml"):
            os.chown(path, 65534, 65534)
        self.work.chmod(0o755)  # the way to it
        trace = self.work / "trace"
        env = dict(os.environ, XDG_DATA_HOME=str(data_home))
        program = subprocess.Popen(
            ["strace", "-f", "-qq", "-o", str(trace), "setpriv", "--reuid=65534",
             "--regid=65534", "--clear-groups", "--inh-caps=-all,+net_bind_service",
             "--ambient-caps=-all,+net_bind_service", "--bounding-set=-all,+net_bind_service",
             "--", str(self.deb_root / "usr/bin/vextral")],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        child = None
        try:
            self.assertIn(b"running", program.stdout.readline())
            # The program itself is strace's child (setpriv became it).
            child = int(Path(f"/proc/{program.pid}/task/{program.pid}/children").read_text()
                        .split()[0])
            journal = data_home / "Vextral" / "SNMP.txt"
            # One trap over each family, one after the other.
            block = ["---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 42",
                     "---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.6.3.1.1.5.1"]
            for count, target in enumerate(["udp:127.0.0.1:162", "udp6:[::1]:162"], 1):
                sent = run("snmptrap", "-v", "2c", "-c", "public", target, "42",
                           "1.3.6.1.6.3.1.1.5.1", env=dict(os.environ, HOME=str(self.work)))
                self.assertEqual(sent.returncode, 0, sent.stderr)
                e2e.wait_for(lambda: len(e2e.journal_entries(journal)) >= count,
                             what=f"trap {count} in SNMP.txt")
            self.assertEqual(e2e.journal_entries(journal),
                             [("127.0.0.1", block), ("::1", block)])
            self.assertIn("Listener thread started (UDP 161).",
                          e2e.log_messages(journal.with_name("log.txt")))
            self.assertEqual(journal.stat().st_uid, 65534)
            # The stop as systemd does it, to the program; strace ends with its status.
            os.kill(child, signal.SIGTERM)
            self.assertEqual(program.wait(timeout=e2e.WAIT_BOUND), 0, program.stderr.read())
        finally:
            if program.poll() is None:
                if child is not None:
                    os.kill(child, signal.SIGKILL)
                program.kill()
                program.wait()
            program.stdout.close()
            program.stderr.close()
        calls, families = traced_calls(trace.read_text(), str(self.deb_root / "usr/bin/vextral"))
        unit = self.deb_text(UNIT).splitlines()
        self.assertEqual(calls - allowed_calls(unit), set())
        allowed_families = {value for line in unit if line.startswith("RestrictAddressFamilies=")
                            for value in line.split("=", 1)[1].split()}
        self.assertEqual(families - allowed_families, set())


def traced_calls(trace, binary):
    """The system calls and socket families of the program in a strace -f log, from its exec on
    (setpriv's own calls before it are not the program's)."""
    calls, families, started = set(), set(), False
    for line in trace.splitlines():
        match = re.match(r"\d+\s+(?:<\.\.\. )?([a-z0-9_]+)[( ]", line)
        if not match:
            continue
        if not started:
            started = line.split(None, 1)[1].startswith(f'execve("{binary}"') and "= 0" in line
            continue
        calls.add(match.group(1))
        socket_call = re.match(r"\d+\s+socket\((AF_[A-Z0-9]+)", line)
        if socket_call:
            families.add(socket_call.group(1))
    return calls, families


def expand_group(name, seen=None):
    """The system calls of a SystemCallFilter group, nested groups included."""
    seen = set() if seen is None else seen
    listing = run("systemd-analyze", "syscall-filter", name).stdout.splitlines()
    calls = set()
    for line in listing[1:]:
        item = line.strip()
        if not item or item.startswith("#"):
            continue
        if item.startswith("@"):
            if item not in seen:
                seen.add(item)
                calls |= expand_group(item, seen)
        else:
            calls.add(item)
    return calls


def allowed_calls(unit):
    """What the unit's SystemCallFilter lines allow: the first list, less every ~list."""
    allowed = None
    for line in unit:
        if not line.startswith("SystemCallFilter="):
            continue
        value = line.split("=", 1)[1]
        deny = value.startswith("~")
        names = set()
        for item in value.lstrip("~").split():
            names |= expand_group(item) if item.startswith("@") else {item}
        if deny:
            allowed = (allowed or set()) - names
        else:
            allowed = names if allowed is None else allowed | names
    return allowed or set()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--deb", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    # The program binds the real UDP 162 and 161: in a network namespace of its own.
    e2e.enter_private_namespaces()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
