#!/usr/bin/env python3
"""Stages `cmake --install` under DESTDIR and checks what CUPS and the panel host will find there.

CUPS runs a filter only when the program is root-owned, not writable by group or others, and
sits in a folder with the same properties (otherwise the job fails with a misleading "No such
file or directory"). lpadmin -m names models relative to the model folder. The panel host loads
every bundle of one plug-in folder; a bundle, and the host program, find the platform library
through their run paths. The desktop entry opens PDF and PostScript files in the installed
vezel4-print --gui, with an icon of the icon theme's scalable folder; the AppStream metadata
names that entry.
"""

from __future__ import annotations

import argparse
import configparser
import os
import plistlib
import shutil
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def staged(root: Path, absolute: str) -> Path:
    return root / absolute.lstrip("/")


def check_cups_program(path: Path, problems: list[str]) -> None:
    for item in (path, path.parent):
        info = item.lstat()
        if stat.S_ISLNK(info.st_mode):
            problems.append(f"{item} is a symbolic link")
        if info.st_mode & (stat.S_IWGRP | stat.S_IWOTH):
            problems.append(f"{item} is writable by group or others ({stat.filemode(info.st_mode)})")
        if os.geteuid() == 0 and info.st_uid != 0:
            problems.append(f"{item} is owned by uid {info.st_uid}, not root")


def check_bundle(folder: Path, name: str, platform_dir: Path, problems: list[str]) -> None:
    """A panel bundle as NSBundle opens it: description, code, nib and strings table."""
    info_path = folder / "Info.plist"
    if not info_path.is_file():
        problems.append(f"no bundle description {info_path}")
        return
    info = plistlib.loads(info_path.read_bytes())
    expected_class = f"{name}PlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650"
    if info.get("PrincipalClass") != expected_class:
        problems.append(f"{info_path}: principal class {info.get('PrincipalClass')!r}, "
                        f"not {expected_class}")
    library = folder / str(info.get("Library", ""))
    for needed in (library, folder / "Resources" / f"{name}.nib",
                   folder / "Resources" / "Localizable.strings"):
        if not needed.is_file():
            problems.append(f"{folder}: no {needed.relative_to(folder)}")
    if not library.is_file():
        return
    # The installed run path must lead to the installed platform library, not the build tree's.
    linked = subprocess.run(["ldd", str(library)], capture_output=True, text=True).stdout
    found = [line.split("=>", 1)[1].split("(", 1)[0].strip()
             for line in linked.splitlines() if "libvezel4-platform" in line and "=>" in line]
    if len(found) != 1 or Path(os.path.realpath(found[0])).parent != platform_dir.resolve():
        problems.append(f"{library} does not find the platform library in {platform_dir}: "
                        f"{found}")


def language_tag(name: str) -> str:
    """The folder tag of a gettext language name (zh_CN is zh-Hans)."""
    return {"zh_CN": "zh-Hans", "zh_TW": "zh-Hant"}.get(name, name)


def check_translations(panels: Path, bundles: list[str], locale_dir: Path, languages: list[str],
                       problems: list[str]) -> None:
    """Each language's strings table in every bundle, and its catalogue where gettext looks."""
    for name in languages:
        for bundle in bundles:
            table = panels / f"{bundle}.bundle" / "Resources" / f"{language_tag(name)}.lproj" / \
                "Localizable.strings"
            if not table.is_file():
                problems.append(f"no {name} strings table {table}")
        catalogue = locale_dir / name / "LC_MESSAGES" / "vezel4-print.mo"
        if not catalogue.is_file():
            problems.append(f"no {name} catalogue {catalogue}")


def check_print_program(program: Path, panels: Path, ppd: Path, man_page: Path,
                        problems: list[str]) -> None:
    """The installed vezel4-print finds the installed platform library and runs the installed
    panels."""
    if not program.is_file():
        problems.append(f"no program at {program}")
        return
    if not man_page.is_file():
        problems.append(f"no man page at {man_page}")
    done = subprocess.run([str(program), "--ppd", str(ppd), "--plugins", str(panels),
                           "--summary"], capture_output=True, text=True)
    if done.returncode != 0 or "Finishing\n" not in done.stdout:
        problems.append(f"installed vezel4-print answered {done.returncode}: {done.stderr!r}")


def check_desktop_entry(data_dir: Path, program: Path, problems: list[str]) -> None:
    """The desktop entry and its icon as a desktop reads them."""
    entry_path = data_dir / "applications" / "vezel4-print.desktop"
    if not entry_path.is_file():
        problems.append(f"no desktop entry at {entry_path}")
        return
    if stat.S_IMODE(entry_path.stat().st_mode) != 0o644:
        problems.append(f"{entry_path} has mode {stat.filemode(entry_path.stat().st_mode)}")
    validator = shutil.which("desktop-file-validate")
    if validator is None:
        problems.append("desktop-file-validate is missing (scripts/deps installs it)")
    else:
        done = subprocess.run([validator, str(entry_path)], capture_output=True, text=True)
        if done.returncode != 0 or done.stdout.strip():
            problems.append(f"desktop-file-validate {entry_path}: {done.stdout}{done.stderr}")
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read_string(entry_path.read_text())
    entry = parser["Desktop Entry"] if parser.has_section("Desktop Entry") else {}
    expected = {"Type": "Application", "Name": "Print with Vezel4",
                "Exec": "vezel4-print --gui %f", "TryExec": "vezel4-print",
                "Icon": "vezel4-print", "Terminal": "false"}
    for key, value in expected.items():
        if entry.get(key) != value:
            problems.append(f"{entry_path}: {key}={entry.get(key)!r}, not {value!r}")
    types = set(filter(None, entry.get("MimeType", "").split(";")))
    if types != {"application/pdf", "application/postscript"}:
        problems.append(f"{entry_path}: MimeType holds {sorted(types)}")
    # The program it names is the one installed beside it.
    if not (program.parent / entry.get("TryExec", "")).is_file():
        problems.append(f"{entry_path} names {entry.get('TryExec')!r}, not in {program.parent}")

    icon = data_dir / "icons/hicolor/scalable/apps" / f"{entry.get('Icon', '')}.svg"
    if not icon.is_file():
        problems.append(f"no icon at {icon}")
        return
    try:
        root = ElementTree.parse(icon).getroot()
    except ElementTree.ParseError as error:
        problems.append(f"{icon} is no XML file: {error}")
        return
    view_box = [float(v) for v in root.get("viewBox", "").split()]
    if root.tag != "{http://www.w3.org/2000/svg}svg" or len(view_box) != 4 or \
            view_box[2] != view_box[3] or view_box[2] <= 0:
        problems.append(f"{icon} is no square SVG picture ({root.tag}, viewBox {view_box})")


def check_metainfo(metainfo: list[Path], data_dir: Path, problems: list[str]) -> None:
    """The AppStream metadata that software centres read, of the files installed: one
    component, valid to the validator (no error, no warning), launched by the installed desktop
    entry."""
    found = [path for path in metainfo if path.parent == data_dir / "metainfo"
             and path.name.endswith(".metainfo.xml")]
    if len(found) != 1:
        problems.append(f"not one AppStream file in {data_dir / 'metainfo'}: {found}")
        return
    validator = shutil.which("appstreamcli")
    if validator is None:
        problems.append("appstreamcli is missing (scripts/deps installs it)")
    else:
        done = subprocess.run([validator, "validate", "--no-net", str(found[0])],
                              capture_output=True, text=True)
        if done.returncode != 0 or any(line.startswith(("E:", "W:"))
                                       for line in done.stdout.splitlines()):
            problems.append(f"appstreamcli validate {found[0]}: {done.stdout}{done.stderr}")
    launchable = ElementTree.parse(found[0]).getroot().findtext("launchable", "")
    if not (data_dir / "applications" / launchable).is_file():
        problems.append(f"{found[0]} is launched by {launchable!r}, which is not installed")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--filter-dir", required=True, help="VEZEL4_CUPS_FILTER_DIR")
    parser.add_argument("--model-dir", required=True, help="VEZEL4_CUPS_MODEL_DIR")
    parser.add_argument("--ppd", required=True, type=Path, help="the product PPD in the sources")
    parser.add_argument("--panel-dir", required=True,
                        help="the plug-in folder (VEZEL4_BUNDLE_INSTALL_DIR)")
    parser.add_argument("--platform-dir", required=True, help="the platform library's folder")
    parser.add_argument("--bundle", action="append", default=[],
                        help="a bundle's name (repeatable)")
    parser.add_argument("--print-program", help="vezel4-print's installed path, when it is built")
    parser.add_argument("--man-dir", help="the installed man pages' folder")
    parser.add_argument("--data-dir", help="the installed data folder (share)")
    parser.add_argument("--locale-dir", help="the installed catalogues' folder (share/locale)")
    parser.add_argument("--language", action="append", default=[],
                        help="a language of po/LINGUAS (repeatable)")
    args = parser.parse_args()

    root = Path(tempfile.mkdtemp(prefix="vezel4-install."))
    problems: list[str] = []
    try:
        env = dict(os.environ, DESTDIR=str(root))
        done = subprocess.run([args.cmake, "--install", args.build_dir], env=env,
                              capture_output=True, text=True)
        print(done.stdout, end="")
        if done.returncode != 0:
            print(done.stderr, end="")
            return 1

        program = staged(root, args.filter_dir) / "OVVezel4Filter"
        if not program.is_file():
            problems.append(f"no filter at {program}")
        else:
            if stat.S_IMODE(program.stat().st_mode) != 0o755:
                problems.append(f"{program} has mode {stat.filemode(program.stat().st_mode)}, not 0755")
            check_cups_program(program, problems)
            # The installed program (its run path rewritten by the install) still starts: with
            # too few arguments it answers with its usage line and status 1.
            usage = subprocess.run([str(program)], capture_output=True, text=True)
            if usage.returncode != 1 or "ERROR: OVVezel4Filter job-id user title copies options [file]" \
                    not in usage.stderr:
                problems.append(f"installed filter answered {usage.returncode}: {usage.stderr!r}")

        model = staged(root, args.model_dir) / "orvane" / "orvane-vezel4.ppd"
        if not model.is_file():
            problems.append(f"no PPD at {model} (lpadmin -m orvane/orvane-vezel4.ppd)")
        else:
            if stat.S_IMODE(model.stat().st_mode) != 0o644:
                problems.append(f"{model} has mode {stat.filemode(model.stat().st_mode)}, not 0644")
            if model.read_bytes() != args.ppd.read_bytes():
                problems.append(f"{model} differs from {args.ppd}")

        panels = staged(root, args.panel_dir)
        platform_dir = staged(root, args.platform_dir)
        found = sorted(p.name for p in panels.glob("*.bundle")) if panels.is_dir() else []
        wanted = sorted(f"{name}.bundle" for name in args.bundle)
        if found != wanted:
            problems.append(f"plug-in folder {panels} holds {found}, not {wanted}")
        for name in args.bundle:
            check_bundle(panels / f"{name}.bundle", name, platform_dir, problems)

        if args.print_program:
            check_print_program(staged(root, args.print_program), panels, args.ppd,
                                staged(root, args.man_dir) / "man1" / "vezel4-print.1",
                                problems)
            check_desktop_entry(staged(root, args.data_dir), staged(root, args.print_program),
                                problems)
            data_dir = staged(root, args.data_dir)
            check_metainfo(sorted((data_dir / "metainfo").glob("*")), data_dir, problems)
            check_translations(panels, args.bundle, staged(root, args.locale_dir), args.language,
                               problems)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print("install layout: filter and PPD where CUPS looks for them, "
              f"{len(args.bundle)} panel bundles in the plug-in folder"
              + (", the desktop entry, its icon and AppStream metadata, the tables and catalogues "
                 f"of {len(args.language)} languages" if args.print_program else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
