#!/usr/bin/env python3
"""Jobs printed through a private cupsd on 127.0.0.1 with the product PPD and OVVezel4Filter.

Each case gets its own file: queue, so that every job's output can be compared byte for byte
with what the device must receive. The expected bytes are built here from the header and
envelope rules, never by running the filter.

Usage: cups_e2e.py --filter PATH --ppd PATH [--public-password TEXT] [--codec PATH] [--keep]
                   [--case NAME ...]
Exit status: 0 every case passed, 1 a case failed, 77 skipped (not root: cupsd's filter checks
need a root-owned filter and a spooler that can switch to the "lp" user).
"""

from __future__ import annotations

import argparse
import dataclasses
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata
from fractions import Fraction
from pathlib import Path

SKIP = 77
HOST = "127.0.0.1"

# ---------------------------------------------------------------------------------------------
# What the device must receive

ESC = b"\x1b"
UEL = ESC + b"%-12345X"
UEL_PJL_JOB = UEL + b"@PJL JOB"
UEL_PJL_EOJ = UEL + b"@PJL EOJ"
ENTER_POSTSCRIPT = b"@PJL ENTER LANGUAGE = POSTSCRIPT\n"

KEY = "local.orvane.printers.vezel4."
JOB_NAME = "com.apple.print.JobInfo.PMJobName"
BORDER = "com.apple.print.PrintSettings.PMBorder..b."


def nibble(data: bytes) -> str:
    """Nibble text: each byte as the characters 0x30 + high nibble, 0x30 + low nibble."""
    return "".join(chr(0x30 + (b >> 4)) + chr(0x30 + (b & 0x0F)) for b in data)


def nibble_text(text: str) -> str:
    return nibble(text.encode("utf-8"))


def password_text(cipher: bytes) -> str:
    """Password text: the 72 cipher bytes as nibble text, that as lowercase hex text."""
    assert len(cipher) == 72
    text = "".join(f"{ord(c):02x}" for c in nibble(cipher))
    assert len(text) == 288
    return text


def password_bytes(text: str) -> bytes:
    """The cipher bytes of a password text: hex text to nibble text to bytes."""
    nibbles = bytes.fromhex(text).decode("ascii")
    return bytes(((ord(h) - 0x30) * 16 + (ord(l) - 0x30)) % 256
                 for h, l in zip(nibbles[0::2], nibbles[1::2]))


def quoted_safe(value: bytes) -> bytes:
    """A quoted PJL value as the filter writes it: without '"' and without C0 and DEL bytes."""
    return bytes(b for b in value if b != 0x22 and b >= 0x20 and b != 0x7F)


def nfc(text: str) -> bytes:
    return unicodedata.normalize("NFC", text).encode("utf-8")


def header(job_name: bytes, user_name: bytes, mode_lines: list[bytes]) -> bytes:
    """The PJL job header: the fixed lines, the two names, OVCOE, then the job's own lines."""
    return b"".join([
        b'@PJL COMMENT "HEADER ORVANE T410 PS"\n',
        b'@PJL COMMENT "Driver version : 3.4.0"\n',
        b"@PJL SET STRINGCODESET = UTF8\n",
        b'@PJL SET JOBNAME = "' + job_name + b'"\n',
        b'@PJL SET USERNAME = "' + user_name + b'"\n',
        b"@PJL SET OVCOE = 72\n",
        *mode_lines,
    ])


def enveloped(head: bytes, body: bytes) -> bytes:
    """A job that arrived without a PJL envelope, as the filter must send it."""
    return UEL_PJL_JOB + b"\n" + head + ENTER_POSTSCRIPT + body + UEL_PJL_EOJ + b"\n" + UEL


def without_final_ctrl_d(body: bytes) -> bytes:
    """The copy rule for the end of a job: a lone Ctrl-D after a "%%EOF" LF line is dropped."""
    assert body.endswith(b"%%EOF\n\x04"), "the job is meant to end in %%EOF LF Ctrl-D"
    return body[:-1]


# ---- Border rewrite: the filter's single-precision arithmetic, exactly ----------------------

def _f32_bits(value: float) -> int:
    return struct.unpack("<I", struct.pack("<f", value))[0]


def _f32_from_bits(bits: int) -> float:
    return struct.unpack("<f", struct.pack("<I", bits & 0xFFFFFFFF))[0]


def f32(exact: Fraction) -> float:
    """The single-precision number nearest to `exact` (ties to even), as IEEE arithmetic gives."""
    guess = struct.unpack("<f", struct.pack("<f", float(exact)))[0]
    bits = _f32_bits(guess)
    candidates = {guess, _f32_from_bits(bits + 1), _f32_from_bits(bits - 1)}
    candidates = [c for c in candidates if c == c and abs(c) != float("inf")]
    return min(candidates, key=lambda c: (abs(Fraction(c) - exact), _f32_bits(c) & 1))


_FLOAT = re.compile(rb"[ \t\n\r\f\v]*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)")


def scan(line: bytes, pattern: bytes) -> list[float]:
    """sscanf with only "%f" and literal text: the numbers read before the first mismatch."""
    numbers: list[float] = []
    pos = 0
    parts = re.split(rb"(%f|\s+)", pattern)
    for part in parts:
        if not part:
            continue
        if part == b"%f":
            match = _FLOAT.match(line, pos)
            if not match:
                break
            numbers.append(f32(Fraction(match.group(1).decode())))
            pos = match.end()
        elif part.isspace():
            while pos < len(line) and line[pos:pos + 1].isspace():
                pos += 1
        elif line.startswith(part, pos):
            pos += len(part)
        else:
            break
    return numbers


def lines_of(data: bytes) -> list[bytes]:
    """Lines ending in LF, CR LF or a lone CR (the terminator stays part of the line)."""
    return re.findall(rb"[^\r\n]*(?:\r\n|\n|\r)|[^\r\n]+$", data)


def with_borders_rewritten(body: bytes) -> bytes:
    """Each rectangle stroke drawn by an N-up border shrinks by one device unit on every side."""
    scale = f32(Fraction(1))
    out = []
    for line in lines_of(body):
        assert len(line) < 1024, "border lines are short; a long line would be cut into pieces"
        if b"translate" in line and b"scale" in line:
            numbers = scan(line, b"%f %f translate %f %f scale")
            if len(numbers) >= 3:
                scale = numbers[2]
        if b"ESPrs\n" in line or b"ESPrs\r" in line:
            numbers = scan(line, b"%f %f %f %f ESPrs")
            if len(numbers) == 4 and numbers[2] != 0 and numbers[3] != 0:
                x, y, w, h = (Fraction(n) for n in numbers)
                d = Fraction(f32(Fraction(1) / Fraction(scale)))
                rect = (f32(x + d), f32(y + d), f32(w - 2 * d), f32(h - 2 * d))
                line = b"%.2f %.2f %.2f %.2f ESPrs\r\n" % rect
        out.append(line)
    return b"".join(out)


# ---------------------------------------------------------------------------------------------
# Jobs

def plain_job() -> bytes:
    """A two-page job that exercises the byte-exact copy: CR LF, CR and LF line ends, a NUL and
    high bytes inside a line, a line of 3000 bytes, and a Ctrl-D after the final %%EOF."""
    long_line = b"<" + (b"0123456789abcdef" * 200)[:2997] + b">\n"
    assert len(long_line) == 3000
    return b"".join([
        b"%!PS-Adobe-3.0\n",
        b"%%Pages: 2\r\n",
        b"%%EndComments\r",
        b"%%Page: 1 1\n",
        b"/Courier findfont 12 scalefont setfont 72 720 moveto (p1 \x00\xe9\xff) show\n",
        long_line,
        b"pop showpage\n",
        b"%%Page: 2 2\n",
        b"72 720 moveto (p2) show showpage\n",
        b"%%EOF\n",
        b"\x04",
    ])


def envelope_job() -> bytes:
    """A job that already carries its own PJL envelope, as some applications write it."""
    return b"".join([
        UEL + b"@PJL\r\n",
        b'@PJL JOB NAME = "from the application"\n',
        b"@PJL SET RESOLUTION = 600\n",
        b"@PJL JOB\n",
        ENTER_POSTSCRIPT,
        b"%!PS-Adobe-3.0\n",
        b"72 720 moveto (enveloped) show showpage\n",
        b"%%EOF\n",
        UEL + b'@PJL EOJ NAME = "from the application"\n',
        UEL,
    ])


def nup_job() -> bytes:
    """A four-page document for pstops to lay out two-up with borders."""
    pages = [b"%%%%Page: %d %d\n72 720 moveto (page %d) show showpage\n" % (n, n, n)
             for n in range(1, 5)]
    return b"".join([
        b"%!PS-Adobe-3.0\n%%Pages: 4\n%%EndComments\n",
        b"/Courier findfont 12 scalefont setfont\n",
        *pages,
        b"%%EOF\n",
    ])


# Cipher bytes for the three passwords. The filter never decrypts, so any 72 bytes are a valid
# cipher; these hold every byte that must pass raw: '"', CR, LF, NUL, ESC, DEL and bytes >= 0x80.
SECURE_KEY = b'"\r\n\x00\x1b\x7f\x80\xff' + bytes((i * 37 + 11) % 256 for i in range(64))
SECTION_KEY = b"\x00" * 8 + bytes((i * 53 + 200) % 256 for i in range(62)) + b'\n"'
USER_KEY = bytes(range(0x80, 0x80 + 36)) + b'\r\n"\x00' * 9
assert {len(SECURE_KEY), len(SECTION_KEY), len(USER_KEY)} == {72}

# The login name arrives decomposed (e + combining acute); the header carries its NFC form.
LOGIN = "Ana Pe\u0301rez"
LOGIN_NFC = nfc(LOGIN)


@dataclasses.dataclass
class Case:
    name: str
    options: dict[str, str]
    expected: bytes
    job: bytes = dataclasses.field(default_factory=plain_job)
    # False: the job goes through pstops (PostScript in); True: the filter gets the file as is.
    raw_postscript: bool = True
    # For jobs through pstops: the queue whose pass-through filter shows what pstops made.
    reference: bool = False


def named(job_name: str, **options: str) -> dict[str, str]:
    return {JOB_NAME: job_name, KEY + "loginName": LOGIN, **options}


def simple_case(name: str, job_name: str, mode_lines: list[bytes], **options: str) -> Case:
    opts = named(job_name, **options)
    return Case(name, opts,
                enveloped(header(nfc(job_name), LOGIN_NFC, mode_lines),
                          without_final_ctrl_d(plain_job())))


def cases(public_password: bytes, encoded_password: str | None) -> list[Case]:
    hold_off = [b"@PJL SET HOLD = OFF\n"]
    secure_lines = [
        b"@PJL SET HOLD = ON\n",
        b"@PJL SET HOLDTYPE = PRIVATE\n",
        b'@PJL SET OVJOBID = "1234"\n',
    ]
    result = [
        simple_case(
            "secure print with identifier and password", "Quarterly report",
            secure_lines + [b'@PJL SET HOLDKEY = "' + SECURE_KEY + b'"\n'],
            WaitMode="secure", OVSectionManagement="False",
            **{KEY + "secureName": nibble_text("1234"),
               KEY + "secureKey": password_text(SECURE_KEY)}),
        simple_case(
            "secure print under advanced security sends no password", "Quarterly report",
            secure_lines,
            WaitMode="secure", OVAdvancedSecurity="true",
            **{KEY + "secureName": nibble_text("1234"),
               KEY + "secureKey": password_text(SECURE_KEY)}),
        simple_case(
            "secure print without identifier is not held", "No identifier", hold_off,
            WaitMode="secure", **{KEY + "secureKey": password_text(SECURE_KEY)}),
        simple_case(
            "store in document box", "Minutes",
            [b"@PJL SET BOXHOLD = STORE\n", b"@PJL SET BOXNUM = 12\n",
             b'@PJL SET BOXFILENAME = "Board minutes 2026-12"\n'],
            WaitMode="store",
            **{KEY + "boxNumber": nibble_text("12"),
               KEY + "boxFileName": nibble_text("Board minutes 2026-12")}),
        simple_case(
            "store and print with an empty file name takes the job name", "Cafe\u0301 plan",
            [b"@PJL SET BOXHOLD = STOREANDPRINT\n", b"@PJL SET BOXNUM = 7\n",
             b'@PJL SET BOXFILENAME = "' + nfc("Caf\u00e9 plan") + b'"\n'],
            WaitMode="storeprint",
            **{KEY + "boxNumber": nibble_text("7"), KEY + "boxFileName": ""}),
        simple_case(
            "account track", "Budget",
            hold_off + [b'@PJL SET OVSECTIONNAME = "Sales"\n',
                        b'@PJL SET OVSECTIONKEY = "' + SECTION_KEY + b'"\n'],
            WaitMode="normal", OVSectionManagement="True",
            **{KEY + "sectionName": nibble_text("Sales"),
               KEY + "sectionKey": password_text(SECTION_KEY)}),
        simple_case(
            "authentication as the public user", "Flyer",
            [b"@PJL SET BOXHOLDTYPE = PUBLIC\n", b'@PJL SET OVUSERNAME = "Public"\n',
             b'@PJL SET OVUSERKEY = "' + public_password + b'"\n'],
            OVAuthentication="True",
            **{KEY + "userType": "public", KEY + "userName": nibble_text("jdoe")}),
        simple_case(
            "authentication as a private user", "Payroll",
            [b"@PJL SET BOXHOLDTYPE = PRIVATE\n", b'@PJL SET OVUSERNAME = "jdoe"\n',
             b'@PJL SET OVUSERKEY = "' + USER_KEY + b'"\n'],
            OVAuthentication="True",
            **{KEY + "userType": "private", KEY + "userName": nibble_text("jdoe"),
               KEY + "userKey": password_text(USER_KEY)}),
        simple_case(
            "box, account track and private user in one job", "All controls",
            [b"@PJL SET BOXHOLD = STORE\n", b"@PJL SET BOXNUM = 305\n",
             b'@PJL SET BOXFILENAME = "Plan B"\n',
             b'@PJL SET OVSECTIONNAME = "R&D"\n',
             b'@PJL SET OVSECTIONKEY = "' + SECTION_KEY + b'"\n',
             b"@PJL SET BOXHOLDTYPE = PRIVATE\n", b'@PJL SET OVUSERNAME = "M\xc3\xbcller"\n',
             b'@PJL SET OVUSERKEY = "' + USER_KEY + b'"\n'],
            WaitMode="store", OVSectionManagement="True", OVAuthentication="True",
            **{KEY + "boxNumber": nibble_text("305"), KEY + "boxFileName": nibble_text("Plan B"),
               KEY + "sectionName": nibble_text("R&D"),
               KEY + "sectionKey": password_text(SECTION_KEY),
               KEY + "userType": "private", KEY + "userName": nibble_text("M\u00fcller"),
               KEY + "userKey": password_text(USER_KEY)}),
        simple_case(
            "wait mode", "Held", [b"@PJL SET HOLD = OVWAITSTORE\n", b"@PJL SET HOLDTYPE = PUBLIC\n"],
            WaitMode="wait"),
        simple_case(
            "proof mode", "Proof", [b"@PJL SET HOLD = OVPROOF\n", b"@PJL SET HOLDTYPE = PUBLIC\n"],
            WaitMode="proofmode"),
        simple_case("normal print", "Plain", hold_off, WaitMode="normal"),
        simple_case("unknown output mode prints at once", "Unknown", hold_off, WaitMode="bogus"),
        Case("job without any of the driver's options", {},
             enveloped(header(b"", b"", []), without_final_ctrl_d(plain_job()))),
    ]

    if encoded_password is not None:
        # The road of a panel's job: the password text as the encoder makes it.
        cipher = password_bytes(encoded_password)
        assert len(encoded_password) == 288 and len(cipher) == 72
        result.append(simple_case(
            "secure print with a password text from the encoder", "Quarterly report",
            secure_lines + [b'@PJL SET HOLDKEY = "' + cipher + b'"\n'],
            WaitMode="secure", OVSectionManagement="False",
            **{KEY + "secureName": nibble_text("1234"), KEY + "secureKey": encoded_password}))

    # Values from any IPP client: nothing in them may end a quoted value or a PJL line. CUPS
    # hands a job name's CR and LF on to the filter as spaces (measured with CUPS 2.4), so only
    # its quote reaches the filter; the encoded values bring every byte through.
    hostile = '"\r\n@PJL SET HOLD = OFF\x1b\x7f\x01x'
    result.append(Case(
        "hostile values cannot break out of their quotes or lines",
        named('Q3 "final"\r\nreport', WaitMode="store", OVSectionManagement="True",
              OVAuthentication="True",
              **{KEY + "boxNumber": nibble_text('4"\r\n@PJL SET BOXNUM = 9\x1b'),
                 KEY + "boxFileName": nibble_text("box" + hostile),
                 KEY + "sectionName": nibble_text("sect" + hostile),
                 KEY + "userType": "private", KEY + "userName": nibble_text("user" + hostile)}),
        enveloped(header(b"Q3 final  report", LOGIN_NFC, [
            b"@PJL SET BOXHOLD = STORE\n", b"@PJL SET BOXNUM = 49\n",
            b'@PJL SET BOXFILENAME = "box@PJL SET HOLD = OFFx"\n',
            b'@PJL SET OVSECTIONNAME = "sect@PJL SET HOLD = OFFx"\n',
            b"@PJL SET BOXHOLDTYPE = PRIVATE\n",
            b'@PJL SET OVUSERNAME = "user@PJL SET HOLD = OFFx"\n']),
            without_final_ctrl_d(plain_job()))))
    assert quoted_safe(("box" + hostile).encode()) == b"box@PJL SET HOLD = OFFx"

    hostile_id = 'ab"\r\n@PJL SET HOLD = OFF\x00'
    result.append(Case(
        "hostile secure identifier stays inside its quotes",
        named("Secure", WaitMode="secure", **{KEY + "secureName": nibble_text(hostile_id)}),
        enveloped(header(b"Secure", LOGIN_NFC, [
            b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
            b'@PJL SET OVJOBID = "' + quoted_safe(hostile_id.encode()) + b'"\n']),
            without_final_ctrl_d(plain_job()))))

    # The application's envelope is kept; its JOB NAME line goes, the header goes in front of
    # its language switch, and its own trailer ends the job.
    job = envelope_job()
    enter = job.index(ENTER_POSTSCRIPT)
    kept = b"".join(line for line in lines_of(job[:enter])[1:]
                    if not line.startswith(b"@PJL JOB NAME"))
    result.append(Case(
        "job that already has a PJL envelope",
        named("Enveloped", WaitMode="secure", **{KEY + "secureName": nibble_text("1234")}),
        UEL_PJL_JOB + b"\n" + kept + header(b"Enveloped", LOGIN_NFC, secure_lines) + job[enter:],
        job=envelope_job()))

    # Through pstops: its two-up layout draws each page's border with ESPrs; the expected
    # output is that PostScript (taken from a reference queue with a pass-through filter) with
    # the border rule applied, framed by the envelope.
    nup = {"number-up": "2", "page-border": "single"}
    result.append(Case(
        "two-up with borders through pstops",
        named("Two up", WaitMode="normal", **nup, **{BORDER: "true"}),
        b"", job=nup_job(), raw_postscript=False, reference=True))
    result.append(Case(
        "two-up without the border option keeps the border lines",
        named("Two up plain", WaitMode="normal", **nup),
        b"", job=nup_job(), raw_postscript=False, reference=True))
    return result


def expected_through_pstops(case: Case, pstops_output: bytes) -> bytes:
    body = without_final_ctrl_d(pstops_output)
    assert b" ESPrs\n" in body, "pstops drew no border; the case would prove nothing"
    if case.options.get(BORDER) == "true":
        body = with_borders_rewritten(body)
        assert body != without_final_ctrl_d(pstops_output)
    head = header(nfc(case.options[JOB_NAME]), LOGIN_NFC, [b"@PJL SET HOLD = OFF\n"])
    return enveloped(head, body)


# ---------------------------------------------------------------------------------------------
# The private spooler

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
Listen {host}:{port}
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from {host}
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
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

PASS_THROUGH_FILTER = """\
#!/bin/sh
# Shows what reaches the product filter's place in the chain.
if [ -n "$6" ]; then exec cat -- "$6"; else exec cat; fi
"""

TERMINAL_STATES = {"completed", "canceled", "aborted", "processing-stopped"}


def run(*args: str, **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run(args, check=True, capture_output=True, **kwargs)


def install_root_program(source: Path, target: Path) -> None:
    """CUPS runs only programs that are root-owned, writable by nobody else, in such a folder."""
    shutil.copyfile(source, target)
    os.chown(target, 0, 0)
    os.chmod(target, 0o755)


class PrivateCups:
    def __init__(self, product_filter: Path, keep: bool):
        self.keep = keep
        self.root = Path(tempfile.mkdtemp(prefix="vezel4-e2e."))
        self.root.chmod(0o755)  # the lp user must pass through every folder on the way
        self.port = self._free_port()
        self.server = f"{HOST}:{self.port}"
        self.process: subprocess.Popen | None = None
        self._lay_out(product_filter)

    @staticmethod
    def _free_port() -> int:
        with socket.socket() as s:
            s.bind((HOST, 0))
            return s.getsockname()[1]

    def _lay_out(self, product_filter: Path) -> None:
        t = self.root
        for folder in ["etc", "spool/tmp", "cache", "state", "log", "out",
                       "serverbin/filter", "serverbin/daemon", "serverbin/backend"]:
            (t / folder).mkdir(parents=True, exist_ok=True)
        for folder in [t, t / "serverbin", t / "serverbin/filter", t / "serverbin/daemon",
                       t / "serverbin/backend"]:
            folder.chmod(0o755)
        # A server-bin folder of our own: the system's helpers and filters (cups-exec, pstops)
        # by link, the product filter as a root-owned copy, so the PPD's *cupsFilter2 finds
        # "OVVezel4Filter" by name as it will in the installed system.
        system_bin = Path(run("cups-config", "--serverbin", text=True).stdout.strip())
        for kind in ["filter", "daemon", "backend"]:
            for program in (system_bin / kind).iterdir():
                (t / "serverbin" / kind / program.name).symlink_to(program)
        install_root_program(product_filter, t / "serverbin/filter/OVVezel4Filter")
        pass_through = t / "pass-through"
        pass_through.write_text(PASS_THROUGH_FILTER)
        install_root_program(pass_through, t / "serverbin/filter/vezel4-e2e-pass-through")
        (t / "etc/cups-files.conf").write_text(CUPS_FILES_CONF.format(t=t))
        (t / "etc/cupsd.conf").write_text(CUPSD_CONF.format(host=HOST, port=self.port))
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
                with socket.create_connection((HOST, self.port), timeout=0.2):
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

    def add_queue(self, name: str, ppd: Path) -> Path:
        output = self.root / "out" / f"{name}.prn"
        # -E after -p enables the queue (before it, it would ask for encryption).
        run("lpadmin", "-h", self.server, "-p", name, "-E", "-v", f"file:{output}", "-P", str(ppd))
        return output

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

    def wait_for(self, job_ids: set[int], timeout: float = 60) -> dict[int, str]:
        """The final state of each job ("completed", "processing-stopped", …)."""
        deadline = time.monotonic() + timeout
        states: dict[int, str] = {}
        while time.monotonic() < deadline:
            answer = run("ipptool", "-c", f"ipp://{self.server}/", str(self.root / "get-jobs.test"),
                         text=True).stdout
            for row in answer.splitlines()[1:]:
                fields = row.split(",", 2)
                if len(fields) >= 2 and fields[0].isdigit():
                    states[int(fields[0])] = fields[1]
            if all(states.get(j) in TERMINAL_STATES for j in job_ids):
                return {j: states[j] for j in job_ids}
            time.sleep(0.03)
        raise RuntimeError(f"jobs not finished within {timeout} s: {states}")


def option_value(value: str) -> str:
    """A value in the form cupsParseOptions reads back unchanged: quoted, with \\ and ' escaped."""
    if value == "":
        return ""
    return "'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'"


def reference_ppd(ppd: Path, target: Path) -> None:
    """The product PPD with the pass-through filter in the product filter's place."""
    text = ppd.read_bytes()
    replaced = text.replace(b" 100 OVVezel4Filter\"", b" 100 vezel4-e2e-pass-through\"")
    assert replaced != text
    target.write_bytes(replaced)


def first_difference(actual: bytes, expected: bytes) -> str:
    at = next((i for i, (a, e) in enumerate(zip(actual, expected)) if a != e),
              min(len(actual), len(expected)))
    start = max(0, at - 60)
    return (f"first difference at byte {at} (got {len(actual)} bytes, expected {len(expected)})\n"
            f"    got:      {actual[start:at + 60]!r}\n"
            f"    expected: {expected[start:at + 60]!r}")


# ---------------------------------------------------------------------------------------------

def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--filter", required=True, type=Path, help="the built OVVezel4Filter")
    parser.add_argument("--ppd", required=True, type=Path, help="the product PPD")
    parser.add_argument("--public-password", default="Tarvel",
                        help="the filter's configured public-user password")
    parser.add_argument("--codec", type=Path,
                        help="vezel4-codec, to make a password text as the panels do")
    parser.add_argument("--keep", action="store_true", help="keep the spooler's folder")
    parser.add_argument("--case", action="append", help="run only the cases with these names")
    args = parser.parse_args()

    if os.geteuid() != 0:
        print("SKIP: the end-to-end jobs need root (cupsd runs only root-owned filters and "
              "switches to the lp user)")
        return SKIP
    for tool in ["cupsd", "lpadmin", "lp", "ipptool", "cups-config"]:
        if shutil.which(tool) is None:
            print(f"FAIL: {tool} is missing (scripts/deps installs it)")
            return 1

    encoded_password = None
    if args.codec:
        # The password goes in on standard input, never on a command line.
        encoded_password = run(str(args.codec), "encode-password", input="Tarvel-2026\n",
                               text=True).stdout.strip()
    selected = [c for c in cases(args.public_password.encode(), encoded_password)
                if not args.case or c.name in args.case]
    started = time.monotonic()
    cups = PrivateCups(args.filter.resolve(), args.keep)
    failures = 0
    try:
        cups.start()
        ppd = args.ppd.resolve()
        ref_ppd = cups.root / "reference.ppd"
        reference_ppd(ppd, ref_ppd)
        submitted: list[tuple[Case, int, Path, int | None, Path | None]] = []
        for number, case in enumerate(selected, 1):
            document = cups.root / f"job{number}.ps"
            document.write_bytes(case.job)
            output = cups.add_queue(f"case{number}", ppd)
            job_id = cups.submit(f"case{number}", document, "e2e job", case.options,
                                 case.raw_postscript)
            ref_id = ref_output = None
            if case.reference:
                ref_output = cups.add_queue(f"case{number}ref", ref_ppd)
                ref_id = cups.submit(f"case{number}ref", document, "e2e job", case.options,
                                     case.raw_postscript)
            submitted.append((case, job_id, output, ref_id, ref_output))

        ids = {j for _, j, _, r, _ in submitted for j in (j, r) if j is not None}
        states = cups.wait_for(ids)
        for case, job_id, output, ref_id, ref_output in submitted:
            problems = []
            for j in (job_id, ref_id):
                if j is not None and states[j] != "completed":
                    problems.append(f"job {j} ended {states[j]}")
            if not problems:
                expected = case.expected
                if case.reference:
                    expected = expected_through_pstops(case, ref_output.read_bytes())
                actual = output.read_bytes() if output.exists() else b""
                if actual != expected:
                    problems.append(first_difference(actual, expected))
                errors = [line for line in cups.job_log(job_id).splitlines()
                          if line.startswith("E ")]
                if errors:
                    problems.append("error lines: " + "\n".join(errors))
            if problems:
                failures += 1
                print(f"FAIL  {case.name} (job {job_id})")
                for problem in problems:
                    print("    " + problem.replace("\n", "\n    "))
                print("    log:\n      " + cups.job_log(job_id).replace("\n", "\n      "))
            else:
                print(f"ok    {case.name} (job {job_id}, {output.stat().st_size} bytes)")
    finally:
        cups.stop()
    elapsed = time.monotonic() - started
    print(f"{len(selected) - failures} passed, {failures} failed, {elapsed:.2f} s"
          + (f" (kept {cups.root})" if args.keep else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
