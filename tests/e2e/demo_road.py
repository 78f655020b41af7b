"""The road of scripts/demo: the bundled secure-print job chosen through the panels and printed
with vezel4-print to a queue, as the demo runs it and as the end-to-end tests check it.

    command = demo_command(Path("build/release/dialog/vezel4-print"), "vezel4", "1234")
    subprocess.run(command, input=password + "\\n", env=cups.environment(), ...)
"""

from __future__ import annotations

from pathlib import Path

# The demo's document, from the top of the source tree.
DEMO_DOCUMENT = Path(__file__).resolve().parents[2] / "docs/examples/secure-print.ps"
DEMO_TITLE = "Secure print demo"


def demo_command(program: Path, queue: str, identifier: str) -> list[str]:
    """vezel4-print as the demo runs it: secure print with `identifier` and the password read from
    standard input, a staple and a paper-type choice, the summary, the job printed to `queue`."""
    return [str(program), "--queue", queue,
            "--select", "WaitMode=secure", "--type", f"secure-id={identifier}",
            "--password", "secure", "--select", "Staple=1PLU",
            "--select", "MediaType=Recycled", "--summary",
            "--title", DEMO_TITLE, "--print", str(DEMO_DOCUMENT)]


def header_lines(data: bytes) -> list[str]:
    """The PJL header the printer received in `data`, one text line each, the ESC shown as <ESC>
    and the 72 cipher bytes of a password line as hex; then the language switch."""
    enter = b"@PJL ENTER LANGUAGE = POSTSCRIPT\n"
    header = data[:data.index(enter)]
    holdkey = b"@PJL SET HOLDKEY = \""
    lines = []
    pos = 0
    while pos < len(header):
        if header.startswith(holdkey, pos):
            raw = header[pos + len(holdkey):pos + len(holdkey) + 72]  # 72 cipher bytes
            lines.append(holdkey.decode() + raw.hex(" ") + '" (72 cipher bytes, shown as hex)')
            pos += len(holdkey) + 72 + 2
            continue
        end = header.index(b"\n", pos)
        lines.append(header[pos:end].decode("utf-8", "replace").replace("\x1b", "<ESC>"))
        pos = end + 1
    return lines + [enter.decode().rstrip("\n")]
