"""Runs the real Vextral.exe under Wine on its own X display and drives its windows.

Each GUI test gets a network namespace of its own (so that UDP 162 is free, or held by the test
itself), an Xvfb display, a Wine prefix copied from the build's prefix (so the program's data
folder starts empty and parallel tests never share a wineserver), and one long-running
vextral_gui_driver.exe that answers commands about the program's windows.
"""

import contextlib
import os
import socket
import subprocess
import time
from pathlib import Path

import e2e_support as e2e

MAIN = "SNMP_MAIN_WND"
STATUS = "SNMP_STATUS_WND"
FORWARDING = "SNMP_FWD_WND"
MONITOR = "SNMP_MON_WND"
LOG = "SNMP_LOG_WND"

GREEN = "00b400"
RED = "c80000"
LAMP_POINT = (25, 27)  # the middle of the lamp, in the main window's client area

# Every Wine program of a test runs inside one virtual desktop, so windows get their captions
# drawn and the driver sees the program's windows (windows of other desktops are invisible).
VIRTUAL_DESKTOP = (
    '\n[Software\\\\Wine\\\\Explorer] 1\n"Desktop"="Default"\n'
    '\n[Software\\\\Wine\\\\Explorer\\\\Desktops] 1\n"Default"="{0}x{1}"\n'
)
# Wine takes the display's DPI from here when its wineserver starts (default 96).
DISPLAY_DPI = '\n[Control Panel\\\\Desktop] 1\n"LogPixels"=dword:{0:08x}\n'
SCREEN = (1280, 1024)  # the display at 96 DPI; at another DPI it has as many more pixels


def mul_div(value, numerator, denominator):
    """Windows' MulDiv for a positive denominator: rounded half away from zero."""
    product = value * numerator
    half = denominator // 2
    return (product + half) // denominator if product >= 0 else -((-product + half) // denominator)


def main():
    """Runs the calling suite in a network namespace of its own (UDP 162 free, or held by the
    test itself)."""
    e2e.main()


def build_dir():
    return Path(e2e.ARGS.build_dir)


def testdata():
    return Path(e2e.ARGS.testdata)


def screenshots():
    return build_dir() / "screenshots"


def escape(text):
    return text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t")


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"r": "\r", "n": "\n", "t": "\t"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def wait_until(probe, timeout=e2e.WAIT_BOUND, interval=0.1, what="condition"):
    """Polls probe() until it returns something true; fails the test after timeout seconds.
    The harness's own wait, with the slower pace that window round trips under Wine want."""
    return e2e.wait_for(probe, timeout=timeout, interval=interval, what=what)


class Session:
    """One Xvfb display, one private Wine prefix and wineserver, the driver, and the program."""

    def __init__(self, name, dpi=None):
        """dpi: the display's DPI that Wine is given; None leaves Wine's own (96)."""
        self.name = name
        self.dpi = dpi
        self.screen = tuple(mul_div(side, dpi or 96, 96) for side in SCREEN)
        self.program = None
        self.driver = None
        self.xvfb = None
        self.workdir = None
        self.wine = None

    # -- set-up and tear-down ---------------------------------------------------------------
    def __enter__(self):
        self.wine = e2e.WineProgram()
        self.start_desktop()
        self._name_data_folder()
        self._start_driver()
        return self

    def start_desktop(self):
        """The virtual desktop's setting and an Xvfb display, then the wineserver that knows
        both, for the prefix of self.wine; no Wine program has run in it yet."""
        # The desktop setting must be in the registry before the wineserver reads it.
        subprocess.run(["wineserver", "-k"], env=self.wine.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.wine.env, stderr=subprocess.DEVNULL)
        with open(self.wine.prefix / "user.reg", "a") as registry:
            registry.write(VIRTUAL_DESKTOP.format(*self.screen))
            if self.dpi is not None:
                registry.write(DISPLAY_DPI.format(self.dpi))
        self.workdir = self.wine.root
        self.env = self.wine.env
        self._start_display()
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _name_data_folder(self):
        self.data_dir = self.wine.data_dir
        self.windows_data_dir = f"C:\\users\\{self.wine.user}\\AppData\\Local\\Vextral"
        self.mib_dir = self.data_dir / "mibs"
        self.log_path = self.data_dir / "log.txt"
        self.journal_path = self.data_dir / "SNMP.txt"
        self.config_path = self.data_dir / "config.xml"

    def _start_driver(self):
        driver = build_dir() / "tests" / "e2e" / "vextral_gui_driver.exe"
        self.driver = subprocess.Popen(["wine", str(driver)], env=self.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                       text=True, encoding="utf-8", bufsize=1)

    def __exit__(self, exc_type, *exc):
        if exc_type is not None:
            with contextlib.suppress(Exception):
                self.screenshot(f"failure-{self.name}")
        with contextlib.suppress(Exception):
            if self.program is not None and self.program.poll() is None:
                self.command("close", MAIN)
                self.program.wait(timeout=10)
        with contextlib.suppress(Exception):
            self.driver.stdin.write("quit\n")
            self.driver.stdin.flush()
            self.driver.wait(timeout=10)
        for stream in (self.driver.stdin, self.driver.stdout):
            with contextlib.suppress(Exception):
                stream.close()
        for process in (self.program, self.driver):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        self.wine.cleanup()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=10)
        return False

    def _start_display(self):
        # Xvfb picks a free display number itself; two suites starting at once may both pick the
        # same one, and the loser exits without naming one. Such a start is tried again.
        for attempt in range(5):
            read_end, write_end = os.pipe()
            with open(self.workdir / "xvfb-output.txt", "ab") as output:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     "{0}x{1}x24".format(*self.screen),
                     "-nolisten", "tcp"], pass_fds=[write_end], stderr=output)
            os.close(write_end)
            with os.fdopen(read_end) as reader:
                display = reader.readline().strip()
            if display.isdigit():
                self.env["DISPLAY"] = ":" + display
                return
            self.xvfb.wait(timeout=10)
            time.sleep(0.2 * (attempt + 1))
        raise AssertionError("Xvfb named no display; see xvfb-output.txt")

    # -- the program --------------------------------------------------------------------------
    def start_program(self, wait_for_server=True):
        """Starts Vextral.exe and waits for its main window (and for the posted start command to
        have been handled, i.e. the start/stop caption to be final)."""
        # What Wine says goes to a file of the test's, so that a program that ends before its
        # window appears can be told from one whose window failed.
        wine_output = self.workdir / "wine-output.txt"
        with open(wine_output, "ab") as output:
            self.program = subprocess.Popen(["wine", e2e.ARGS.binary],
                                            env=dict(self.env, WINEDEBUG="-all,err+all"),
                                            stdout=subprocess.DEVNULL, stderr=output)
        wait_until(lambda: self.program.poll() is not None or self.exists(MAIN),
                   what="the main window")
        if self.program.poll() is not None:
            said = wine_output.read_bytes()[-2000:].decode("utf-8", "replace")
            raise AssertionError(f"Vextral.exe ended with {self.program.returncode} before its "
                                 f"window appeared; log: {self.log_messages()}; Wine: {said}")
        if wait_for_server:
            # The start runs on the window's thread, so once it has begun every later question
            # to the window is answered after it has ended.
            self.wait_log("Starting server...")
            wait_until(lambda: self.lamp() in (GREEN, RED), what="the lamp to be painted")
        return self

    def close_program(self, timeout=e2e.WAIT_BOUND):
        self.command("close", MAIN)
        code = self.program.wait(timeout=timeout)
        self.program = None
        return code

    # -- the driver ---------------------------------------------------------------------------
    def command(self, *fields):
        line = "\t".join(escape(str(f)) if i == 3 else str(f) for i, f in enumerate(fields)) + "\n"
        answer = self._ask(line)
        if not answer:
            # A driver started while Wine still brings up the session's desktop can end at
            # once on a loaded machine; its commands hold no state, so a new one takes over.
            self.driver.wait(timeout=10)
            self._start_driver()
            answer = self._ask(line)
        if not answer:
            raise AssertionError("the GUI driver ended")
        answer = answer.rstrip("\n")
        if answer.startswith("error "):
            raise LookupError(answer)
        return answer

    def _ask(self, line):
        try:
            self.driver.stdin.write(line)
            self.driver.stdin.flush()
        except (BrokenPipeError, OSError):
            return ""
        return self.driver.stdout.readline()

    def exists(self, window):
        return self.command("find", window) != "0"

    def wait_window(self, window, timeout=e2e.WAIT_BOUND):
        wait_until(lambda: self.exists(window), timeout=timeout, what=f"window {window}")

    def wait_gone(self, window, timeout=e2e.WAIT_BOUND):
        wait_until(lambda: not self.exists(window), timeout=timeout, what=f"{window} to close")

    def count(self, window_class):
        return int(self.command("count", window_class))

    def foreground(self):
        return self.command("foreground")

    def caption(self, window):
        return unescape(self.command("caption", window))

    def text(self, window, control):
        return unescape(self.command("text", window, control))

    def text_length(self, window, control):
        return int(self.command("length", window, control))

    def wait_long_text(self, window, control, expected, timeout=600, what="the text"):
        """Waits until the control holds expected (a text, or a function that gives it anew for
        a file that may still grow): a viewer puts megabytes in piece by piece. Its length is
        asked for until it fits, then the text is compared."""
        expect = expected if callable(expected) else lambda: expected

        def holds():
            wanted = expect()
            return (self.text_length(window, control) == len(wanted)
                    and self.long_text(window, control) == wanted)
        wait_until(holds, timeout=timeout, interval=0.5, what=what)

    def long_text(self, window, control):
        """The control's text through a file of the driver's: for megabytes that one answer
        line cannot carry."""
        target = self.workdir / "control-text.bin"
        windows_path = "Z:" + str(target).replace("/", "\\")
        count = int(self.command("savetext", window, control, windows_path))
        text = target.read_bytes().decode("utf-16-le")
        if len(text) != count:
            raise AssertionError(f"the driver saved {len(text)} of {count} characters")
        return text

    def set_text(self, window, control, text):
        self.command("settext", window, control, text)

    def click(self, window, control):
        self.command("click", window, control)

    def post_click(self, window, control):
        self.command("postclick", window, control)

    def items(self, window, control):
        answer = self.command("items", window, control)
        return [] if answer == "" else [unescape(item) for item in answer.split("\\t")]

    def tree(self, window):
        """The window's children: [class, id, style, "x,y,width,height", text] each."""
        records = self.command("tree", window).split("\x1e")[:-1]
        return [unescape(record).split("|", 5)[1:] for record in records]

    def lamp(self, point=LAMP_POINT):
        """The colour at a point of the lamp (in 96-DPI pixels, scaled to the display's DPI)."""
        try:
            return self.command("pixel", MAIN, *(mul_div(v, self.dpi or 96, 96) for v in point))
        except LookupError:
            return ""

    def start_caption(self):
        return self.text(MAIN, "#100")

    # -- files and screenshots ----------------------------------------------------------------
    def log(self):
        try:
            return self.log_path.read_bytes().decode("latin-1")
        except FileNotFoundError:
            return ""

    def log_messages(self):
        """The event log's messages without their timestamps."""
        return [line[25:] for line in self.log().replace("\r", "").split("\n") if line]

    def wait_log(self, message, timeout=e2e.WAIT_BOUND):
        wait_until(lambda: message in self.log_messages(), timeout=timeout,
                   what=f"log line {message!r}")

    def screenshot(self, name):
        time.sleep(0.8)  # Wine hands freshly painted windows to the X display a little later
        screenshots().mkdir(parents=True, exist_ok=True)
        target = screenshots() / f"{name}.png"
        subprocess.run(["import", "-window", "root", str(target)], env=self.env, check=True,
                       timeout=e2e.WAIT_BOUND)
        return target


def hold_udp_port(port):
    """Binds the port on all addresses (without SO_REUSEADDR) so the program cannot."""
    held = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    held.bind(("0.0.0.0", port))
    return held
