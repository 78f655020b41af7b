#!/usr/bin/env python3
"""Checks a release build before it is packaged: a secure job through the built vezel4-print, its
four panel bundles, the platform library, vezel4-codec and the filter, on the product PPD, must
give the device's exact PJL job. The packages are built with Debian's compiler flags on top of
the release settings, which no other test build uses; this is the test the package build runs
(the whole suite needs the test presets, root and a display).

Usage: PYTHONPATH=DIR/contract/python check_release_build.py --build-dir DIR [--source-dir SRC]
(the product's facts, as the build configured them, on the module path)
Exit status: 0 the job is exact, 1 it is not (the difference is shown).
"""

from __future__ import annotations

import argparse
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from dialog_e2e import codec_cipher, full_user_name  # noqa: E402 (the end-to-end tests' helpers)
from pjl_rules import enveloped, first_difference, header, without_final_ctrl_d  # noqa: E402

TITLE = "Release check"
PASSWORD = "relcheck"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True, type=Path)
    parser.add_argument("--source-dir", type=Path,
                        default=Path(__file__).resolve().parent.parent.parent)
    args = parser.parse_args()
    build, source = args.build_dir.resolve(), args.source_dir.resolve()
    document = source / "docs/examples/secure-print.ps"

    # The build's vezel4-print takes the bundles and the filter of its own build.
    done = subprocess.run(
        [str(build / "dialog/vezel4-print"), "--ppd", str(source / "ppd/orvane-vezel4.ppd"),
         "--select", "WaitMode=secure", "--type", "secure-id=1234", "--password", "secure",
         "--title", TITLE, "--filter", str(document)],
        input=(PASSWORD + "\n").encode(), capture_output=True, timeout=60)
    if done.returncode != 0:
        print(f"FAIL: vezel4-print ended {done.returncode}: {done.stderr.decode(errors='replace')}")
        return 1
    key = codec_cipher(build / "tools/vezel4-codec/vezel4-codec", PASSWORD)
    expected = enveloped(
        header(TITLE.encode(), full_user_name(),
               [b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
                b'@PJL SET OVJOBID = "1234"\n', b'@PJL SET HOLDKEY = "' + key + b'"\n']),
        without_final_ctrl_d(document.read_bytes()))
    if done.stdout != expected:
        print("FAIL: the secure job of the release build:", first_difference(done.stdout, expected))
        return 1
    print("release build: a secure job through vezel4-print, the panels and the filter is exact")
    return 0


if __name__ == "__main__":
    sys.exit(main())
