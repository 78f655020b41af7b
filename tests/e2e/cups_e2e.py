#!/usr/bin/env python3
"""Jobs printed through a private cupsd on a local socket with the product PPD and OVVezel4Filter.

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
import pwd
import re
import struct
import sys
import time
from fractions import Fraction
from pathlib import Path
from typing import Callable

from pjl_rules import (BORDER, ENTER_POSTSCRIPT, JOB_NAME, KEY, UEL, UEL_PJL_JOB, enveloped,
                       first_difference, full_user_name, header, nfc, nibble_text, password_bytes,
                       password_text, quoted_safe, without_final_ctrl_d)
from private_cups import PrivateCups, reference_ppd, report, run, unavailable

# ---------------------------------------------------------------------------------------------
# What the device must receive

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
    # What pstops must have written into the job for the case to prove anything.
    feature: bytes | None = None
    # The queue's defaults, set before the job is printed.
    defaults: dict[str, str] = dataclasses.field(default_factory=dict)
    # A job the filter refuses: the message it must end with (as job-printer-state-message).
    # The queue then prints the next job, FOLLOW_UP, whose output `expected` is.
    refused: str | None = None


def named(job_name: str, **options: str) -> dict[str, str]:
    return {JOB_NAME: job_name, KEY + "loginName": LOGIN, **options}


def simple_case(name: str, job_name: str, mode_lines: list[bytes], **options: str) -> Case:
    opts = named(job_name, **options)
    return Case(name, opts,
                enveloped(header(nfc(job_name), LOGIN_NFC, mode_lines),
                          without_final_ctrl_d(plain_job())))


# The job sent after a refused one on the same queue: the queue must go on and print it.
FOLLOW_UP_NAME = "After a refused job"


def follow_up_expected() -> bytes:
    return enveloped(header(nfc(FOLLOW_UP_NAME), LOGIN_NFC, [b"@PJL SET HOLD = OFF\n"]),
                     without_final_ctrl_d(plain_job()))


def refused_case(name: str, message: str, options: dict[str, str]) -> Case:
    return Case(name, options, follow_up_expected(), refused=message)


def cases(public_password: bytes, encoded_password: str | None,
          cipher_of: Callable[[str], bytes] | None) -> list[Case]:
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
        refused_case(
            "secure print without identifier is refused",
            "WaitMode=secure: needs a secure print identifier, OVSecureID (or " + KEY + "secureName)",
            named("No identifier", WaitMode="secure", **{KEY + "secureKey": password_text(SECURE_KEY)})),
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
            hold_off + [b"@PJL SET BOXHOLDTYPE = PUBLIC\n", b'@PJL SET OVUSERNAME = "Public"\n',
             b'@PJL SET OVUSERKEY = "' + public_password + b'"\n'],
            OVAuthentication="True",
            **{KEY + "userType": "public", KEY + "userName": nibble_text("jdoe")}),
        simple_case(
            "authentication as a private user", "Payroll",
            hold_off + [b"@PJL SET BOXHOLDTYPE = PRIVATE\n", b'@PJL SET OVUSERNAME = "jdoe"\n',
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
        refused_case(
            "unknown output mode is refused",
            "WaitMode: bogus is no output mode of this printer "
            "(normal, secure, store, storeprint, wait, proofmode)",
            named("Unknown", WaitMode="bogus")),
        # The job's title (lp -t) and its user's full name; the queue's default output mode.
        Case("job without any of the driver's options", {},
             enveloped(header(b"e2e job", full_user_name(), hold_off),
                       without_final_ctrl_d(plain_job()))),
        Case("the queue's default output mode", named("Held by default"),
             enveloped(header(b"Held by default", LOGIN_NFC,
                              [b"@PJL SET HOLD = OVWAITSTORE\n", b"@PJL SET HOLDTYPE = PUBLIC\n"]),
                       without_final_ctrl_d(plain_job())),
             defaults={"WaitMode": "wait"}),
        # Typed values, as every PPD-driven dialog sends them: checked and encoded as the
        # Security page does (the box number without its leading zeros).
        simple_case(
            "store in a document box with typed values", "Typed box",
            [b"@PJL SET BOXHOLD = STORE\n", b"@PJL SET BOXNUM = 42\n",
             b'@PJL SET BOXFILENAME = "' + nfc("Caf\u00e9 minutes") + b'"\n'],
            WaitMode="store", OVBoxNumber="Custom.0042", OVBoxFileName="Custom.Cafe\u0301 minutes"),
        refused_case(
            "a typed identifier its field does not take is refused",
            "OVSecureID: holds a character the field does not take (it takes ASCII letters, "
            "digits, blanks and punctuation but the quotation mark and the plus sign)",
            named("Bad identifier", WaitMode="secure", OVSecureID="Custom.12+34")),
        refused_case(
            "a box mode with box 0 is refused",
            "WaitMode=storeprint: box number 0: there is no document box 0",
            named("Box zero", WaitMode="storeprint", OVBoxNumber="Custom.000")),
        refused_case(
            "job-password with a box mode is refused",
            "job-password: a PIN makes the job secure print, which WaitMode=store (a document box) "
            "cannot be",
            named("PIN and box", WaitMode="store", OVBoxNumber="Custom.5", **{"job-password": "4711"})),
    ]

    if cipher_of is not None:
        # Typed passwords are encrypted as the Security page encrypts them; lp's job-password
        # (PIN printing) is secure print under the user's name.
        result.append(simple_case(
            "secure print with typed identifier and password", "Typed secure",
            secure_lines + [b'@PJL SET HOLDKEY = "' + cipher_of("Pa55word") + b'"\n'],
            WaitMode="secure", OVSecureID="Custom.1234", OVSecurePassword="Custom.Pa55word"))
        user = job_user_login()
        result.append(simple_case(
            "PIN printing with job-password", "PIN job",
            [b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
             b'@PJL SET OVJOBID = "' + user + b'"\n',
             b'@PJL SET HOLDKEY = "' + cipher_of("4711") + b'"\n'],
            **{"job-password": "4711"}))

    if encoded_password is not None:
        # The road of a panel's job: the password text as the encoder makes it.
        cipher = password_bytes(encoded_password)
        assert len(encoded_password) == 288 and len(cipher) == 72
        result.append(simple_case(
            "secure print with a password text from the encoder", "Quarterly report",
            secure_lines + [b'@PJL SET HOLDKEY = "' + cipher + b'"\n'],
            WaitMode="secure", OVSectionManagement="False",
            **{KEY + "secureName": nibble_text("1234"), KEY + "secureKey": encoded_password}))

    # Names from any IPP client: nothing in them may end a quoted value or a PJL line. CUPS
    # hands an option value's CR and LF on to the filter as spaces (measured with CUPS 2.4), so
    # the quote and the other control bytes, C1 controls (next line, control sequence introducer)
    # and the line and paragraph separators among them, are what reaches the filter.
    hostile = '"\r\n@PJL SET HOLD = OFF\x1b\x7f\x01\u0085\u009b\u2028\u2029x'
    login = quoted_safe(("Ann" + hostile.replace("\r\n", "  ")).encode())
    assert login == b"Ann  @PJL SET HOLD = OFFx"
    result.append(Case(
        "hostile names cannot break out of their quotes or lines",
        {JOB_NAME: 'Q3 "final"\r\nreport', KEY + "loginName": "Ann" + hostile, "WaitMode": "normal"},
        enveloped(header(b"Q3 final  report", login, hold_off), without_final_ctrl_d(plain_job()))))
    # Encoded values bring every byte through: a name its quoted header line would change (a
    # control character, a line or paragraph separator) is refused, typed or encoded, never
    # sent changed.
    wide_field = ("holds a character the field does not take (it takes every character but control "
                  "characters, the line and paragraph separators, the quotation mark and the plus sign)")
    for name, control in [("an escape", "\x1b"), ("DEL", "\x7f"), ("a C1 control", "\u009b"),
                          ("a line separator", "\u2028")]:
        result.append(refused_case(
            f"a box file name with {name} is refused",
            KEY + "boxFileName: decodes to a text that " + wide_field,
            named("Controls", WaitMode="store",
                  **{KEY + "boxNumber": nibble_text("3"), KEY + "boxFileName": nibble_text(f"box{control}x")})))
    # A typed value reaches the filter through cupsd without its C0 controls (cupsd drops them
    # from a PPD option's value: measured with ESC and 0x01, CUPS 2.4.2), but with its C1
    # controls and separators; the other roads (vezel4-print --filter, another spooler) bring
    # C0 controls too, which the filter's own tests cover.
    result.append(refused_case(
        "a typed user name with a C1 control is refused",
        "OVUserName: " + wide_field,
        named("Typed controls", OVAuthentication="True", OVUserName="Custom.j\u009b2Jdoe")))
    result.append(refused_case(
        "a typed box file name with a line separator is refused",
        "OVBoxFileName: " + wide_field,
        named("Typed controls", WaitMode="store", OVBoxNumber="Custom.3", OVBoxFileName="Custom.a\u2028b")))
    # A PIN is an octet string: cupsd hands one that begins with a control byte to the filter in
    # hex (<0101>), which is read back and judged by its bytes.
    pin_refused = ("job-password: the PIN holds a character the field does not take (it takes ASCII letters, "
                   "digits, blanks and punctuation but the quotation mark and the plus sign)")
    for name, pin in [("control bytes", "\x01\x01"), ("an escape first", "\x1b1234"),
                      ("a control byte after the first", "12\x0734")]:
        result.append(refused_case(f"a PIN of {name} is refused", pin_refused,
                                   named("Control PIN", **{"job-password": pin})))
    result.append(refused_case(
        "a hostile box number is refused",
        KEY + "boxNumber: decodes to a text that holds a character the field does not take "
        "(it takes the digits 0-9 only)",
        named("Hostile", WaitMode="store",
              **{KEY + "boxNumber": nibble_text('4"\r\n@PJL SET BOXNUM = 9\x1b'),
                 KEY + "boxFileName": nibble_text("box" + hostile)})))
    result.append(refused_case(
        "a hostile secure identifier is refused",
        KEY + "secureName: decodes to a text that holds a character the field does not take "
        "(it takes ASCII letters, digits, blanks and punctuation but the quotation mark and the "
        "plus sign)",
        named("Secure", WaitMode="secure",
              **{KEY + "secureName": nibble_text('ab"\r\n@PJL SET HOLD = OFF\u2028\x00')})))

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
    # An IPP finishings value selects the PPD choice its *cupsIPPFinishings line names.
    result.append(Case(
        "IPP finishings select the staple choice",
        named("Stapled", WaitMode="normal", finishings="20", **nup),
        b"", job=nup_job(), raw_postscript=False, reference=True,
        feature=b"%%BeginFeature: *Staple 1PLU"))
    return result


def job_user_login() -> bytes:
    """The login name of this process's account: lp's job user."""
    return pwd.getpwuid(os.geteuid()).pw_name.encode()


def expected_through_pstops(case: Case, pstops_output: bytes) -> bytes:
    body = without_final_ctrl_d(pstops_output)
    assert b" ESPrs\n" in body, "pstops drew no border; the case would prove nothing"
    if case.feature is not None:
        assert case.feature in body, f"pstops wrote no {case.feature!r}; the case would prove nothing"
    if case.options.get(BORDER) == "true":
        body = with_borders_rewritten(body)
        assert body != without_final_ctrl_d(pstops_output)
    head = header(nfc(case.options[JOB_NAME]), LOGIN_NFC, [b"@PJL SET HOLD = OFF\n"])
    return enveloped(head, body)


# ---------------------------------------------------------------------------------------------
# The queue as IPP clients see it, and refused jobs

def check_ipp_attributes(cups: PrivateCups, ppd: Path) -> list[str]:
    """*cupsJobPassword and *cupsIPPFinishings as cupsd advertises them. (CUPS 2.4 names no
    job-password-repertoire-supported; the PPD's "........" admits any character.)"""
    cups.add_queue("ipp", ppd)
    names = ["job-password-supported", "job-password-encryption-supported", "finishings-supported"]
    found = cups.printer_attributes("ipp", names)
    problems = []
    if found.get("job-password-supported") != "8" or \
            found.get("job-password-encryption-supported") != "none":
        problems.append(f"PIN printing: {found}")
    finishings = set(found.get("finishings-supported", "").split(","))
    wanted = {"none", "staple", "punch", "fold", "staple-top-left", "staple-top-right", "staple-dual-left", "staple-dual-top",
              "staple-dual-right", "saddle-stitch", "punch-dual-left", "punch-triple-left",
              "punch-quad-left", "fold-half", "fold-letter", "fold-z"}
    if finishings != wanted:
        problems.append(f"finishings-supported: {sorted(finishings)}, not {sorted(wanted)}")
    return problems


def check_refused(cups: PrivateCups, queue: str, job_id: int, state: str, message: str) -> list[str]:
    """A refused job, as cupsd shows it when the filter exits 1 (measured with CUPS 2.4): the job
    ends processing-stopped with job-completed-with-errors, the filter's ERROR line (without
    "ERROR: ") is its job-printer-state-message, and the queue stays enabled and idle and prints
    the next job."""
    problems = []
    attributes = cups.job_attributes(job_id, ["job-state-reasons", "job-printer-state-message"])
    if state != "processing-stopped" or \
            attributes.get("job-state-reasons") != "job-completed-with-errors":
        problems.append(f"the refused job ended {state} {attributes}")
    if attributes.get("job-printer-state-message") != message:
        problems.append(f"its message is {attributes.get('job-printer-state-message')!r}, "
                        f"not {message!r}")
    errors = [line for line in cups.job_log(job_id).splitlines() if line.startswith("E ")]
    if len([line for line in errors if line.endswith("] " + message)]) != 1:
        problems.append("the filter's line is not in the log once: " + "\n".join(errors))
    printer = cups.printer_attributes(queue, ["printer-state", "printer-is-accepting-jobs"])
    if printer != {"printer-state": "idle", "printer-is-accepting-jobs": "true"}:
        problems.append(f"the queue is left {printer}")
    return problems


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

    if (status := unavailable()) is not None:
        return status

    encoded_password = None
    cipher_of = None
    if args.codec:
        def encode_password(password: str) -> str:
            # The password goes in on standard input, never on a command line.
            return run(str(args.codec), "encode-password", input=password + "\n",
                       text=True).stdout.strip()
        encoded_password = encode_password("Tarvel-2026")
        cipher_of = lambda password: password_bytes(encode_password(password))  # noqa: E731
    selected = [c for c in cases(args.public_password.encode(), encoded_password, cipher_of)
                if not args.case or c.name in args.case]
    started = time.monotonic()
    cups = PrivateCups(args.filter.resolve(), args.keep)
    failures = 0
    checked = 0
    try:
        cups.start()
        ppd = args.ppd.resolve()
        ref_ppd = cups.root / "reference.ppd"
        reference_ppd(ppd, ref_ppd)
        if not args.case:
            checked += 1
            problems = check_ipp_attributes(cups, ppd)
            failures += not report("IPP clients see PIN printing and the finishings", problems)
        submitted: list[tuple[Case, int, Path, int | None, Path | None, int | None]] = []
        for number, case in enumerate(selected, 1):
            document = cups.root / f"job{number}.ps"
            document.write_bytes(case.job)
            output = cups.add_queue(f"case{number}", ppd)
            if case.defaults:
                cups.set_defaults(f"case{number}", case.defaults)
            job_id = cups.submit(f"case{number}", document, "e2e job", case.options,
                                 case.raw_postscript)
            follow_id = None
            if case.refused is not None:
                follow_id = cups.submit(f"case{number}", document, "e2e job",
                                        named(FOLLOW_UP_NAME, WaitMode="normal"), True)
            ref_id = ref_output = None
            if case.reference:
                ref_output = cups.add_queue(f"case{number}ref", ref_ppd)
                ref_id = cups.submit(f"case{number}ref", document, "e2e job", case.options,
                                     case.raw_postscript)
            submitted.append((case, job_id, output, ref_id, ref_output, follow_id))

        ids = {j for _, j, _, r, _, f in submitted for j in (j, r, f) if j is not None}
        states = cups.wait_for(ids)
        for number, (case, job_id, output, ref_id, ref_output, follow_id) in enumerate(submitted, 1):
            checked += 1
            problems = []
            printed = [j for j in (job_id, ref_id, follow_id) if j is not None]
            if case.refused is not None:
                printed.remove(job_id)
                problems += check_refused(cups, f"case{number}", job_id, states[job_id],
                                          case.refused)
            for j in printed:
                if states[j] != "completed":
                    problems.append(f"job {j} ended {states[j]}")
            if not problems:
                expected = case.expected
                if case.reference:
                    expected = expected_through_pstops(case, ref_output.read_bytes())
                actual = output.read_bytes() if output.exists() else b""
                if actual != expected:
                    problems.append(first_difference(actual, expected))
                errors = [line for j in printed for line in cups.job_log(j).splitlines()
                          if line.startswith("E ")]
                if errors:
                    problems.append("error lines: " + "\n".join(errors))
            if not report(f"{case.name} (job {job_id})", problems):
                failures += 1
                print("    log:\n      " + cups.job_log(job_id).replace("\n", "\n      "))
    finally:
        cups.stop()
    elapsed = time.monotonic() - started
    print(f"{checked - failures} passed, {failures} failed, {elapsed:.2f} s"
          + (f" (kept {cups.root})" if args.keep else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
