#!/usr/bin/env python3
"""vezel4-print as a user runs it: the built program as a subprocess, where what matters is the
exit status, what reaches standard output and standard error, the terminal, or the files it
leaves. The panels are the real bundles of this build, in plug-in folders made of links.

Usage: cli_test.py --program PATH --bundles DIR --panels NAME... --boundary-bundle DIR --ppd PATH
                   --partial-ppd PATH --filter PATH --man PAGE --e2e DIR [unittest options]

--panels names the product's panel bundles, in the dialog's order.
"""

from __future__ import annotations

import argparse
import os
import pwd
import re
import socket
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ARGS: argparse.Namespace

def run(*args: str, stdin: bytes | str | None = b"", env: dict[str, str] | None = None,
        cwd: Path | None = None) -> subprocess.CompletedProcess:
    """The program with `args`; standard input from `stdin` (None: none at all)."""
    data = stdin.encode() if isinstance(stdin, str) else stdin
    return subprocess.run([str(ARGS.program), *args], input=data,
                          stdin=subprocess.DEVNULL if data is None else None,
                          capture_output=True, env=env if env is not None else clean_env(),
                          cwd=cwd, timeout=60)


def clean_env() -> dict[str, str]:
    env = dict(os.environ)
    env.pop("VEZEL4_PLUGINS", None)
    return env


class PluginFolder:
    """A temporary plug-in folder of links to built bundles (name → bundle folder)."""

    def __init__(self, bundles: dict[str, Path]):
        self._dir = tempfile.TemporaryDirectory(prefix="vezel4-cli-plugins.")
        self.path = Path(self._dir.name)
        for name, target in bundles.items():
            (self.path / name).symlink_to(target, target_is_directory=True)

    def __enter__(self) -> PluginFolder:
        return self

    def __exit__(self, *exc) -> None:
        self._dir.cleanup()


def feature_bundles() -> list[str]:
    """The feature panels: every panel of the product but the Security page."""
    return [name for name in ARGS.panels if name != "SecurityPanel"]


def features(extra: dict[str, Path] | None = None) -> PluginFolder:
    bundles = {f"{name}.bundle": ARGS.bundles / f"{name}.bundle" for name in feature_bundles()}
    bundles.update(extra or {})
    return PluginFolder(bundles)


class ExitStatus(unittest.TestCase):
    """Every way a run can end, with its status, and nothing on standard output before an
    action that cannot be carried out."""

    def expect(self, status: int, message: str, *args: str, plugins: Path | None = None,
               stdout_empty: bool = True, env: dict[str, str] | None = None) -> subprocess.CompletedProcess:
        folder = ["--plugins", str(plugins)] if plugins is not None else []
        done = run(*folder, *args, env=env)
        self.assertEqual(done.returncode, status, done.stderr.decode())
        self.assertRegex(done.stderr.decode(), message)
        if stdout_empty:
            self.assertEqual(done.stdout, b"")
        return done

    def test_usage(self):
        ppd = ["--ppd", str(ARGS.ppd)]
        for args, message in [
            ([], r"--ppd FILE or --queue NAME is required"),
            (["--ppd", str(ARGS.ppd), "--queue", "q"], r"excludes"),
            (["--queue", "q", "--printer", "p"], r"(excludes|requires)"),
            ([*ppd, "--print", "job.ps"], r"--print requires --queue"),
            ([*ppd, "--frobnicate"], r"frobnicate"),
            ([*ppd, "--user", "admin"], r"admin"),
            ([*ppd, "--password", "admin"], r"admin"),
            ([*ppd, "--type", "pin=1234"], r"--type pin=1234: expected FIELD=TEXT"),
            ([*ppd, "--select", "Staple"], r"--select Staple: expected OPTION=CHOICE"),
            ([*ppd, "--paper", "Card=100xwide"], r"--paper Card=100xwide: expected NAME=WxH"),
            ([*ppd, "--paper", "Card=0x100"], r"expected NAME=WxH"),
            ([*ppd, "--system-version", "10.4"], r"--system-version 10.4: not a hex number"),
            ([*ppd, "--type"], r"--type"),
        ]:
            with self.subTest(args=args):
                self.expect(2, message, *args, "--show")

    def test_actions_that_cannot_be_carried_out(self):
        with features() as folder:
            for args, message in [
                (["--select", "Nope=x"], r"--select Nope=x: no panel has the pop-up for the PPD "
                                         r"option Nope"),
                (["--check", "Staple"], r"no panel has the check box for the PPD option Staple"),
                (["--select", "Staple=Nope"], r"the pop-up for the PPD option Staple has no "
                                              r"choice Nope"),
                (["--select", "Combination=Booklet"], r"the pop-up for the PPD option "
                                                      r"Combination is disabled"),
                (["--select", "Staple=Center"], r"the choice Center of Staple is disabled"),
                (["--select", "MediaType=Transparency", "--check", "OVDuplex"],
                 r"--check OVDuplex: the check box for the PPD option OVDuplex is disabled"),
                (["--paper", "A9"], r"--paper A9: the PPD has no page size A9"),
                # The later action is never reached: the first error ends the run.
                (["--paper", "A9", "--select", "Nope=x"], r"^vezel4-print: --paper A9: [^\n]*\n$"),
            ]:
                with self.subTest(args=args):
                    self.expect(2, message, "--ppd", str(ARGS.ppd), *args, "--show", "--json",
                                "--options", plugins=folder.path)
            self.expect(2, r"the pop-up for the PPD option Punch is hidden", "--ppd",
                        str(ARGS.partial_ppd), "--select", "Punch=2Hole", "--show",
                        plugins=folder.path)

    def test_system_failures(self):
        with tempfile.TemporaryDirectory() as scratch:
            garbage = Path(scratch) / "garbage.ppd"
            garbage.write_text("no PPD\n")
            broken = Path(scratch) / "plugins"
            (broken / "Broken.bundle").mkdir(parents=True)
            # A FIFO nobody writes to is refused at once (libcups would wait for a writer).
            fifo = Path(scratch) / "fifo.ppd"
            os.mkfifo(fifo)
            with features() as folder:
                self.expect(1, rf"cannot read the PPD {re.escape(str(garbage))}\n",
                            "--ppd", str(garbage), "--show", plugins=folder.path)
                self.expect(1, r"cannot read the PPD /nonexistent.ppd: No such file or directory",
                            "--ppd", "/nonexistent.ppd", plugins=folder.path)
                for special in [fifo, Path(scratch)]:
                    self.expect(1, rf"cannot read the PPD {re.escape(str(special))}: not a "
                                   r"regular file", "--ppd", str(special), "--show",
                                plugins=folder.path)
            self.expect(1, r"cannot open the bundle .*Broken\.bundle", "--ppd", str(ARGS.ppd),
                        "--show", plugins=broken)
            self.expect(1, r"cannot read the plug-in folder /nonexistent", "--ppd",
                        str(ARGS.ppd), plugins=Path("/nonexistent"))
            # The variable names the folder when --plugins does not; --plugins wins over it.
            env = dict(clean_env(), VEZEL4_PLUGINS=str(broken))
            done = run("--ppd", str(ARGS.ppd), "--show", env=env)
            self.assertEqual(done.returncode, 1, done.stderr.decode())
            self.assertIn(b"Broken.bundle", done.stderr)
            with features() as folder:
                done = run("--ppd", str(ARGS.ppd), "--plugins", str(folder.path), "--summary",
                           env=env)
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                self.assertIn(b"Finishing\n", done.stdout)
            # Settings that cannot be read, or are not to be trusted.
            bad = Path(scratch) / "settings.plist"
            bad.write_text("no property list")
            self.expect(1, r"settings file", "--ppd", str(ARGS.ppd), "--settings", str(bad),
                        plugins=broken)
            bad.chmod(0o664)
            self.expect(1, rf"^vezel4-print: the settings file {re.escape(str(bad))} is refused: "
                           r"it may be written by group or others \(mode 0664\)\n$",
                        "--ppd", str(ARGS.ppd), "--settings", str(bad), plugins=broken)

    def test_a_ppd_that_is_not_the_panels(self):
        # libcups reads a PPD cut short without a word, and another printer's PPD is read as well:
        # each is refused with one message before any output, not with a line from every control
        # whose option is missing.
        whole = ARGS.ppd.read_bytes()
        other = (b'*PPD-Adobe: "4.3"\n*FormatVersion: "4.3"\n*FileVersion: "1.0"\n'
                 b'*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: "OTHER.PPD"\n'
                 b'*Manufacturer: "Other"\n*Product: "(Other)"\n*ModelName: "Other Laser"\n'
                 b'*ShortNickName: "Other Laser"\n*NickName: "Other Laser"\n*PSVersion: "(3010.000) 0"\n'
                 b'*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n'
                 b'*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"\n*CloseUI: *PageSize\n'
                 b'*DefaultPageRegion: A4\n*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"\n'
                 b'*DefaultImageableArea: A4\n*ImageableArea A4/A4: "12 12 583 830"\n'
                 b'*DefaultPaperDimension: A4\n*PaperDimension A4/A4: "595 842"\n'
                 b'*OpenUI *Resolution/Resolution: PickOne\n*DefaultResolution: 600dpi\n'
                 b'*Resolution 600dpi/600 dpi: ""\n*CloseUI: *Resolution\n')
        no_sizes = (r"has no page size with its dimensions \(PageSize and PaperDimension\), which every "
                    r"PPD has: it is cut short, or no printer's PPD")
        cases = [
            ("cut.ppd", whole[:2000], no_sizes),
            ("before-sizes.ppd", whole[:whole.index(b"*OpenUI *PageSize")], no_sizes),
            ("other.ppd", other, r"has none of the options of the panel Security \(WaitMode, "
                                 r"OVAuthentication, OVSectionManagement, \.\.\.\): it is no PPD of the "
                                 r"printer the panel is made for, or it is cut short"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            for name, text, message in cases:
                ppd = Path(scratch) / name
                ppd.write_bytes(text)
                with self.subTest(ppd=name):
                    self.expect(1, rf"^vezel4-print: the PPD {re.escape(str(ppd))} {message}\n$", "--ppd",
                                str(ppd), "--show", "--options", plugins=ARGS.bundles)

    def test_a_print_server_that_cannot_be_reached(self):
        # The message names the server and why, as the system says it (libcups alone would say
        # "Bad file descriptor" or "Host is down").
        with tempfile.TemporaryDirectory() as scratch, socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            port = closed.getsockname()[1]  # bound, never listening: connections are refused
            document = Path(scratch) / "job.ps"
            document.write_text("%!PS-Adobe-3.0\n%%EndComments\nshowpage\n")
            absent = Path(scratch) / "absent.sock"
            for server, reason in [(str(absent), "No such file or directory"),
                                   (f"127.0.0.1:{port}", "Connection refused")]:
                with self.subTest(server=server):
                    self.expect(1, rf"^vezel4-print: cannot get the PPD of the queue q: cannot reach the print "
                                   rf"server {re.escape(server)}: {reason}\n$",
                                "--queue", "q", "--print", str(document), env=dict(clean_env(), CUPS_SERVER=server))

    def test_a_stored_value_the_panels_refuse(self):
        # As the same choice typed: status 2 before any output, and the file is left as it was.
        with tempfile.TemporaryDirectory() as scratch, features() as folder:
            settings = Path(scratch) / "settings.plist"
            settings.write_text(
                '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                "<key>vezel4</key><dict><key>orvane-vezel4</key><dict>"
                "<key>Fold</key><string>NoSuchChoice</string></dict></dict></dict></plist>\n")
            settings.chmod(0o600)
            before = settings.read_bytes()
            self.expect(2, rf"^vezel4-print: the settings file {re.escape(str(settings))}: Fold: "
                           r"the PPD has no choice NoSuchChoice for it\n$",
                        "--ppd", str(ARGS.ppd), "--settings", str(settings), "--show", "--options",
                        plugins=folder.path)
            self.assertEqual(settings.read_bytes(), before)

    def test_a_panel_that_stops_the_print(self):
        # The boundary test panel refuses to print, with an alert, while its check box is off.
        with features({"BoundaryPanelA.bundle": ARGS.boundary_bundle}) as folder:
            done = self.expect(3, r"vezel4-print: alert: Check I agree first\.\n"
                                  r"vezel4-print: the panel BoundaryPanelA stopped the print\n",
                               "--ppd", str(ARGS.ppd), "--options", plugins=folder.path)
            # The state outputs come before the print step and are written all the same (the
            # alert came later: the JSON has none); nothing is filtered.
            done = self.expect(3, r"alert: Check I agree first", "--ppd", str(ARGS.ppd),
                               "--json", "--options", "--filter", str(ARGS.ppd),
                               plugins=folder.path, stdout_empty=False)
            self.assertTrue(done.stdout.startswith(b"{\n"))
            self.assertTrue(done.stdout.endswith(b'  "alerts": []\n}\n'), done.stdout[-200:])
            self.assertNotIn(b"PJL", done.stdout)
            self.assertNotIn(b"WaitMode=", done.stdout)


class Security(unittest.TestCase):
    """The Security page's passwords as a user gives them, and what never shows them."""

    def run_security(self, *args: str, stdin: bytes | str | None = b"",
                     settings: Path | None = None) -> subprocess.CompletedProcess:
        extra = ["--settings", str(settings)] if settings else []
        return run("--plugins", str(ARGS.bundles), "--ppd", str(ARGS.ppd), *extra, *args,
                   stdin=stdin)

    def test_passwords_come_one_line_each_from_standard_input(self):
        secure = "Pa55word"
        user = "user pass 1"
        with tempfile.TemporaryDirectory() as scratch:
            settings = Path(scratch) / "settings.plist"
            done = self.run_security(
                "--select", "WaitMode=secure", "--type", "secure-id=1234", "--password", "secure",
                "--check", "OVAuthentication", "--user", "private", "--type", "user-name=jdoe",
                "--password", "user", "--show", "--json", "--summary", "--options",
                stdin=f"{secure}\n{user}\r\nignored\n", settings=settings)
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            saved = settings.read_bytes()
            self.assertEqual(settings.stat().st_mode & 0o777, 0o600)
        out = done.stdout.decode()
        self.assertIn('"length": 8', out)
        self.assertIn('"length": 11', out)
        self.assertIn("  [\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022]\n", out)
        self.assertIn('"local.orvane.printers.vezel4.secureKey": "(hidden)"', out)
        key_lines = [line for line in out.splitlines()
                     if line.startswith("local.orvane.printers.vezel4.secureKey=")]
        self.assertEqual(len(key_lines), 1)
        password_text = key_lines[0].split("=", 1)[1]
        self.assertEqual(len(password_text), 288)
        for secret in [secure, user]:
            self.assertNotIn(secret.encode(), done.stdout + done.stderr + saved)
        self.assertNotIn(password_text.encode(), saved)
        for key in [b"secureKey", b"userKey", b"sectionKey"]:
            self.assertNotIn(key, saved)

    def test_filter_gets_the_passwords_in_the_document_never_on_its_command_line(self):
        sys.path.insert(0, str(ARGS.e2e))
        import pjl_rules  # noqa: E402 (the device's rules, shared with the end-to-end tests)

        header = b"%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n"
        body = b"72 720 moveto (private) show showpage\n%%EOF\n"
        secure = ["--select", "WaitMode=secure", "--type", "secure-id=1234", "--password", "secure"]
        with tempfile.TemporaryDirectory() as scratch:
            job = Path(scratch) / "job.ps"
            job.write_bytes(header + body)
            report = Path(scratch) / "report"
            fake = Path(scratch) / "fake-filter"
            fake.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$#\" \"$5\" > '{report}'\n"
                            f"cat >> '{report}'\n")
            fake.chmod(0o755)
            done = self.run_security(*secure, "--options", "--filter", str(job),
                                     "--filter-program", str(fake), stdin="Pa55word\n")
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            text = re.search(r"^local\.orvane\.printers\.vezel4\.secureKey=(\w{288})$",
                             done.stdout.decode(), re.M).group(1)
            count, options, received = report.read_bytes().split(b"\n", 2)
            real = self.run_security(*secure, "--filter", str(job), "--filter-program",
                                     str(ARGS.filter), stdin="Pa55word\n")
        self.assertEqual(count, b"5")  # the document on standard input, as after pstops
        self.assertNotIn(text.encode(), options)
        token = re.search(rb"local\.orvane\.printers\.vezel4\.privateToken='([0-9a-f]{32})'",
                          options).group(1).decode()
        block = (f"%%Vezel4Private: begin {token}\n"
                 f"%%Vezel4Private: local.orvane.printers.vezel4.secureKey={text}\n"
                 "%%Vezel4Private: end\n").encode()
        self.assertEqual(received, header + block + body)
        self.assertEqual(real.returncode, 0, real.stderr.decode())
        holdkey = b'@PJL SET HOLDKEY = "' + pjl_rules.password_bytes(text) + b'"\n'
        self.assertIn(holdkey, real.stdout)
        self.assertIn(header + body, real.stdout)
        self.assertNotIn(b"Vezel4Private", real.stdout)

    def test_a_header_without_a_final_line_end_and_a_prepared_document(self):
        # The last header line is closed before the block goes in, so the filter finds the block:
        # the printer gets what the closed document gives (the password text is the same for the
        # same password). A document that carries a block already is refused before the filter
        # runs.
        secure = ["--select", "WaitMode=secure", "--type", "secure-id=1234", "--password", "secure",
                  "--title", "t", "--filter-program", str(ARGS.filter)]
        with tempfile.TemporaryDirectory() as scratch:
            for name, document, closed in [
                    ("comment", b"%!PS-Adobe-3.0\n%%Title: (t)", b"%!PS-Adobe-3.0\n%%Title: (t)\n%%EndComments\n"),
                    ("end", b"%!PS-Adobe-3.0\n%%EndComments", b"%!PS-Adobe-3.0\n%%EndComments\n")]:
                job = Path(scratch) / f"{name}.ps"
                job.write_bytes(document)
                reference = Path(scratch) / f"{name}-closed.ps"
                reference.write_bytes(closed)
                with self.subTest(header=name):
                    done = self.run_security(*secure, "--filter", str(job), stdin="Pa55word\n")
                    expected = self.run_security(*secure, "--filter", str(reference), stdin="Pa55word\n")
                    self.assertEqual(done.returncode, 0, done.stderr.decode())
                    self.assertEqual(done.stdout, expected.stdout)
                    self.assertRegex(done.stdout, rb'@PJL SET HOLDKEY = "[\s\S]{72}"\n')
                    self.assertNotIn(b"Vezel4Private", done.stdout)
            prepared = Path(scratch) / "prepared.ps"
            prepared.write_bytes(b"%!PS-Adobe-3.0\n%%EndComments\n%%Vezel4Private: begin 1f\n"
                                 b"%%Vezel4Private: end\nshowpage\n")
            done = self.run_security(*secure, "--filter", str(prepared), stdin="Pa55word\n")
            self.assertEqual(done.returncode, 1)
            self.assertEqual(done.stdout, b"")
            self.assertEqual(done.stderr.decode(),
                             f"vezel4-print: {prepared} already carries a private block (a line beginning "
                             f"\"%%Vezel4Private:\" within its first 65536 bytes): use the document it was "
                             f"prepared from\n")

    def at_the_password_prompt(self) -> tuple[int, int, bytes]:
        """vezel4-print on a new pseudo-terminal, waiting at its password prompt: its pid, the
        terminal's master side and what the terminal showed so far."""
        import pty
        import select

        pid, master = pty.fork()
        if pid == 0:  # the child: vezel4-print on the terminal
            os.execve(str(ARGS.program),
                      [str(ARGS.program), "--plugins", str(ARGS.bundles), "--ppd", str(ARGS.ppd),
                       "--select", "WaitMode=secure", "--type", "secure-id=1", "--password",
                       "secure", "--json"], clean_env())
        self.addCleanup(os.close, master)
        seen = b""
        while b"Password (secure): " not in seen:
            ready, _, _ = select.select([master], [], [], 30)
            self.assertTrue(ready, f"no prompt on the terminal: {seen!r}")
            seen += os.read(master, 4096)
        return pid, master, seen

    def test_a_password_from_the_terminal_is_read_without_echo(self):
        import select
        import termios

        pid, master, seen = self.at_the_password_prompt()
        # The prompt is up: echo is off while the password is typed.
        self.assertFalse(termios.tcgetattr(master)[3] & termios.ECHO)
        os.write(master, b"s3cr3t\n")
        try:
            while b'  "alerts": []' not in seen:
                ready, _, _ = select.select([master], [], [], 30)
                self.assertTrue(ready, f"no JSON on the terminal: {seen!r}")
                seen += os.read(master, 4096)
        finally:
            _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0, seen)
        self.assertIn(b'"length": 6', seen)
        self.assertNotIn(b"s3cr3t", seen)
        self.assertTrue(termios.tcgetattr(master)[3] & termios.ECHO)

    def test_a_signal_at_the_password_prompt_leaves_the_echo_on(self):
        import signal
        import termios

        # Ctrl-C typed on the terminal, a kill, a hang-up: the process ends by the signal, as
        # it would without the prompt, and the terminal echoes again.
        for how in ["Ctrl-C", signal.SIGTERM, signal.SIGHUP]:
            with self.subTest(signal=str(how)):
                pid, master, _ = self.at_the_password_prompt()
                self.assertFalse(termios.tcgetattr(master)[3] & termios.ECHO)
                if how == "Ctrl-C":
                    os.write(master, b"\x03")
                else:
                    os.kill(pid, how)
                _, status = os.waitpid(pid, 0)
                expected = signal.SIGINT if how == "Ctrl-C" else how
                self.assertEqual(os.waitstatus_to_exitcode(status), -expected)
                self.assertTrue(termios.tcgetattr(master)[3] & termios.ECHO)

    def test_a_password_must_be_given(self):
        for stdin in [None, b"", b"Pa55word\n"]:
            with self.subTest(stdin=stdin):
                done = self.run_security("--select", "WaitMode=secure", "--type", "secure-id=1",
                                         "--password", "secure", "--password", "user", "--show",
                                         stdin=stdin)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                self.assertRegex(done.stderr.decode(), r"--password (secure|user): ")

    def test_refused_and_changed_texts(self):
        done = self.run_security("--select", "WaitMode=secure", "--password", "secure", "--show",
                                 stdin=b"toolongpassword\n")
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr, b"vezel4-print: --password secure: the secure password "
                                      b"field refused the password (too wide)\n")
        done = self.run_security("--select", "WaitMode=secure", "--type", "secure-id=1",
                                 "--password", "secure", "--summary", stdin="p\u00e9ss\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"vezel4-print: --password secure: the field removed "
                                      b"characters from the password\n")
        done = self.run_security("--select", "WaitMode=store", "--type", "box-number=12a4",
                                 "--type", "secure-id=1", "--summary")
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr, b'vezel4-print: --type box-number=12a4: the field made it '
                                      b'"124"\nvezel4-print: --type secure-id=1: the field '
                                      b'secure-id is disabled\n')
        done = self.run_security("--select", "WaitMode=secure", "--type",
                                 "secure-id=12345678901234567", "--summary")
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"the field secure-id refused the text (too wide); it still holds \"\"",
                      done.stderr)

    def test_an_alert_during_the_actions_is_status_3_and_in_the_json(self):
        # Leaving the Security page with secure print but no identifier turns secure print off.
        done = self.run_security("--select", "WaitMode=secure", "--select", "Staple=1PLU",
                                 "--json")
        self.assertEqual(done.returncode, 3)
        self.assertEqual(done.stderr, b"vezel4-print: alert: Secure print has been turned off "
                                      b"because Secure print ID is empty.\n")
        self.assertTrue(done.stdout.endswith(
            b'  "alerts": [\n    "Secure print has been turned off because Secure print ID is '
            b'empty.\\n"\n  ]\n}\n'), done.stdout[-300:])


class Outputs(unittest.TestCase):
    def test_outputs_come_in_their_order_whatever_the_command_line_order(self):
        with features() as folder:
            done = run("--plugins", str(folder.path), "--ppd", str(ARGS.ppd), "--options",
                       "--summary", "--json", "--show", "--title", "T")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        out = done.stdout.decode()
        show = out.index("Image Quality\n  Resolution:\n")
        json_at = out.index('{\n  "printer": "orvane-vezel4",')
        summary = out.index("Image Quality\n  Resolution: 600 dpi\n")
        options = out.index("WaitMode=normal\n")
        self.assertLess(show, json_at)
        self.assertLess(json_at, summary)
        self.assertLess(summary, options)
        self.assertTrue(out.endswith("\ncom.apple.print.JobInfo.PMJobName=T\n"))

    def test_the_system_version_decides_whether_scale_to_fit_counts(self):
        # Scaled to fit onto A5, no stapling (a constraint); a system before 10.4 has no scale to
        # fit, so the staple pop-up stays usable.
        shown = {}
        with features() as folder:
            for version in [None, "1049", "0x1039"]:
                extra = ["--system-version", version] if version else []
                done = run("--plugins", str(folder.path), "--ppd", str(ARGS.ppd), *extra,
                           "--fit-to", "A5", "--check", "OVCollate", "--show")
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                staple = [line for line in done.stdout.decode().splitlines()
                          if line.startswith("  [Off]  ") and "1 Staple (Upper Left)" in line]
                self.assertEqual(len(staple), 1, done.stdout.decode())
                shown[version] = "(disabled)  choices" in staple[0]
        self.assertEqual(shown, {None: True, "1049": True, "0x1039": False})

    def test_options_are_the_exact_bytes_of_the_job_options(self):
        with features() as folder:
            done = run("--plugins", str(folder.path), "--ppd", str(ARGS.ppd), "--printer",
                       "Office", "--select", "Punch=3Hole", "--paper", "A3", "--select",
                       "Staple=1PLU", "--check", "OVDuplex", "--uncheck", "OVCollate",
                       "--options", "--title", "Caf\u00e9 'plan' A")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        lines = done.stdout.decode().splitlines(keepends=True)
        # Marked PPD options in PPD order (the panels' choices among them), Punch moved off three
        # holes by the A3 paper, PageSize marked with the document's paper; then the settings'
        # strings; the job name last.
        self.assertEqual(lines[:3], ["WaitMode=normal\n", "OVAuthentication=False\n",
                                     "OVSectionManagement=False\n"])
        for line in ["OVCollate=False\n", "OVDuplex=True\n", "Staple=1PLU\n", "Punch=None\n",
                     "PageSize=A3\n"]:
            self.assertIn(line, lines)
        self.assertLess(lines.index("OVCollate=False\n"), lines.index("Staple=1PLU\n"))
        self.assertLess(lines.index("Staple=1PLU\n"), lines.index("PageSize=A3\n"))
        self.assertEqual(lines[-1], "com.apple.print.JobInfo.PMJobName=Caf\u00e9 'plan' A\n")
        self.assertEqual(len(lines), len(set(lines)))

    def test_control_characters_never_reach_the_terminal_nor_forge_an_option(self):
        # A PPD text with ESC, BEL and a C1 control, a user name with a C1 control, a choice typed with ESC;
        # --show, --summary and the messages escape them, --json keeps them exactly, and each
        # --options line is one option whatever the job title holds.
        with tempfile.TemporaryDirectory() as scratch:
            ppd = Path(scratch) / "controls.ppd"
            ppd.write_bytes(ARGS.ppd.read_bytes().replace(
                b"*MediaType Plain/Plain Paper (64-105 gsm", b"*MediaType Plain/Plain<1B>[31m<07> <9B>(", 1))
            common = ["--plugins", str(ARGS.bundles), "--ppd", str(ppd)]
            done = run(*common, "--check", "OVAuthentication", "--user", "private", "--type",
                       "user-name=j\u009b2Jdoe", "--show", "--summary", "--json")
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            out = done.stdout.decode()
            self.assertIn("  [Plain\\x1b[31m\\x07 \\xc2\\x9b(", out)
            self.assertIn("  [j\\xc2\\x9b2Jdoe]\n", out)
            self.assertIn("  User name: j\\xc2\\x9b2Jdoe\n", out)
            self.assertIn('"title": "Plain\\u001b[31m\\u0007 \u009b(', out)
            self.assertIn('"text": "j\u009b2Jdoe"', out)
            json_part = out[out.index("{\n"):out.rindex("}\n") + 2]
            terminal_parts = out.replace(json_part, "")
            for control in ["\x1b", "\x07", "\u009b"]:
                self.assertNotIn(control, terminal_parts)

            done = run(*common, "--select", "Staple=\x1b]0;owned\x07")
            self.assertEqual(done.returncode, 2)
            self.assertIn(b"has no choice \\x1b]0;owned\\x07\n", done.stderr)
            self.assertNotIn(b"\x1b", done.stderr)

        with features() as folder:
            for title, line in [
                ("Plain 'title' \\ here", "Plain 'title' \\ here"),
                ("T1\nWaitMode=secure", '"T1\\nWaitMode=secure"'),
                ('"quoted" \\ too', '"\\"quoted\\" \\\\ too"'),
                ("tab\there\r", '"tab\\there\\r"'),
                ("c\u00e9 \u009b2J", '"c\u00e9 \\xc2\\x9b2J"'),
            ]:
                with self.subTest(title=title):
                    done = run("--plugins", str(folder.path), "--ppd", str(ARGS.ppd),
                               "--options", "--title", title)
                    self.assertEqual(done.returncode, 0, done.stderr.decode())
                    lines = done.stdout.decode().split("\n")
                    self.assertEqual(lines[-2], "com.apple.print.JobInfo.PMJobName=" + line)
                    self.assertNotIn("WaitMode=secure", lines[:-2])
            done = run("--plugins", str(folder.path), "--ppd", str(ARGS.ppd), "--options",
                       "--title", b"bad \xff byte")
            self.assertEqual(done.stdout.split(b"\n")[-2],
                             b'com.apple.print.JobInfo.PMJobName="bad \\xff byte"')

    def test_filter_writes_what_the_printer_receives(self):
        sys.path.insert(0, str(ARGS.e2e))
        import pjl_rules  # noqa: E402 (the device's rules, shared with the end-to-end tests)

        body = b"%!PS-Adobe-3.0\n72 720 moveto (filtered) show showpage\n%%EOF\n"
        with tempfile.TemporaryDirectory() as scratch, features() as folder:
            job = Path(scratch) / "Quarterly report.ps"
            job.write_bytes(body)
            done = run("--plugins", str(folder.path), "--ppd", str(ARGS.ppd), "--filter",
                       str(job), "--filter-program", str(ARGS.filter))
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        # No Security page here, so no login name: the filter names the job's user (vezel4-print's
        # own account) by the account's full name, or its login name when it has none. WaitMode at
        # its default prints at once.
        account = pwd.getpwuid(os.geteuid())
        user = (account.pw_gecos.split(",")[0] or account.pw_name).encode()
        expected = pjl_rules.enveloped(
            pjl_rules.header(b"Quarterly report.ps", user, [b"@PJL SET HOLD = OFF\n"]), body)
        self.assertEqual(done.stdout, expected, pjl_rules.first_difference(done.stdout, expected))

    def test_filter_gets_the_ppd_and_the_job_options_as_the_spooler_gives_them(self):
        with tempfile.TemporaryDirectory() as scratch, features() as folder:
            report = Path(scratch) / "report"
            fake = Path(scratch) / "fake-filter"
            fake.write_text("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$3\" \"$4\" \"$5\" \"$6\" "
                            f"\"$PPD\" > '{report}'\necho 'the printer gets this'\n")
            fake.chmod(0o755)
            done = run("--plugins", str(folder.path), "--ppd", str(ARGS.ppd), "--title",
                       "it's", "--filter", "/tmp/job.ps", "--filter-program", str(fake))
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            self.assertEqual(done.stdout, b"the printer gets this\n")
            count, job_id, title, copies, options, file, ppd = report.read_text().splitlines()
        self.assertEqual((count, job_id, title, copies, file, ppd),
                         ("6", "1", "it's", "1", "/tmp/job.ps", str(ARGS.ppd)))
        self.assertTrue(options.startswith("WaitMode='normal' OVAuthentication='False' "))
        self.assertTrue(options.endswith(" com.apple.print.JobInfo.PMJobName='it\\'s'"))

    def test_a_failing_filter_is_a_system_failure(self):
        with features() as folder:
            done = run("--plugins", str(folder.path), "--ppd", str(ARGS.ppd), "--filter",
                       "/tmp/job.ps", "--filter-program", "/bin/false")
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"the filter /bin/false ended with status 1", done.stderr)

    def test_the_settings_file_carries_the_choices_to_the_next_run(self):
        with tempfile.TemporaryDirectory() as scratch, features() as folder:
            settings = Path(scratch) / "settings.plist"
            common = ["--plugins", str(folder.path), "--ppd", str(ARGS.ppd), "--settings",
                      str(settings)]
            done = run(*common, "--select", "Staple=2PL", "--fit-to", "Letter")
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            self.assertEqual(settings.stat().st_mode & 0o777, 0o600)
            self.assertIn(b"<key>Staple</key>", settings.read_bytes())
            done = run(*common, "--summary")
            self.assertIn(b"  Staple: 2 Staples (Left)\n", done.stdout)
            # A run that ends on an action it cannot carry out saves nothing.
            before = settings.read_bytes()
            done = run(*common, "--select", "Staple=1PLU", "--select", "Nope=x")
            self.assertEqual(done.returncode, 2)
            self.assertEqual(settings.read_bytes(), before)

    def test_help_and_the_man_page_list_every_flag(self):
        done = run("--help")
        self.assertEqual(done.returncode, 0)
        help_flags = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", done.stdout.decode()))
        page = ARGS.man.read_text().replace("\\-", "-")
        man_flags = set(re.findall(r"(?<![\w-])--([a-z][a-z-]*)", page))
        self.assertEqual({flag[2:] for flag in help_flags}, man_flags)
        for flag in ["ppd", "printer", "queue", "plugins", "settings", "select", "check",
                     "uncheck", "user", "type", "password", "paper", "landscape", "fit-to",
                     "show", "json", "summary", "options", "print", "filter", "filter-program",
                     "title", "system-version", "gui", "screenshot", "help"]:
            self.assertIn(flag, man_flags)


def in_language(**variables: str) -> dict[str, str]:
    """The environment with the user's languages given by `variables` alone (LANGUAGE, LC_ALL,
    LC_MESSAGES, LANG; the others unset)."""
    env = clean_env()
    for name in ["LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"]:
        env.pop(name, None)
    env.update(variables)
    return env


class Languages(unittest.TestCase):
    """The outputs for a person in the panels' language: --summary and --show with the panels'
    own texts, the PPD's translations and vezel4-print's catalogue, all three of one language;
    --json the same in every language."""

    SECURE = ["--ppd", "", "--select", "WaitMode=secure", "--type", "secure-id=1234"]

    def output(self, *outputs: str, **variables: str) -> str:
        args = [str(ARGS.ppd) if a == "" else a for a in self.SECURE]
        done = run(*args, *outputs, env=in_language(**variables))
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return done.stdout.decode()

    def security_summary(self, **variables: str) -> str:
        """The Security page's lines of --summary (the first five)."""
        return "".join(self.output("--summary", **variables).splitlines(keepends=True)[:5])

    def test_the_summary_in_french_and_japanese(self):
        cases = {
            "fr_FR.UTF-8": "S\u00e9curit\u00e9\n"
                           "  Mode de sortie: Impression s\u00e9curis\u00e9e\n"
                           "  Identifiant d\u2019impression: 1234\n"
                           "  Authentification de l\u2019utilisateur: Utilisateur public\n"
                           "  Suivi des comptes: D\u00e9sactiv\u00e9\n",
            "ja_JP.UTF-8": "\u30bb\u30ad\u30e5\u30ea\u30c6\u30a3\n"
                           "  \u51fa\u529b\u30e2\u30fc\u30c9: \u6a5f\u5bc6\u5370\u5237\n"
                           "  \u6a5f\u5bc6\u5370\u5237 ID: 1234\n"
                           "  \u30e6\u30fc\u30b6\u30fc\u8a8d\u8a3c: "
                           "\u30d1\u30d6\u30ea\u30c3\u30af\u30e6\u30fc\u30b6\u30fc\n"
                           "  \u90e8\u9580\u7ba1\u7406: \u30aa\u30d5\n",
        }
        for lang, expected in cases.items():
            with self.subTest(lang=lang):
                self.assertEqual(self.security_summary(LANG=lang), expected)
        # The paper type comes from the PPD's translations, in UTF-8 as the file has them.
        self.assertIn("  \u7528\u7d19\u306e\u7a2e\u985e: "
                      "\u666e\u901a\u7d19\uff0864\uff5e105 g/m\u00b2\uff09\n",
                      self.output("--summary", LANG="ja_JP.UTF-8"))

    def test_the_fallbacks(self):
        english = self.output("--summary", "--show", LANG="C")
        self.assertIn("  Output mode: Secure Print\n", english)
        # A region is its language; a language not shipped is English; the LANGUAGE list counts
        # even under the C locale (where gettext alone would not read it), for the panels and for
        # vezel4-print's own words alike.
        self.assertEqual(self.output("--summary", "--show", LANG="fr_BE.UTF-8"),
                         self.output("--summary", "--show", LANG="fr_FR.UTF-8"))
        self.assertEqual(self.output("--summary", "--show", LANG="pt_BR.UTF-8"), english)
        self.assertEqual(self.output("--summary", "--show", LANGUAGE="pt_BR:ja", LC_ALL="C"),
                         self.output("--summary", "--show", LANG="ja_JP.UTF-8"))
        self.assertEqual(self.output("--summary", "--show", LANGUAGE="en:fr", LANG="fr_FR.UTF-8"),
                         english)

    def test_show_speaks_the_language_of_the_panels(self):
        out = self.output("--show", LANG="fr_FR.UTF-8")
        self.assertIn("  [Impression s\u00e9curis\u00e9e]  choix\u00a0: Impression normale, "
                      "*Impression s\u00e9curis\u00e9e, ", out)
        self.assertIn("  Bo\u00eete de documents (gris\u00e9)\n", out)
        self.assertIn("  []  (d\u00e9sactiv\u00e9)\n", out)
        out = self.output("--show", LANG="zh_CN.UTF-8")
        self.assertIn("  [\u4fdd\u5bc6\u6253\u5370]  \u9009\u9879\uff1a", out)
        self.assertNotIn("(disabled)", out)

    def test_json_never_changes_with_the_language(self):
        english = self.output("--json", LANG="C")
        self.assertIn('"title": "Secure Print"', english)
        for variables in [{"LANG": "ja_JP.UTF-8"}, {"LANGUAGE": "fr", "LANG": "de_DE.UTF-8"},
                          {"LC_ALL": "zh_CN.UTF-8"}]:
            with self.subTest(**variables):
                self.assertEqual(self.output("--json", **variables), english)
        # In a run with --json, --summary is English too.
        both = self.output("--summary", "--json", LANG="ja_JP.UTF-8")
        self.assertIn("  Output mode: Secure Print\n", both)


def main() -> int:
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ["program", "bundles", "boundary-bundle", "ppd", "partial-ppd", "filter", "man",
                 "e2e"]:
        parser.add_argument(f"--{name}", required=True, type=Path)
    parser.add_argument("--panels", required=True, nargs="+")
    ARGS, rest = parser.parse_known_args()
    return 0 if unittest.main(argv=[sys.argv[0], *rest], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
