"""A private cupsd on a local socket for the end-to-end tests and the demo.

The spooler runs from a folder of its own (configuration, spool, logs, a server-bin folder with
the system's helpers and the product filter), listens on a local socket in that folder only, with
the stock job policy of Debian's cupsd.conf (who may see and do what with a job), and is stopped
by the pid it was started with. It needs root: cupsd runs only root-owned filters and switches to
the "lp" user.

    cups = PrivateCups(Path("build/filter/OVVezel4Filter"), keep=False)   # None: the installed one
    try:
        cups.start()
        output = cups.add_queue("q", Path("ppd/orvane-vezel4.ppd"))   # a file: queue
        job = cups.submit("q", Path("job.ps"), "title", {"WaitMode": "normal"}, raw_postscript=True)
        # cups.add_queue("held", ppd, gated=True): its jobs wait in the backend until cups.open_gate
        cups.wait_for({job})
    finally:
        cups.stop()
"""

from __future__ import annotations

import argparse
import http.client
import os
import plistlib
import pwd
import re
import secrets
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.parse
from pathlib import Path

SKIP = 77
# The stock cupsd.conf that cups-daemon installs (/etc/cups/cupsd.conf is made from it): its
# <Policy default> is the one the jobs are shown and handled under.
STOCK_CUPSD_CONF = Path("/usr/share/cups/cupsd.conf.default")
# Another user, for what the jobs show to everyone but their owner.
OTHER_USER, OTHER_GROUP = "nobody", "nogroup"


CUPS_FILES_CONF = """\
ServerRoot {t}/etc
ServerBin {t}/serverbin
RequestRoot {t}/spool
TempDir {t}/spool/tmp
CacheDir {t}/cache
StateDir {t}/state
Printcap {t}/state/printcap
ErrorLog {t}/log/error_log
AccessLog {t}/log/access_log
PageLog {t}/log/page_log
FileDevice Yes
User lp
Group lp
SystemGroup root
"""

CUPSD_CONF = """\
LogLevel debug
MaxLogSize 0
PreserveJobFiles No
Listen {socket}
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface {web_interface}
DefaultAuthType Basic
<Location />
  Order allow,deny
</Location>
{admin}{policy}"""

# With the web interface: its administration pages open to every client of the spooler's socket
# (which only this machine's processes reach), so that a test reads them without logging in.
WEB_ADMIN = """\
<Location /admin>
  Order allow,deny
  Allow all
</Location>
"""

GET_JOBS_TEST = """\
{
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword which-jobs all
  ATTR keyword requested-attributes job-id,job-state,job-state-reasons
  STATUS successful-ok
  DISPLAY job-id
  DISPLAY job-state
  DISPLAY job-state-reasons
}
"""

# Attributes of one job or one queue, read with ipptool -tv ("name (type) = value" lines). The
# names are written into the test (ipptool takes a variable's commas as one keyword).
ATTRIBUTES_TEST = """\
{{
  OPERATION {operation}
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  {job}
  ATTR keyword requested-attributes {names}
  STATUS successful-ok
}}
"""

# A Print-Job as an IPP client (a phone, a laptop) sends it; the job attributes are filled in.
PRINT_JOB_TEST = """\
{{
  OPERATION Print-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name $user
  ATTR name job-name "{title}"
  ATTR mimeMediaType document-format application/postscript
  GROUP job-attributes-tag
{attributes}  FILE $filename
  STATUS successful-ok
}}
"""

PASS_THROUGH_FILTER = """\
#!/bin/sh
# Shows what reaches the product filter's place in the chain.
if [ -n "$6" ]; then exec cat -- "$6"; else exec cat; fi
"""

# A backend that holds each job until its gate file (the device file's name + ".go") exists, for
# at most a minute, then writes the job to the device file. Mode 0700: cupsd runs it as root.
GATE_BACKEND = """\
#!/bin/sh
if [ $# -eq 0 ]; then echo 'file vezel4-e2e-gate "Unknown" "Gate"'; exit 0; fi
out=${DEVICE_URI#vezel4-e2e-gate:}
i=0
while [ ! -e "$out.go" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done
if [ -n "$6" ]; then exec cat -- "$6" > "$out"; else exec cat > "$out"; fi
"""

TERMINAL_STATES = {"completed", "canceled", "aborted", "processing-stopped"}


def unavailable() -> int | None:
    """None when a private cupsd can run here; else, with the reason printed, the status a test
    ends with: SKIP without root, 1 when a CUPS program is missing."""
    if os.geteuid() != 0:
        print("SKIP: the end-to-end jobs need root (cupsd runs only root-owned filters and "
              "switches to the lp user)")
        return SKIP
    for tool in ["cupsd", "lpadmin", "lp", "ipptool", "cups-config"]:
        if shutil.which(tool) is None:
            print(f"FAIL: {tool} is missing (scripts/deps installs it)")
            return 1
    return None


def parse_paths(description: str, paths: list[tuple[str, str]]) -> argparse.Namespace:
    """The command line of an end-to-end test: each (name, meaning) a required --name PATH, and
    --keep to keep the spooler's folder."""
    parser = argparse.ArgumentParser(description=description)
    for name, meaning in paths:
        parser.add_argument(f"--{name}", required=True, type=Path, help=meaning)
    parser.add_argument("--keep", action="store_true", help="keep the spooler's folder")
    return parser.parse_args()


def run(*args: str, **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run(args, check=True, capture_output=True, **kwargs)


def install_root_program(source: Path, target: Path, mode: int = 0o755) -> None:
    """CUPS runs only programs that are root-owned, writable by nobody else, in such a folder.
    The copy takes the place of whatever `target` is and never writes through it: a link into
    the system's server-bin would have an installed program overwritten."""
    staged = target.with_name(f".{target.name}.new")
    shutil.copyfile(source, staged)
    os.chown(staged, 0, 0)
    os.chmod(staged, mode)
    os.replace(staged, target)


PRODUCT_FILTER = "OVVezel4Filter"
PASS_THROUGH = "vezel4-e2e-pass-through"


def stock_policy() -> str:
    """The <Policy default> section of the stock cupsd.conf, as it stands there."""
    text = STOCK_CUPSD_CONF.read_text()
    match = re.search(r"^<Policy default>$.*?^</Policy>$\n", text, re.S | re.M)
    if not match:
        raise RuntimeError(f"{STOCK_CUPSD_CONF} has no <Policy default>")
    return match.group(0)


def as_other_user(*args: str, env: dict[str, str] | None = None,
                  **kwargs) -> subprocess.CompletedProcess:
    """`args` run as OTHER_USER, without root's groups, with `env` (else this process's
    environment) but the system's PATH and OTHER_USER's home: root's home is closed to it."""
    environment = dict(os.environ if env is None else env, PATH="/usr/sbin:/usr/bin:/sbin:/bin",
                       HOME=pwd.getpwnam(OTHER_USER).pw_dir)
    return subprocess.run(args, user=OTHER_USER, group=OTHER_GROUP, extra_groups=[],
                          capture_output=True, env=environment, **kwargs)


class PrivateCups:
    def __init__(self, product_filter: Path | None, keep: bool, web_interface: bool = False):
        """`product_filter` is the filter the queues run (a build's, copied in); None runs the
        one installed in the system's server-bin folder (by a link). `web_interface` turns on
        CUPS's web interface, its administration pages open to the socket's clients."""
        self.keep = keep
        self.web_interface = web_interface
        self.root = Path(tempfile.mkdtemp(prefix="vezel4-e2e."))
        self.root.chmod(0o755)  # the lp user must pass through every folder on the way
        self.socket = self.root / "cups.sock"
        self.server = str(self.socket)  # what CUPS_SERVER and the -h of the CUPS clients take
        self.process: subprocess.Popen | None = None
        self._lay_out(product_filter)

    def uri(self, path: str = "/") -> str:
        """An ipp: URI of the spooler (its host is the socket, percent-encoded) for ipptool."""
        return f"ipp://{urllib.parse.quote(self.server, safe='')}{path}"

    def _lay_out(self, product_filter: Path | None) -> None:
        t = self.root
        for folder in ["etc", "spool/tmp", "cache", "state", "log", "out",
                       "serverbin/filter", "serverbin/daemon", "serverbin/backend"]:
            (t / folder).mkdir(parents=True, exist_ok=True)
        for folder in [t, t / "serverbin", t / "serverbin/filter", t / "serverbin/daemon",
                       t / "serverbin/backend"]:
            folder.chmod(0o755)
        # A server-bin folder of our own: the system's helpers and filters (cups-exec, pstops)
        # by link, the product filter as a root-owned copy, so the PPD's *cupsFilter2 finds
        # "OVVezel4Filter" by name as it will in the installed system. Where the driver's
        # package is installed, the system's folder has an OVVezel4Filter too: it is linked
        # only when it is the filter to run.
        system_bin = Path(run("cups-config", "--serverbin", text=True).stdout.strip())
        ours = {PRODUCT_FILTER, PASS_THROUGH}
        for kind in ["filter", "daemon", "backend"]:
            for program in (system_bin / kind).iterdir():
                if kind != "filter" or program.name not in ours:
                    (t / "serverbin" / kind / program.name).symlink_to(program)
        if self.web_interface:
            (t / "serverbin/cgi-bin").symlink_to(system_bin / "cgi-bin")
        if product_filter is None:
            installed = system_bin / "filter" / PRODUCT_FILTER
            if not installed.is_file():
                raise RuntimeError(f"no installed filter at {installed}")
            (t / "serverbin/filter" / PRODUCT_FILTER).symlink_to(installed)
        else:
            install_root_program(product_filter, t / "serverbin/filter" / PRODUCT_FILTER)
        pass_through = t / "pass-through"
        pass_through.write_text(PASS_THROUGH_FILTER)
        install_root_program(pass_through, t / "serverbin/filter" / PASS_THROUGH)
        gate = t / "gate-backend"
        gate.write_text(GATE_BACKEND)
        install_root_program(gate, t / "serverbin/backend/vezel4-e2e-gate", 0o700)
        (t / "etc/cups-files.conf").write_text(CUPS_FILES_CONF.format(t=t))
        (t / "etc/cupsd.conf").write_text(CUPSD_CONF.format(
            socket=self.socket, web_interface="Yes" if self.web_interface else "No",
            admin=WEB_ADMIN if self.web_interface else "", policy=stock_policy()))
        (t / "get-jobs.test").write_text(GET_JOBS_TEST)

    def start(self) -> None:
        t = self.root
        self.process = subprocess.Popen(
            ["cupsd", "-f", "-c", str(t / "etc/cupsd.conf"), "-s", str(t / "etc/cups-files.conf")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("cupsd ended at start: "
                                   + self.process.stderr.read().decode(errors="replace")
                                   + self.log_tail())
            try:
                with socket.socket(socket.AF_UNIX) as probe:
                    probe.settimeout(0.2)
                    probe.connect(str(self.socket))
                    return
            except OSError:
                time.sleep(0.02)
        raise RuntimeError("cupsd did not listen within 10 s" + self.log_tail())

    def stop(self) -> None:
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()  # SIGTERM to the pid we started
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process is not None and self.process.stderr:
            self.process.stderr.close()
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def log_tail(self, lines: int = 40) -> str:
        log = self.root / "log/error_log"
        if not log.exists():
            return ""
        return "\n" + "\n".join(log.read_text(errors="replace").splitlines()[-lines:])

    def job_log(self, job_id: int) -> str:
        log = self.root / "log/error_log"
        tag = f"[Job {job_id}] "
        return "\n".join(line for line in log.read_text(errors="replace").splitlines()
                         if tag in line)

    def add_queue(self, name: str, ppd: Path, gated: bool = False) -> Path:
        """A queue that prints to a file, the path of which it returns; a gated one holds each job
        in its backend, while it filters, until open_gate."""
        output = self.root / "out" / f"{name}.prn"
        device = f"vezel4-e2e-gate:{output}" if gated else f"file:{output}"
        # -E after -p enables the queue (before it, it would ask for encryption).
        run("lpadmin", "-h", self.server, "-p", name, "-E", "-v", device, "-P", str(ppd))
        return output

    @staticmethod
    def open_gate(output: Path) -> None:
        """Lets the gated queue of `output` finish its jobs."""
        output.with_name(output.name + ".go").touch()

    def submit(self, queue: str, document: Path, title: str, options: dict[str, str],
               raw_postscript: bool) -> int:
        args = ["lp", "-h", self.server, "-d", queue, "-t", title]
        if raw_postscript:
            args += ["-o", "document-format=application/vnd.cups-postscript"]
        for key, value in options.items():
            args += ["-o", f"{key}={option_value(value)}"]
        answer = run(*args, str(document), text=True).stdout
        match = re.search(r"request id is \S+-(\d+) ", answer)
        if not match:
            raise RuntimeError(f"lp gave no job id: {answer!r}")
        return int(match.group(1))

    def submit_ipp(self, queue: str, document: Path, title: str,
                   attributes: list[str]) -> int:
        """A Print-Job of `document` as an IPP client sends it: `attributes` are ipptool ATTR
        lines of the job group ("keyword sides two-sided-long-edge", "enum print-quality high",
        "collection media-col { MEMBER keyword media-source tray-1 }")."""
        test = self.root / f"print-job-{queue}.test"
        lines = "".join(f"  ATTR {attribute}\n" for attribute in attributes)
        test.write_text(PRINT_JOB_TEST.format(title=title, attributes=lines))
        answer = run("ipptool", "-tv", "-f", str(document), self.uri(f"/printers/{queue}"),
                     str(test), text=True).stdout
        match = re.search(r"job-id \(integer\) = (\d+)", answer)
        if not match:
            raise RuntimeError(f"Print-Job gave no job id: {answer[-2000:]}")
        return int(match.group(1))

    def set_defaults(self, queue: str, options: dict[str, str]) -> None:
        """The queue's defaults, as an administrator sets them (lpadmin -o writes them into the
        queue's PPD)."""
        args = ["lpadmin", "-h", self.server, "-p", queue]
        for key, value in options.items():
            args += ["-o", f"{key}={value}"]
        run(*args)

    def _attributes(self, operation: str, uri: str, names: list[str],
                    job_id: int | None = None, numeric: bool = False) -> dict[str, str]:
        test = self.root / f"{operation}.test"
        test.write_text(ATTRIBUTES_TEST.format(
            operation=operation, names=",".join(names),
            job="" if job_id is None else f"ATTR integer job-id {job_id}"))
        found: dict[str, str] = {}
        if numeric:  # the property list that ipptool -X writes gives an enum as its number
            answer = plistlib.loads(run("ipptool", "-X", uri, str(test)).stdout)
            for group in answer["Tests"][0]["ResponseAttributes"]:
                for name, value in group.items():
                    if name in names:
                        found[name] = ",".join(map(str, value if isinstance(value, list) else [value]))
            return found
        answer = run("ipptool", "-tv", uri, str(test), text=True).stdout
        for line in answer.splitlines():
            match = re.match(r"\s+([a-z0-9-]+) \([^)]*\) = (.*)$", line)
            if match and match.group(1) in names:
                found[match.group(1)] = match.group(2)
        return found

    def job_attributes(self, job_id: int, names: list[str]) -> dict[str, str]:
        """The job's attributes `names` that it has, as text ("job-printer-state-message", …)."""
        return self._attributes("Get-Job-Attributes", self.uri(), names, job_id)

    def printer_attributes(self, queue: str, names: list[str], numeric: bool = False) -> dict[str, str]:
        """The queue's attributes `names` that it has, as text; `numeric` gives enums as numbers."""
        return self._attributes("Get-Printer-Attributes", self.uri(f"/printers/{queue}"), names,
                                numeric=numeric)

    def web_page(self, path: str, form: dict[str, str], accept_language: str) -> str:
        """The page of the web interface at `path` that a browser gets when it posts `form` with
        `accept_language` as its Accept-Language header (the spooler needs web_interface)."""
        # The CGIs take a form only with the session cookie's value among its fields.
        session = secrets.token_hex(8)
        body = urllib.parse.urlencode({"org.cups.sid": session, **form})
        connection = _SocketConnection(self.socket)
        try:
            connection.request("POST", path, body=body, headers={
                "Content-Type": "application/x-www-form-urlencoded",
                "Cookie": f"org.cups.sid={session}", "Accept-Language": accept_language})
            answer = connection.getresponse()
            page = answer.read().decode("utf-8", errors="replace")
            if answer.status != 200:
                raise RuntimeError(f"{path} answered {answer.status}: {page[:2000]}")
            return page
        finally:
            connection.close()

    def environment(self) -> dict[str, str]:
        """This process's environment with the spooler as the CUPS clients' server."""
        return dict(os.environ, CUPS_SERVER=self.server)

    def jobs(self) -> dict[int, str]:
        """Every job the spooler knows, finished or not, with its state."""
        answer = run("ipptool", "-c", self.uri(), str(self.root / "get-jobs.test"),
                     text=True).stdout
        states: dict[int, str] = {}
        for row in answer.splitlines()[1:]:
            fields = row.split(",", 2)
            if len(fields) >= 2 and fields[0].isdigit():
                states[int(fields[0])] = fields[1]
        return states

    def wait_for(self, job_ids: set[int], timeout: float = 60) -> dict[int, str]:
        """The final state of each job ("completed", "processing-stopped", …)."""
        deadline = time.monotonic() + timeout
        states: dict[int, str] = {}
        while time.monotonic() < deadline:
            states = self.jobs()
            if all(states.get(j) in TERMINAL_STATES for j in job_ids):
                return {j: states[j] for j in job_ids}
            time.sleep(0.03)
        raise RuntimeError(f"jobs not finished within {timeout} s: {states}")


class _SocketConnection(http.client.HTTPConnection):
    """HTTP to the spooler's local socket."""

    def __init__(self, path: Path):
        super().__init__("localhost", timeout=30)
        self.path = path

    def connect(self) -> None:
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.settimeout(self.timeout)
        self.sock.connect(str(self.path))


def report(name: str, problems: list[str]) -> bool:
    """Prints one check's line, "ok" or "FAIL" with its problems indented; true when it passed."""
    if not problems:
        print(f"ok    {name}")
        return True
    print(f"FAIL  {name}")
    for problem in problems:
        print("    " + problem.replace("\n", "\n    "))
    return False


def finish_all(results: list[tuple[str, list[str]]], started: float, cups: PrivateCups) -> int:
    """The end of a script of checks: each one's line (report), the counts and the time; its exit
    status."""
    failed = sum(not report(name, problems) for name, problems in results)
    print(f"{len(results) - failed} passed, {failed} failed, {time.monotonic() - started:.2f} s"
          + (f" (kept {cups.root})" if cups.keep else ""))
    return 1 if failed else 0


def finish(name: str, problems: list[str], started: float, cups: PrivateCups) -> int:
    """The end of a script of one check (finish_all)."""
    return finish_all([(name, problems)], started, cups)


def option_value(value: str) -> str:
    """A value in the form cupsParseOptions reads back unchanged: quoted, with \\ and ' escaped."""
    if value == "":
        return ""
    return "'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'"


def reference_ppd(ppd: Path, target: Path) -> None:
    """The product PPD with the pass-through filter in the product filter's place."""
    text = ppd.read_bytes()
    replaced = text.replace(f" 100 {PRODUCT_FILTER}\"".encode(), f" 100 {PASS_THROUGH}\"".encode())
    assert replaced != text
    target.write_bytes(replaced)
