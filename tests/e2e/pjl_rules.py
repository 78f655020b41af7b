"""What the device must receive: the value encodings the job options carry and the PJL envelope
and job header the filter writes, built from their rules (never by running the filter).

The product's facts (header comment, driver version) come from the build: vezel4_product, which
CMake writes, must be on the module path (PYTHONPATH; the tests' ctest entries set it).
"""

from __future__ import annotations

import os
import pwd
import unicodedata

import vezel4_product

ESC = b"\x1b"
UEL = ESC + b"%-12345X"
UEL_PJL_JOB = UEL + b"@PJL JOB"
UEL_PJL_EOJ = UEL + b"@PJL EOJ"
ENTER_POSTSCRIPT = b"@PJL ENTER LANGUAGE = POSTSCRIPT\n"

KEY = "local.orvane.printers.vezel4."
JOB_NAME = "com.apple.print.JobInfo.PMJobName"
BORDER = "com.apple.print.PrintSettings.PMBorder..b."
# The two comments that open every job header.
HEADER_COMMENTS = (f'@PJL COMMENT "{vezel4_product.PJL_HEADER_COMMENT}"\n'
                   f'@PJL COMMENT "Driver version : {vezel4_product.DRIVER_VERSION}"\n'
                   ).encode("ascii")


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
    """A quoted PJL value as the filter writes it: without '"', C0 and DEL bytes, and without the
    C1 controls and the line and paragraph separators in UTF-8, also where dropping a byte
    brings their bytes together."""
    kept = bytearray()
    for b in value:
        if b == 0x22 or b < 0x20 or b == 0x7F:
            continue
        kept.append(b)
        if len(kept) >= 2 and kept[-2] == 0xC2 and 0x80 <= kept[-1] <= 0x9F:
            del kept[-2:]
        elif kept[-3:] in (b"\xe2\x80\xa8", b"\xe2\x80\xa9"):
            del kept[-3:]
    return bytes(kept)


def nfc(text: str) -> bytes:
    return unicodedata.normalize("NFC", text).encode("utf-8")


def full_user_name() -> bytes:
    """The USERNAME of a job of this process's account: its full name as the panels store it and
    as the filter finds it for a job without one (the GECOS field up to the first comma), else
    the login name."""
    entry = pwd.getpwuid(os.geteuid())
    return (entry.pw_gecos.split(",", 1)[0] or entry.pw_name).encode()


def header(job_name: bytes, user_name: bytes, mode_lines: list[bytes]) -> bytes:
    """The PJL job header: the fixed lines, the two names, OVCOE, then the job's own lines."""
    return b"".join([
        HEADER_COMMENTS,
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


def first_difference(actual: bytes, expected: bytes) -> str:
    at = next((i for i, (a, e) in enumerate(zip(actual, expected)) if a != e),
              min(len(actual), len(expected)))
    start = max(0, at - 60)
    return (f"first difference at byte {at} (got {len(actual)} bytes, expected {len(expected)})\n"
            f"    got:      {actual[start:at + 60]!r}\n"
            f"    expected: {expected[start:at + 60]!r}")
