"""Shared harness of the end-to-end suites.

Every suite runs the real program: the headless `vextral`, or `Vextral.exe` under Wine with a
private Wine prefix and wineserver. The whole suite runs inside a network namespace and a mount
namespace that the harness makes (unshare), so the program binds the real UDP 162 and 161 and all
traffic stays on that namespace's loopback, and the suite's mounts (a small tmpfs, a read-only
bind) are seen by it and its programs alone.
"""
import errno
import argparse
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ARGS = None
TIMESTAMP = r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}"
TIMESTAMP_RE = re.compile(TIMESTAMP.encode())
SMALL_BUFFER_WARNING = "Warning: UDP 162 receive buffer is "


def parse_args():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=["native", "windows"], required=True)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--testdata", required=True)
    ARGS, rest = parser.parse_known_args()
    return [sys.argv[0]] + rest


def enter_private_namespaces():
    """Re-runs this script inside new network and mount namespaces with loopback up (once).
    unshare makes the new mount namespace's mounts private: nothing mounted here reaches the
    machine."""
    if os.environ.get("VEXTRAL_E2E_NETNS") == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    env = dict(os.environ, VEXTRAL_E2E_NETNS="1")
    unshare = ["unshare", "-nm"] if os.geteuid() == 0 else ["unshare", "-rnm"]
    result = subprocess.run(unshare + [sys.executable] + sys.argv, env=env)
    sys.exit(result.returncode)


def main():
    argv = parse_args()
    enter_private_namespaces()
    unittest.main(argv=argv, verbosity=2)


def mount_tmpfs(test, folder, size="1m", inodes=None):
    """A tmpfs of the given size (and number of files) on the folder (made when missing),
    until the test ends."""
    Path(folder).mkdir(parents=True, exist_ok=True)
    options = f"size={size}" + (f",nr_inodes={inodes}" if inodes else "")
    subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(folder)], check=True)
    test.addCleanup(subprocess.run, ["umount", "-l", str(folder)])


def bind_read_only(test, folder):
    """The folder, as it is, made read-only in place until the test ends."""
    subprocess.run(["mount", "--bind", str(folder), str(folder)], check=True)
    test.addCleanup(subprocess.run, ["umount", "-l", str(folder)])
    subprocess.run(["mount", "-o", "remount,bind,ro", str(folder)], check=True)


def fill_file_system(folder):
    """Writes a filler file into the folder until its file system has no block left."""
    filler = Path(folder) / "filler"
    chunk = bytes(65536)
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    try:
        while True:
            data = chunk
            while data:
                data = data[os.write(fd, data):]
    except OSError as error:
        if error.errno != errno.ENOSPC:
            raise
    finally:
        os.close(fd)
    return filler


# The bound of every wait: far above what a condition takes even under Wine or a sanitizer on a
# busy machine, so that only a condition that never comes fails a test; one that holds ends the
# wait at once.
WAIT_BOUND = 120.0


def wait_for(predicate, timeout=WAIT_BOUND, interval=0.05, what="condition"):
    """Polls predicate() until it returns something true, and returns that; fails the test after
    timeout seconds. Every wait of the end-to-end suites goes through here."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


def read_bytes(path):
    try:
        return Path(path).read_bytes()
    except FileNotFoundError:
        return b""


def log_messages(path):
    """The messages of log.txt, in order; every line must have the stored shape."""
    return log_messages_of(read_bytes(path))


def log_messages_of(data):
    """The messages of the bytes of an event log (log_messages of a file's content)."""
    messages = []
    for line in data.split(b"\r\r\n")[:-1]:
        match = re.fullmatch(TIMESTAMP.encode() + rb"  (.*)", line, re.S)
        if not match:
            raise AssertionError(f"malformed event-log line: {line!r}")
        message = match.group(1).decode("latin-1")
        # Said only where the machine's limits or the process's rights cap the trap socket's
        # queue (a run as an ordinary user); the suites run alike with or without it.
        if not message.startswith(SMALL_BUFFER_WARNING):
            messages.append(message)
    return messages


def journal_entries(path):
    """SNMP.txt split into entries: (sender, [varbind lines]) per entry."""
    return journal_entries_of(read_bytes(path))


def journal_entries_of(data):
    """The entries of the bytes of a trap journal (journal_entries of a file's content)."""
    entries = []
    for chunk in data.split(b"\r\r\n\r\r\n"):
        if not chunk:
            continue
        lines = chunk.split(b"\r\r\n")
        header = re.fullmatch(TIMESTAMP.encode() + rb"       FROM: (.*)", lines[0])
        if not header:
            raise AssertionError(f"malformed journal entry header: {lines[0]!r}")
        entries.append((header.group(1).decode("latin-1"),
                        [line.decode("latin-1") for line in lines[1:]]))
    return entries


def send_udp(payload, port=162, host="127.0.0.1", source_port=0):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        sender.bind((host if host.startswith("127.") else "0.0.0.0", source_port))
        sender.sendto(payload, (host, port))
        return sender.getsockname()[1]


def udp_listener(port=0, host="127.0.0.1", timeout=WAIT_BOUND):
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.bind((host, port))
    listener.settimeout(timeout)
    return listener


def load_datagrams():
    """label -> bytes of the real captured datagrams."""
    datagrams = {}
    for line in (Path(ARGS.testdata) / "traps" / "datagrams.tsv").read_text().splitlines():
        if not line or line.startswith("#") or "\t" not in line:
            continue
        label, hex_text = line.split("\t", 1)
        try:
            datagrams[label] = bytes.fromhex(hex_text.strip())
        except ValueError:
            continue
    return datagrams


class Program:
    """One run of the program under test with a data folder of its own."""

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix=f"vextral-e2e-{ARGS.kind}-"))
        self.process = None

    # Subclasses set data_dir, and start/stop.
    @property
    def log_path(self):
        return self.data_dir / "log.txt"

    @property
    def journal_path(self):
        return self.data_dir / "SNMP.txt"

    @property
    def config_path(self):
        return self.data_dir / "config.xml"

    @property
    def mib_dir(self):
        return self.data_dir / "mibs"

    def log(self):
        return log_messages(self.log_path)

    def wait_for_log(self, message, timeout=WAIT_BOUND, count=1):
        return wait_for(lambda: self.log().count(message) >= count, timeout,
                        what=f"log line {message!r}")

    def cleanup(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


class NativeProgram(Program):
    def __init__(self, user=None):
        """user: the numeric id of an ordinary user to run the program as (the suite runs as
        root), who then owns the program's folder."""
        super().__init__()
        self.env = dict(os.environ, XDG_DATA_HOME=str(self.root / "data"), HOME=str(self.root))
        self.data_dir = self.root / "data" / "Vextral"
        self.as_user = {}
        if user is not None:
            os.chown(self.root, user, user)
            self.as_user = {"user": user, "group": user, "extra_groups": []}

    def run(self, *args, timeout=WAIT_BOUND):
        return subprocess.run([ARGS.binary, *args], env=self.env, capture_output=True,
                              timeout=timeout, **self.as_user)

    def start(self, *args, wait_line="running", timeout=WAIT_BOUND):
        self.process = subprocess.Popen([ARGS.binary, *args], env=self.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, **self.as_user)
        # A start that hangs fails the test instead of holding the suite.
        if not select.select([self.process.stdout], [], [], timeout)[0]:
            self.process.kill()
            raise AssertionError(f"vextral printed nothing within {timeout}s")
        # Paths in it are the data folder's bytes, UTF-8 or not.
        self.banner = self.process.stdout.readline()
        line = self.banner.decode(errors="surrogateescape")
        if wait_line not in line:
            raise AssertionError(f"vextral did not start: {line!r} "
                                 f"{self.process.stderr.read().decode()!r}")
        return self

    def stop(self, sig=signal.SIGTERM, timeout=WAIT_BOUND):
        self.process.send_signal(sig)
        return self.process.wait(timeout=timeout)


def link_prefix(template, prefix):
    """A private Wine prefix made of hard links to the shared one. Registry files, which Wine
    rewrites, are copied; the users' Temp folders (where the unit tests running meanwhile make
    and remove their folders) start empty and any Vextral data folder is left out."""
    for folder, subfolders, files in os.walk(template):
        here = Path(folder)
        relative = here.relative_to(template)
        target = prefix / relative
        target.mkdir(parents=True, exist_ok=True)
        skip = {"Temp", "Vextral"} if relative.parts[:2] == ("drive_c", "users") else set()
        for name in list(subfolders):
            source = here / name
            if name in skip or source.is_symlink():
                subfolders.remove(name)
                if name == "Temp":
                    (target / name).mkdir()
                elif source.is_symlink() and name not in skip:
                    (target / name).symlink_to(os.readlink(source))
        for name in files:
            source = here / name
            try:
                if source.is_symlink():
                    (target / name).symlink_to(os.readlink(source))
                elif name.endswith(".reg"):
                    shutil.copy2(source, target / name)
                else:
                    os.link(source, target / name)
            except FileNotFoundError:
                continue  # gone since the listing


class WineProgram(Program):
    """Vextral.exe in a private Wine prefix made from the build's prefix by hard links."""

    def __init__(self):
        super().__init__()
        template = Path(ARGS.build_dir) / "wineprefix"
        self.prefix = self.root / "prefix"
        link_prefix(template, self.prefix)
        users = self.prefix / "drive_c" / "users"
        self.env = dict(os.environ, WINEPREFIX=str(self.prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        # No X display unless a suite brings its own (the GUI suites do): without one the
        # main window cannot be created and the program ends by itself.
        self.env.pop("DISPLAY", None)
        # The wineserver must run inside this namespace: it owns the program's sockets.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.user = self._wine_user(users)
        self.data_dir = users / self.user / "AppData" / "Local" / "Vextral"

    @staticmethod
    def _wine_user(users):
        for candidate in sorted(users.iterdir()):
            if candidate.name != "Public" and (candidate / "AppData").is_dir():
                return candidate.name
        raise AssertionError(f"no user folder in {users}")

    def wine(self, program, *args, **kwargs):
        return subprocess.Popen(["wine", str(program), *args], env=self.env, **kwargs)

    def start(self):
        self.process = self.wine(ARGS.binary, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        return self

    def cleanup(self):
        # The wineserver first: it finds its socket through the prefix, which goes last.
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)
        super().cleanup()


def new_program():
    return NativeProgram() if ARGS.kind == "native" else WineProgram()
