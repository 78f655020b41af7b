#!/usr/bin/env python3
"""Two-sided, black and white, quality, resolution and finishings from every client, read at the printer.

Jobs go through a private cupsd on a local socket with the product PPD and the built filter, each
to a file: queue of its own; Ghostscript reads what the printer receives and shows the page
device at every page (page_device.py). The cases:

- every value the queue advertises (Get-Printer-Attributes) for sides, print-color-mode,
  print-quality, printer-resolution, finishings, output-bin, media-type and media-source, asked
  for by an IPP client (ipptool's Print-Job; paper source and type inside media-col): the page
  device must show what the value means, at every page;
- the standard controls asked for with lp -o;
- the device's own options as the panels send them (vezel4-print --options of the real panels);
- jobs that carry both, where the documented rules decide: two-sided when either control asks
  for it, the edge of the standard control when it asks for two-sided; an option of the device
  that the job names wins over print-color-mode and print-quality; Booklet with two-sided from
  the standard control is a booklet;
- the job that asks for nothing, by lp and by IPP, which keeps the printer's defaults;
- queues whose administrator set defaults (as -default job attributes, and into the PPD), which
  neither print-quality nor print-color-mode overrides, and print-color-mode-default=monochrome,
  which a client's request for colour overrides;
- standard attributes that would print as something else, refused with their message.

Usage: standard_controls_e2e.py --filter PATH --ppd PATH --program PATH --plugins DIR [--keep]
Exit status: 0 every case passed, 1 a case failed, 77 skipped (not root).
"""

from __future__ import annotations

import dataclasses
import re
import sys
import time
from pathlib import Path

from page_device import page_devices
from private_cups import PrivateCups, parse_paths, report, run, unavailable

QUEUE_ATTRIBUTES = ["sides", "print-color-mode", "print-quality", "printer-resolution", "finishings",
                    "output-bin", "media-type", "media-source"]

# Two pages: pstops sends no two-sided request for a job of one page.
DOCUMENT = b"".join([
    b"%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n",
    b"%%Page: 1 1\n/Courier findfont 12 scalefont setfont 72 720 moveto (one) show showpage\n",
    b"%%Page: 2 2\n72 720 moveto (two) show showpage\n",
    b"%%EOF\n",
])

# The page device of a job that asks for nothing: the printer's defaults.
DEFAULTS = {"Duplex": "false", "Tumble": "false", "ProcessColorModel": "/DeviceCMYK",
            "HWResolution": "[600 600]", "Staple": "0", "Punch": "0", "Fold": "0",
            "OVBooklet": "false", "OutputType": "(FINISHER UPPER)", "MediaType": "(Plain)",
            "MediaPosition": "null"}

# ---- What an IPP value means at the printer ---------------------------------------------------

# The device's staple positions, hole counts and fold types.
FINISHINGS = {
    "none": {"Staple": "0", "Punch": "0", "Fold": "0"},
    "staple": {"Staple": "3"},
    "staple-top-left": {"Staple": "3", "StapleDetails.Position": "1"},
    "staple-top-right": {"Staple": "3", "StapleDetails.Position": "2"},
    "staple-dual-left": {"Staple": "3", "StapleDetails.Position": "3"},
    "staple-dual-top": {"Staple": "3", "StapleDetails.Position": "4"},
    "staple-dual-right": {"Staple": "3", "StapleDetails.Position": "5"},
    "saddle-stitch": {"Staple": "3", "StapleDetails.Position": "6"},
    "punch": {"Punch": "3"},
    "punch-dual-left": {"Punch": "3", "PunchDetails.HoleCount": "2"},
    "punch-triple-left": {"Punch": "3", "PunchDetails.HoleCount": "3"},
    "punch-quad-left": {"Punch": "3", "PunchDetails.HoleCount": "4"},
    "fold": {"Fold": "3"},
    "fold-half": {"Fold": "3", "FoldDetails.FoldType": "/Half"},
    "fold-letter": {"Fold": "3", "FoldDetails.FoldType": "/Letter"},
    "fold-z": {"Fold": "3", "FoldDetails.FoldType": "/Z"},
}
# The paper types as the device names them.
MEDIA_TYPES = {"stationery": "(Plain)", "stationery-recycled": "(Recycled)", "thin": "(Thin)",
               "thick-1": "(Thick1)", "thick-2": "(Thick2)", "labels": "(Labels)",
               "transparency": "(Transparency)"}


def dpi(resolution: str) -> str:
    """An IPP resolution ("1200dpi", "1200x1200dpi") as the page device's HWResolution."""
    match = re.fullmatch(r"(\d+)(?:x(\d+))?dpi", resolution)
    if not match:
        raise ValueError(f"no resolution: {resolution}")
    return f"[{match.group(1)} {match.group(2) or match.group(1)}]"


def meaning(attribute: str, value: str, queue: dict[str, tuple[list[str], str]]) -> dict[str, str] | None:
    """The page device that `value` of `attribute` asks for on this printer; None when the test
    knows no meaning for it (an advertised value it cannot check is a failure)."""
    resolutions = queue["printer-resolution"][0]
    if attribute == "sides":
        return {"one-sided": {"Duplex": "false"},
                "two-sided-long-edge": {"Duplex": "true", "Tumble": "false"},
                "two-sided-short-edge": {"Duplex": "true", "Tumble": "true"}}.get(value)
    if attribute == "print-color-mode":
        return {"monochrome": {"ProcessColorModel": "/DeviceGray"},
                "color": {"ProcessColorModel": "/DeviceCMYK"}}.get(value)
    if attribute == "print-quality":
        by_dpi = sorted(resolutions, key=lambda r: int(re.match(r"\d+", r).group(0)))
        chosen = {"draft": by_dpi[0], "normal": queue["printer-resolution"][1], "high": by_dpi[-1]}
        return {"HWResolution": dpi(chosen[value])} if value in chosen else None
    if attribute == "printer-resolution":
        return {"HWResolution": dpi(value)}
    if attribute == "finishings":
        return FINISHINGS.get(value)
    if attribute == "output-bin":
        return {"OutputType": "(" + value.upper().replace("-", " ") + ")"}
    if attribute == "media-type":
        return {"MediaType": MEDIA_TYPES[value]} if value in MEDIA_TYPES else None
    if attribute == "media-source":
        tray = re.fullmatch(r"tray-(\d+)", value)
        return {"MediaPosition": tray.group(1) if tray else {"auto": "null", "bypass": "0"}.get(value)} \
            if tray or value in ("auto", "bypass") else None
    return None


def ipp_attribute(attribute: str, value: str, numbers: dict[str, int]) -> str:
    """The ipptool ATTR line of an IPP client's request for `value` (an enum by its number)."""
    if attribute in ("media-type", "media-source"):
        return f"collection media-col {{ MEMBER keyword {attribute} {value} }}"
    if value in numbers:
        return f"enum {attribute} {numbers[value]}"
    syntax = {"printer-resolution": "resolution"}
    return f"{syntax.get(attribute, 'keyword')} {attribute} {value}"


# ---- Cases ------------------------------------------------------------------------------------

@dataclasses.dataclass
class Case:
    name: str
    expected: dict[str, str]        # page-device keys at every page (the rest: DEFAULTS)
    lp: dict[str, str] | None = None     # lp -o options
    ipp: list[str] | None = None         # or the ipptool ATTR lines of an IPP client's job
    defaults: dict[str, str] = dataclasses.field(default_factory=dict)  # lpadmin -o, first
    refused: str | None = None           # the job's message when it must be refused


def advertised_cases(queue: dict[str, tuple[list[str], str]],
                     enums: dict[str, dict[str, int]]) -> tuple[list[Case], list[str]]:
    cases, problems = [], []
    for attribute in QUEUE_ATTRIBUTES:
        supported, _ = queue[attribute]
        if not supported:
            problems.append(f"the queue advertises no {attribute}-supported")
        for value in supported:
            expected = meaning(attribute, value, queue)
            if expected is None:
                problems.append(f"{attribute}-supported lists {value}, which this test cannot check")
                continue
            cases.append(Case(f"IPP {attribute}={value}", expected,
                              ipp=[ipp_attribute(attribute, value, enums.get(attribute, {}))]))
    return cases, problems


def panel_options(program: Path, plugins: Path, ppd: Path, actions: list[str]) -> dict[str, str]:
    """The job options the panels send for `actions` (vezel4-print --options), the job name aside."""
    lines = run(str(program), "--ppd", str(ppd), "--plugins", str(plugins), *actions, "--options",
                text=True).stdout.splitlines()
    options = dict(line.split("=", 1) for line in lines if "=" in line)
    options.pop("com.apple.print.JobInfo.PMJobName", None)
    return options


def fixed_cases(panels) -> list[Case]:
    duplex_top = panels(["--check", "OVDuplex", "--select", "Binding=TopEdge"])
    one_sided = panels([])
    booklet = panels(["--check", "OVDuplex", "--select", "Combination=Booklet"])
    grey = panels(["--select", "SelectColor=Grayscale"])
    colour = panels(["--select", "SelectColor=Color"])
    fine = panels(["--select", "Resolution=1200dpi"])
    coarse = panels(["--select", "Resolution=600dpi"])
    two_sided = {"Duplex": "true", "Tumble": "false"}
    admin = {"Resolution-default": "1200dpi", "SelectColor-default": "Grayscale"}
    in_ppd = {"Resolution": "1200dpi", "SelectColor": "Grayscale"}
    fine_grey = {"HWResolution": "[1200 1200]", "ProcessColorModel": "/DeviceGray"}
    return [
        # The job that asks for nothing keeps the printer's defaults (lp adds print-color-mode=color).
        Case("lp: the job that asks for nothing", {}, lp={}),
        Case("IPP: the job that asks for nothing", {}, ipp=[]),
        # The standard controls with lp.
        Case("lp: sides=two-sided-short-edge", {"Duplex": "true", "Tumble": "true"},
             lp={"sides": "two-sided-short-edge"}),
        Case("lp: print-color-mode=monochrome", {"ProcessColorModel": "/DeviceGray"},
             lp={"print-color-mode": "monochrome"}),
        Case("lp: print-quality=5 (high)", {"HWResolution": "[1200 1200]"}, lp={"print-quality": "5"}),
        Case("lp: printer-resolution=1200dpi", {"HWResolution": "[1200 1200]"},
             lp={"printer-resolution": "1200dpi"}),
        Case("lp: finishings=4 (staple)", FINISHINGS["staple"], lp={"finishings": "4"}),
        Case("lp: print-quality=5 with print-color-mode=monochrome", fine_grey,
             lp={"print-quality": "5", "print-color-mode": "monochrome"}),
        # The device's own options, as the panels send them, print as they always did.
        Case("panels: 2-sided bound at the top edge", {"Duplex": "true", "Tumble": "true"}, lp=duplex_top),
        Case("panels: Black and White", {"ProcessColorModel": "/DeviceGray"}, lp=grey),
        Case("panels: 1200 dpi", {"HWResolution": "[1200 1200]"}, lp=fine),
        Case("panels: booklet", {"Duplex": "true", "OVBooklet": "true"}, lp=booklet),
        # Both: two-sided when either asks for it; the standard control's edge when it does.
        Case("both: one-sided panels, sides=two-sided-long-edge", two_sided,
             lp={**one_sided, "sides": "two-sided-long-edge"}),
        Case("both: 2-sided at the top edge, sides=one-sided", {"Duplex": "true", "Tumble": "true"},
             lp={**duplex_top, "sides": "one-sided"}),
        Case("both: 2-sided at the top edge, sides=two-sided-long-edge", two_sided,
             lp={**duplex_top, "sides": "two-sided-long-edge"}),
        # GTK sends every option: Booklet from Advanced, Two-sided from Page Setup.
        Case("both: Booklet with the standard two-sided, as GTK sends it",
             {"Duplex": "true", "Tumble": "false", "OVBooklet": "true"},
             lp={"Combination": "Booklet", "OVDuplex": "False", "Duplex": "DuplexNoTumble"}),
        # An option of the device that the job names wins over the presets.
        Case("both: Full Color from the panels, print-color-mode=monochrome",
             {"ProcessColorModel": "/DeviceCMYK"}, lp={**colour, "print-color-mode": "monochrome"}),
        Case("both: 600 dpi from the panels, print-quality=5", {"HWResolution": "[600 600]"},
             lp={**coarse, "print-quality": "5"}),
        Case("both: 1200 dpi from the panels, printer-resolution=1200dpi", {"HWResolution": "[1200 1200]"},
             lp={**fine, "printer-resolution": "1200dpi"}),
        # The administrator's defaults: as -default job attributes, and written into the PPD.
        *[Case(f"{how}: {what}", fine_grey, defaults=set_as, **ask)
          for how, set_as in (("queue -default", admin), ("queue PPD default", in_ppd))
          for what, ask in (("lp, nothing asked", {"lp": {}}),
                            ("IPP print-quality=normal", {"ipp": ["enum print-quality 4"]}),
                            ("IPP print-quality=high", {"ipp": ["enum print-quality 5"]}),
                            ("lp print-color-mode=monochrome", {"lp": {"print-color-mode": "monochrome"}}))],
        # Black and white as the queue's default of the standard control: a client may still
        # ask for colour.
        Case("queue print-color-mode-default=monochrome: lp, nothing asked", {"ProcessColorModel": "/DeviceGray"},
             lp={}, defaults={"print-color-mode-default": "monochrome"}),
        Case("queue print-color-mode-default=monochrome: IPP print-color-mode=color", {},
             ipp=["keyword print-color-mode color"], defaults={"print-color-mode-default": "monochrome"}),
        # What would print as something else is refused with its message.
        Case("refused: media-source on its own", {}, lp={"media-source": "tray-2"},
             refused="media-source: tray-2 reaches this printer only inside media-col, or as the option "
                     "InputSlot (lp -o InputSlot=CHOICE; lpoptions -l lists the choices)"),
        Case("refused: printer-resolution against the queue's Resolution", {},
             ipp=["resolution printer-resolution 600dpi"], defaults=admin,
             refused="printer-resolution: 600x600dpi differs from Resolution=1200dpi (set by the job or as a "
                     "default of the queue): ask for one of them"),
    ]


def queue_values(cups: PrivateCups, queue: str) -> tuple[dict[str, tuple[list[str], str]], dict[str, dict[str, int]]]:
    """What the queue advertises for QUEUE_ATTRIBUTES: (supported values, default) by name, and
    the numbers of the enums' values (ipptool shows an enum by its name, and takes its number)."""
    names = [f"{a}-{kind}" for a in QUEUE_ATTRIBUTES for kind in ("supported", "default")]
    found = cups.printer_attributes(queue, names)
    values = {a: ([v for v in found.get(f"{a}-supported", "").split(",") if v],
                  found.get(f"{a}-default", "")) for a in QUEUE_ATTRIBUTES}
    numbers = cups.printer_attributes(queue, names, numeric=True)
    enums = {}
    for attribute in ("print-quality", "finishings"):
        listed = [v for v in numbers.get(f"{attribute}-supported", "").split(",") if v]
        if len(listed) == len(values[attribute][0]) and all(v.isdigit() for v in listed):
            enums[attribute] = dict(zip(values[attribute][0], map(int, listed)))
    return values, enums


def check(cups: PrivateCups, case: Case, job_id: int, state: str, output: Path) -> list[str]:
    if case.refused is not None:
        # The filter's one ERROR line, in the log and as the job's message (the filter leaves
        # only once cupsd has read it, so cupsd's "Filter failed" does not take its place).
        errors = [line for line in cups.job_log(job_id).splitlines() if line.startswith("E ")]
        if state != "processing-stopped" or not any(line.endswith("] " + case.refused) for line in errors):
            return [f"ended {state}, not refused with {case.refused!r}: " + "\n".join(errors)]
        message = cups.job_attributes(job_id, ["job-printer-state-message"]).get("job-printer-state-message")
        if message != case.refused:
            return [f"its message is {message!r}, not {case.refused!r}"]
        return []
    if state != "completed":
        return [f"job {job_id} ended {state}", cups.job_log(job_id)]
    try:
        pages = page_devices(output.read_bytes())
    except (OSError, RuntimeError) as error:
        return [str(error)]
    wanted = {**DEFAULTS, **case.expected}
    problems = []
    if len(pages) != 2:
        problems.append(f"{len(pages)} pages, not 2")
    for number, page in enumerate(pages, 1):
        wrong = {k: page.get(k, "(none)") for k, v in wanted.items() if page.get(k, "(none)") != v}
        if wrong:
            problems.append(f"page {number}: {wrong}, not {({k: wanted[k] for k in wrong})}")
    return problems


def main() -> int:
    args = parse_paths(__doc__.splitlines()[0], [
        ("filter", "the built OVVezel4Filter"), ("ppd", "the product PPD"),
        ("program", "the built vezel4-print"), ("plugins", "the built panel bundles")])
    if (status := unavailable()) is not None:
        return status

    started = time.monotonic()
    ppd = args.ppd.resolve()
    cups = PrivateCups(args.filter.resolve(), args.keep)
    checked = failures = 0
    try:
        cups.start()
        document = cups.root / "two-pages.ps"
        document.write_bytes(DOCUMENT)
        cups.add_queue("advertising", ppd)
        queue, enums = queue_values(cups, "advertising")
        # What the deliverables promise IPP clients, before every advertised value is tried.
        problems = []
        promised = {"sides": {"one-sided", "two-sided-long-edge", "two-sided-short-edge"},
                    "print-quality": {"normal", "high"}, "print-color-mode": {"monochrome", "color"}}
        for attribute, values in promised.items():
            if set(queue[attribute][0]) != values:
                problems.append(f"{attribute}-supported is {queue[attribute][0]}, not {sorted(values)}")
        if not {"staple", "punch", "fold"} <= set(queue["finishings"][0]):
            problems.append(f"finishings-supported lacks the plain values: {queue['finishings'][0]}")
        ipp_cases, unknown = advertised_cases(queue, enums)
        problems += unknown
        checked += 1
        failures += not report(f"the queue advertises {', '.join(f'{a} ({len(queue[a][0])})' for a in QUEUE_ATTRIBUTES)}",
                               problems)

        panels = lambda actions: panel_options(args.program, args.plugins, ppd, actions)  # noqa: E731
        submitted = []
        for number, case in enumerate(ipp_cases + fixed_cases(panels), 1):
            name = f"case{number}"
            output = cups.add_queue(name, ppd)
            if case.defaults:
                cups.set_defaults(name, case.defaults)
            if case.ipp is not None:
                job_id = cups.submit_ipp(name, document, case.name, case.ipp)
            else:
                job_id = cups.submit(name, document, case.name, case.lp or {}, raw_postscript=False)
            submitted.append((case, job_id, output))
        states = cups.wait_for({job_id for _, job_id, _ in submitted}, timeout=120)
        for case, job_id, output in submitted:
            checked += 1
            problems = check(cups, case, job_id, states[job_id], output)
            if not report(f"{case.name} (job {job_id})", problems):
                failures += 1
                print("    options: " + next((line for line in cups.job_log(job_id).splitlines()
                                              if "argv[5]" in line), "(none logged)"))
    finally:
        cups.stop()
    print(f"{checked - failures} passed, {failures} failed, {time.monotonic() - started:.2f} s"
          + (f" (kept {cups.root})" if args.keep else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
