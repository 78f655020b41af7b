#!/usr/bin/env python3
"""The OVVezel4Filter program under faults the spooler's pipes and disks can produce, cancelled
jobs, allocations that fail, and what it maps for the job's names.

Usage: process_faults.py FILTER PPD REFUSE_LARGE_BLOCKS

REFUSE_LARGE_BLOCKS is the allocator library that refuses every block above
VEZEL4_REFUSE_BLOCKS_ABOVE bytes, preloaded into the program.

Every case runs the built program as the spooler does (five or six arguments, PPD in the
environment) and checks its exit status, its ERROR line and that it ends on its own.
"""
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

FILTER = PPD = REFUSE_LARGE_BLOCKS = None
ENVELOPE = b"\x1b%-12345X@PJL JOB\n"
LANGUAGE = b"@PJL ENTER LANGUAGE = POSTSCRIPT\n"
TRAILER = b"\x1b%-12345X@PJL EOJ\n\x1b%-12345X"
BIG_JOB = b"%!PS\n" + b"72 720 moveto (line) show\n" * 400_000  # 10 MB, far more than a pipe holds
CANCELLED = b"DEBUG: OVVezel4Filter: job cancelled, PJL job closed\n"
F_SETPIPE_SZ, F_GETPIPE_SZ = 1031, 1032  # Linux fcntl commands (Python 3.10 names them)


def start(*extra, stdin=subprocess.PIPE, stdout=subprocess.PIPE):
    env = dict(os.environ, PPD=PPD)
    return subprocess.Popen([FILTER, "7", "ann", "title", "1", "", *extra], stdin=stdin, stdout=stdout,
                            stderr=subprocess.PIPE, env=env)


class Faults(unittest.TestCase):
    def test_reader_that_goes_away_is_a_write_error(self):
        with tempfile.NamedTemporaryFile() as job:
            job.write(BIG_JOB)
            job.flush()
            proc = start(job.name, stdin=subprocess.DEVNULL)
            proc.stdout.read(100)
            proc.stdout.close()  # the backend went away
            _, err = proc.communicate(timeout=20)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(err, b"ERROR: unable to write print data: Broken pipe\n")

    def test_full_disk_is_a_write_error(self):
        with tempfile.NamedTemporaryFile() as job, open("/dev/full", "wb") as full:
            job.write(BIG_JOB)
            job.flush()
            proc = start(job.name, stdin=subprocess.DEVNULL, stdout=full)
            _, err = proc.communicate(timeout=20)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(err, b"ERROR: unable to write print data: No space left on device\n")

    def test_input_that_cannot_be_read(self):
        with tempfile.TemporaryDirectory() as folder:
            proc = start(folder, stdin=subprocess.DEVNULL)
            out, err = proc.communicate(timeout=20)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(out, b"")
        self.assertEqual(err, b"ERROR: unable to read print file: Is a directory\n")

    def test_input_that_cannot_be_opened(self):
        proc = start("/nonexistent/job.ps", stdin=subprocess.DEVNULL)
        out, err = proc.communicate(timeout=20)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(err, b"ERROR: unable to open print file.: No such file or directory\n")

    def test_cancel_while_waiting_for_input_closes_the_job(self):
        proc = start()
        proc.stdin.write(b"%!PS\n(first page) show showpage\n")
        proc.stdin.flush()
        time.sleep(0.3)  # the filter now waits in read() for more of the job
        proc.send_signal(signal.SIGTERM)
        out, err = proc.communicate(timeout=10)  # standard input is still open: no hang allowed
        self.assertEqual(proc.returncode, 1)
        self.assertTrue(out.startswith(ENVELOPE), out[:40])
        self.assertTrue(out.endswith(b"%!PS\n(first page) show showpage\n" + TRAILER), out[-80:])
        self.assertEqual(err, CANCELLED)

    # The spooler's backend may be slower than the filter and goes on reading after the cancel
    # (CUPS's socket backend ignores SIGTERM and drains): the filter stops copying, and what it
    # still holds and the PJL trailer follow once the reader takes them.
    def test_cancel_while_the_reader_is_stalled_closes_the_job(self):
        small_job = b"%!PS\n" + b"(x) show\n" * 1500  # read at once, stuck in the last write
        cases = [("cancel during the copy", BIG_JOB, None),
                 ("cancel during the last write", small_job, 4096)]
        for name, job, pipe_size in cases:
            with self.subTest(name), tempfile.TemporaryFile() as spool:
                spool.write(job)
                spool.seek(0)
                read_end, write_end = os.pipe()
                if pipe_size:
                    fcntl.fcntl(write_end, F_SETPIPE_SZ, pipe_size)
                try:
                    proc = start(stdin=spool, stdout=write_end)
                    os.close(write_end)
                    wait_until_full(read_end)  # nobody reads: the filter now waits in write()
                    proc.send_signal(signal.SIGTERM)
                    time.sleep(0.3)  # the reader is still stalled
                    out = drain(read_end)
                    err = proc.stderr.read()
                    proc.wait(timeout=10)
                finally:
                    os.close(read_end)
                    proc.stderr.close()
                self.assertEqual(proc.returncode, 1)
                self.assertEqual(err, CANCELLED)
                self.assertTrue(out.startswith(ENVELOPE), out[:40])
                self.assertTrue(out.endswith(TRAILER), out[-60:])
                copied = out[out.index(LANGUAGE) + len(LANGUAGE):-len(TRAILER)]
                self.assertTrue(job.startswith(copied), "what precedes the trailer is not the job's start")
                if pipe_size:  # the whole job had been read when the cancel came
                    self.assertEqual(copied, job)
                else:
                    self.assertLess(len(copied), len(job), "the filter did not stop copying")


def wait_until_full(read_end, timeout=10):
    """Waits until the pipe holds all it can, so that its writer is blocked."""
    capacity = fcntl.fcntl(read_end, F_GETPIPE_SZ)
    deadline = time.monotonic() + timeout
    while pending(read_end) < capacity:
        if time.monotonic() > deadline:
            raise AssertionError(f"the filter did not fill its output ({pending(read_end)} bytes)")
        time.sleep(0.01)
    time.sleep(0.1)  # and has gone on to wait in write()


def pending(fd):
    return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"), sys.byteorder)


def drain(read_end, timeout=20):
    chunks = []
    deadline = time.monotonic() + timeout
    while chunk := os.read(read_end, 1 << 20):
        chunks.append(chunk)
        if time.monotonic() > deadline:
            raise AssertionError("the filter did not end its output")
    return b"".join(chunks)


class FailedAllocation(unittest.TestCase):
    def test_an_allocation_that_fails_is_one_error_line(self):
        # Blocks above 64 KiB are refused: the filter's input block is the first of those.
        env = dict(os.environ, PPD=PPD, LD_PRELOAD=REFUSE_LARGE_BLOCKS, VEZEL4_REFUSE_BLOCKS_ABOVE="65536",
                   # the sanitizers' runtime does not come first then; the library hands it the rest
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0",
                   # the job's user is looked up in the account database, whose modules' thread-local
                   # block LeakSanitizer's own suppression covers: no summary of it on stderr
                   LSAN_OPTIONS=os.environ.get("LSAN_OPTIONS", "") + ":print_suppressions=0")
        proc = subprocess.run([FILTER, "7", "ann", "title", "1", ""], input=b"%!PS\nshowpage\n",
                              capture_output=True, env=env, timeout=20)
        self.assertEqual(proc.stderr, b"ERROR: out of memory\n")
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(proc.stdout, b"")


class IcuLoading(unittest.TestCase):
    """ICU is mapped only for a job whose names are not ASCII (the dynamic loader's own log shows
    what it maps)."""

    def run_job(self, job_name):
        options = "com.apple.print.JobInfo.PMJobName=" + job_name
        env = dict(os.environ, PPD=PPD, LD_DEBUG="files")
        proc = subprocess.run([FILTER, "7", "ann", "title", "1", options], input=b"%!PS\nshowpage\n",
                              capture_output=True, env=env, timeout=20)
        self.assertEqual(proc.returncode, 0, proc.stderr[-400:])
        return proc.stdout, b"libicuuc" in proc.stderr

    def test_ascii_names_leave_icu_unmapped(self):
        out, icu = self.run_job("Report")
        self.assertIn(b'@PJL SET JOBNAME = "Report"\n', out)
        self.assertFalse(icu)

    def test_a_name_that_needs_normalising_maps_icu(self):
        out, icu = self.run_job("Cafe\u0301")  # e and a combining acute accent
        self.assertIn('@PJL SET JOBNAME = "Caf\u00e9"\n'.encode(), out)
        self.assertTrue(icu)


if __name__ == "__main__":
    FILTER, PPD, REFUSE_LARGE_BLOCKS = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], "-v"])
