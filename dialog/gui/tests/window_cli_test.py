#!/usr/bin/env python3
"""vezel4-print --gui as a user runs it, on the display this test is started on (xvfb-run): the
pictures --screenshot writes (read back from the PNG files), the command line's actions carried
out before the window, the exit statuses, and the message without a display.

Usage: window_cli_test.py --program PATH --ppd PATH --bundles DIR --panels NAME...
                          --pictures DIR [unittest options]

--panels names the product's panel bundles, in the dialog's order.
"""

from __future__ import annotations

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

ARGS: argparse.Namespace

PASSWORD = "pa55word"


def tab_pictures() -> list[str]:
    """The pictures --screenshot draws: one per panel, then the Summary tab's."""
    return [*ARGS.panels, "Summary"]


def in_language(lang: str) -> dict[str, str]:
    """The environment with LANG=`lang` the only one of the user's language variables."""
    env = dict(os.environ)
    for name in ["LANGUAGE", "LC_ALL", "LC_MESSAGES"]:
        env.pop(name, None)
    env["LANG"] = lang
    return env


def run(*args: str, env: dict[str, str] | None = None, stdin: str = "") -> subprocess.CompletedProcess:
    return subprocess.run([str(ARGS.program), "--ppd", str(ARGS.ppd), *args], input=stdin,
                          capture_output=True, text=True, env=env, timeout=120)


class Png:
    """A PNG file read with nothing but zlib: its size and its pixels as RGB(A) rows."""

    def __init__(self, path: Path):
        data = path.read_bytes()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError(f"{path} is no PNG file")
        pos, idat = 8, b""
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour, _, _, interlace = \
                    struct.unpack(">IIBBBBB", body)
                if depth != 8 or colour not in (2, 6) or interlace != 0:
                    raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace "
                                     f"{interlace}: not read here")
                self.channels = 4 if colour == 6 else 3
            elif kind == b"IDAT":
                idat += body
            pos += 12 + length
        self.rows = self._unfilter(zlib.decompress(idat))

    def _unfilter(self, raw: bytes) -> list[bytes]:
        stride, n = self.width * self.channels, self.channels
        rows, previous, pos = [], bytes(stride), 0
        for _ in range(self.height):
            kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
            pos += 1 + stride
            for i in range(stride):
                left = line[i - n] if i >= n else 0
                up = previous[i]
                corner = previous[i - n] if i >= n else 0
                if kind == 1:
                    line[i] = (line[i] + left) & 0xFF
                elif kind == 2:
                    line[i] = (line[i] + up) & 0xFF
                elif kind == 3:
                    line[i] = (line[i] + (left + up) // 2) & 0xFF
                elif kind == 4:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                    line[i] = (line[i] + predictor) & 0xFF
            rows.append(bytes(line))
            previous = line
        return rows

    def colours(self) -> set[bytes]:
        n = self.channels
        return {row[i:i + n] for row in self.rows for i in range(0, len(row), n)}


def nib_size(name: str) -> tuple[int, int]:
    """The size of a panel's view, as its built bundle's nib gives it."""
    text = (ARGS.bundles / f"{name}.bundle" / "Resources" / f"{name}.nib").read_text()
    match = re.search(r"NSView @pdeView \{\s*frame = \[0, 0, (\d+), (\d+)\];", text)
    assert match, f"no view frame in {name}.nib"
    return int(match.group(1)), int(match.group(2))


class Screenshots(unittest.TestCase):
    def shoot(self, folder: Path, *args: str, stdin: str = "",
              env: dict[str, str] | None = None) -> subprocess.CompletedProcess:
        return run(*args, "--gui", "--screenshot", str(folder), stdin=stdin, env=env)

    def test_the_window_in_japanese_and_chinese(self):
        # The pictures stay in --pictures for a person to look at; gui_languages_tests proves on
        # the window's own widgets that every text fits its row.
        secure = ["--select", "WaitMode=secure", "--type", "secure-id=1234"]
        with tempfile.TemporaryDirectory() as tmp:
            english = Path(tmp) / "en"
            self.assertEqual(self.shoot(english, *secure, env=in_language("C.UTF-8")).returncode,
                             0)
            for lang, script in [("ja_JP.UTF-8", "ja"), ("zh_CN.UTF-8", "zh")]:
                with self.subTest(lang=lang):
                    faces = subprocess.run(["fc-list", f":lang={script}", "family"],
                                           capture_output=True, text=True).stdout
                    self.assertIn("Noto Sans CJK", faces, "fonts-noto-cjk is not installed")
                    folder = ARGS.pictures / lang.split(".")[0]
                    done = self.shoot(folder, *secure, env=in_language(lang))
                    self.assertEqual(done.returncode, 0, done.stderr)
                    for name in tab_pictures():
                        picture = Png(folder / f"{name}.png")
                        self.assertGreater(len(picture.colours()), 20, name)
                        # Every tab, the window's own Summary tab among them, is drawn anew in
                        # the language: no picture is the English one.
                        self.assertNotEqual(picture.rows, Png(english / f"{name}.png").rows, name)

    def test_one_picture_per_tab_at_the_window_size(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = Path(tmp) / "shots"  # made by the program
            done = self.shoot(folder)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(sorted(p.name for p in folder.iterdir()),
                             sorted(f"{name}.png" for name in tab_pictures()))
            pictures = {name: Png(folder / f"{name}.png") for name in tab_pictures()}
            sizes = {(p.width, p.height) for p in pictures.values()}
            self.assertEqual(len(sizes), 1, f"the tabs were drawn at different sizes: {sizes}")
            width, height = sizes.pop()
            # The window holds the largest panel's view, the header and the buttons, and fits a
            # screen.
            views = [nib_size(name) for name in ARGS.panels]
            self.assertGreaterEqual(width, max(w for w, _ in views))
            self.assertGreater(height, max(h for _, h in views) + 100)
            self.assertLess(width, 1280)
            self.assertLess(height, 1024)
            for name, picture in pictures.items():
                with self.subTest(picture=name):
                    # Drawn: text and widgets make many colours; a blank picture has one or two.
                    self.assertGreater(len(picture.colours()), 20)
            # Each tab draws its own page.
            drawn = {name: b"".join(p.rows) for name, p in pictures.items()}
            self.assertEqual(len(set(drawn.values())), len(tab_pictures()))

    def test_the_actions_are_carried_out_first_and_passwords_stay_out(self):
        with tempfile.TemporaryDirectory() as tmp:
            plain, secure = Path(tmp) / "plain", Path(tmp) / "secure"
            self.assertEqual(self.shoot(plain).returncode, 0)
            done = self.shoot(secure, "--select", "WaitMode=secure", "--type", "secure-id=1234",
                              "--password", "secure", "--json", stdin=PASSWORD + "\n")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertNotIn(PASSWORD, done.stdout + done.stderr)
            self.assertIn('"text": "1234"', done.stdout)  # --json, before the window
            self.assertNotEqual(Png(plain / "SecurityPanel.png").rows,
                                Png(secure / "SecurityPanel.png").rows)
            # The pages the actions did not touch look the same.
            self.assertEqual(Png(plain / "SetupPanel.png").rows,
                             Png(secure / "SetupPanel.png").rows)

    def test_an_alert_on_the_way_is_status_3_and_the_pictures_are_still_drawn(self):
        with tempfile.TemporaryDirectory() as tmp:
            # Secure print without an identifier: leaving the Security tab alerts.
            done = self.shoot(Path(tmp), "--select", "WaitMode=secure")
            self.assertEqual(done.returncode, 3, done.stderr)
            self.assertRegex(done.stderr, r"vezel4-print: alert: Secure print has been turned off")
            self.assertEqual(len(list(Path(tmp).glob("*.png"))), len(tab_pictures()))


class CommandLine(unittest.TestCase):
    def test_without_a_display_the_window_is_a_failure_with_a_message(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        with tempfile.TemporaryDirectory() as tmp:
            for args in [["--gui"], ["--gui", "--screenshot", tmp]]:
                with self.subTest(args=args):
                    done = run(*args, env=env)
                    self.assertEqual(done.returncode, 1)
                    self.assertIn("vezel4-print: --gui needs a display, and none could be opened",
                                  done.stderr)
                    self.assertEqual(done.stdout, "")
            self.assertEqual(list(Path(tmp).iterdir()), [])

    def test_the_window_takes_no_print_step_option_and_screenshots_need_it(self):
        for args, message in [
            (["--gui", "--options"], r"--gui excludes --options|--options excludes --gui"),
            (["--gui", "doc.ps", "--filter", "doc.ps"], r"excludes"),
            (["--screenshot", "shots"], r"--screenshot requires --gui"),
        ]:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 2)
                self.assertRegex(done.stderr, message)

    def test_an_action_that_cannot_be_carried_out_ends_the_run_before_the_window(self):
        with tempfile.TemporaryDirectory() as tmp:
            done = run("--select", "Staple=Nope", "--gui", "--screenshot", tmp)
            self.assertEqual(done.returncode, 2)
            self.assertIn("has no choice Nope", done.stderr)
            self.assertEqual(list(Path(tmp).iterdir()), [])


def main() -> int:
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ["program", "ppd", "bundles"]:
        parser.add_argument(f"--{name}", required=True, type=Path)
    parser.add_argument("--panels", required=True, nargs="+")
    parser.add_argument("--pictures", required=True, type=Path,
                        help="where the Japanese and Chinese pictures are kept")
    ARGS, rest = parser.parse_known_args()
    return 0 if unittest.main(argv=[sys.argv[0], *rest], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
