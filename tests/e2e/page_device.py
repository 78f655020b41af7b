"""What the printer is asked for at every page, read by Ghostscript.

The PostScript a job brings to the printer (inside the filter's PJL envelope) runs in Ghostscript
after a small prologue. The prologue keeps the page device as this printer keeps it: every key a
setpagedevice asks for is merged into it (a dictionary value such as DeviceRenderingInfo merges
one level deep), and what a restore takes back is taken back, as for the real page device; the
request then goes on to Ghostscript's own setpagedevice, whose device gives the resolution and
the page size it actually took. At every showpage the prologue writes the page device.

    pages = page_devices(Path("q.prn").read_bytes())     # one dict per page
    pages[0]["Duplex"], pages[0]["Tumble"], pages[0]["HWResolution"]   # "true", "false", "[1200 1200]"

Values are Ghostscript's text of them: true/false, numbers, /Names, (strings), [arrays]; a
dictionary's keys come as "Outer.Inner".
"""

from __future__ import annotations

import shutil
import subprocess
import tempfile
from pathlib import Path

from pjl_rules import ENTER_POSTSCRIPT, UEL_PJL_EOJ

PROLOGUE = b"""%!PS
% The printer's page device: local VM, so that restore takes back what was asked after a save.
/vezel4-pd 64 dict def
/vezel4-setpagedevice /setpagedevice load def
/vezel4-merge {  % key value -> (merged into vezel4-pd)
  dup type /dicttype eq 2 index vezel4-pd exch known and {
    1 index vezel4-pd exch get dup type /dicttype eq {
      dup length 2 index length add dict copy exch { 2 index 3 1 roll put } forall
    } { pop } ifelse
  } if
  vezel4-pd 3 1 roll put
} bind def
/setpagedevice {
  dup { vezel4-merge } forall
  vezel4-setpagedevice
} bind def
/vezel4-write {  % key value
  exch =string cvs dup length string copy exch
  dup type /dicttype eq {
    { exch =string cvs 2 index print (.) print print ( ) print ==only (\\n) print } forall pop
  } { exch print ( ) print ==only (\\n) print } ifelse
} bind def
% The page count lives in global VM: restore leaves it alone.
true setglobal /vezel4-page [0] def false setglobal
<< /EndPage {
  exch pop 0 eq {
    vezel4-page 0 2 copy get 1 add put
    (%%vezel4-page ) print vezel4-page 0 get =
    vezel4-pd { vezel4-write } forall
    currentpagedevice dup /HWResolution get (HWResolution) exch vezel4-write
    /PageSize get (PageSize) exch vezel4-write
    (%%vezel4-end\\n) print flush true
  } { false } ifelse
} >> vezel4-setpagedevice
"""


def postscript_of(printed: bytes) -> bytes:
    """The PostScript inside the filter's PJL envelope (the whole input when it has none)."""
    start = printed.find(ENTER_POSTSCRIPT)
    if start < 0:
        return printed
    start += len(ENTER_POSTSCRIPT)
    end = printed.rfind(UEL_PJL_EOJ)
    return printed[start:end if end > start else len(printed)]


def page_devices(printed: bytes) -> list[dict[str, str]]:
    """The page device at each page of `printed`, in page order. Raises when Ghostscript fails
    or the job shows no page."""
    gs = shutil.which("gs")
    if gs is None:
        raise RuntimeError("Ghostscript (gs) is missing: scripts/deps installs it")
    with tempfile.TemporaryDirectory(prefix="vezel4-page-device.") as folder:
        prologue = Path(folder) / "prologue.ps"
        job = Path(folder) / "job.ps"
        prologue.write_bytes(PROLOGUE)
        job.write_bytes(postscript_of(printed))
        done = subprocess.run([gs, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=nullpage",
                               "-sOutputFile=/dev/null", str(prologue), str(job)],
                              capture_output=True, timeout=60)
    text = done.stdout.decode("latin-1")
    if done.returncode != 0 or "Error:" in text:
        raise RuntimeError(f"Ghostscript failed ({done.returncode}): {text[-800:]}"
                           f"{done.stderr.decode('latin-1')[-800:]}")
    pages: list[dict[str, str]] = []
    current: dict[str, str] | None = None
    for line in text.splitlines():
        if line.startswith("%%vezel4-page "):
            current = {}
        elif line == "%%vezel4-end":
            if current is not None:
                pages.append(current)
            current = None
        elif current is not None and " " in line:
            key, value = line.split(" ", 1)
            current[key] = value
    if not pages:
        raise RuntimeError("Ghostscript shows no page: " + text[-800:])
    return pages
