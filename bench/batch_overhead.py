#!/usr/bin/env python3
"""The measuring half of batch_overhead.sh (which builds, picks the X server
and calls this once per presenter).

  batch_overhead.py gaps BIN WORK PRESENTER MODES RUNS SECS
  batch_overhead.py rss BIN WORK PRESENTER SETTING

gaps: runs `Kelvara AUTO NOVESA RUNSECS SECS` RUNS times with W32_MODES=MODES
and a fresh config folder, and times from file events, which cost the
programs nothing (no tracer stops them): each Tarnel's last close of
VideoLog.txt (its end), Kelvara's store of the new setting (made just
before), the open of the Tarnel binary by exec, and the next Tarnel's open
of VideoLog.txt (which comes right before its first test).

rss: the peak resident memory of Kelvara, Tarnel and Marlop started at
SETTING, from GNU time (wait4's rusage), each measured alone: Kelvara is
given a mode list in which no cell of its batch is offered, so it starts no
child.
"""
import ctypes
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import threading
import time

IN_CLOSE_WRITE = 0x08
IN_OPEN = 0x20
IN_MOVED_TO = 0x80


class Watcher:
    """inotify on a few folders; events stamped with the monotonic clock as
    they are read (the reader waits in select, on a real-time priority)."""

    def __init__(self, folders):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_CLOEXEC | os.O_NONBLOCK)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self.names = {}
        for key, folder in folders.items():
            wd = self.libc.inotify_add_watch(self.fd, folder.encode(), IN_OPEN | IN_CLOSE_WRITE | IN_MOVED_TO)
            if wd < 0:
                raise OSError(ctypes.get_errno(), "inotify_add_watch " + folder)
            self.names[wd] = key
        self.events = []
        self.stop = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        # Woken first when an event comes, even on a busy machine (when allowed).
        try:
            os.sched_setscheduler(threading.get_native_id(), os.SCHED_FIFO, os.sched_param(10))
        except (OSError, AttributeError):
            pass
        while True:
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if not ready:
                if self.stop:
                    return
                continue
            now = time.monotonic()
            data = os.read(self.fd, 65536)
            at = 0
            while at + 16 <= len(data):
                wd, mask, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].split(b"\0", 1)[0].decode(errors="replace")
                at += 16 + length
                self.events.append((now, self.names.get(wd, "?"), mask, name))

    def close(self):
        time.sleep(0.1)
        self.stop = True
        self.thread.join()
        os.close(self.fd)
        return self.events


def base_env(work, presenter):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("W32_") and k not in ("ASAN_OPTIONS", "LSAN_OPTIONS")}
    env["W32_PRESENTER"] = presenter
    env["W32_CONFIG_DIR"] = os.path.join(work, "config")
    if presenter == "headless":
        env.pop("DISPLAY", None)
    return env


def run(argv, cwd, env, out):
    """Runs a program to its end; returns (status, rusage's peak in KiB)."""
    with open(out, "wb") as log:
        child = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, usage.ru_maxrss


def one_batch(bin_dir, work, presenter, modes, secs):
    for sub in ("run", "config"):
        shutil.rmtree(os.path.join(work, sub), ignore_errors=True)
        os.makedirs(os.path.join(work, sub))
    env = base_env(work, presenter)
    env["W32_MODES"] = modes
    watcher = Watcher({"bin": bin_dir, "run": os.path.join(work, "run"), "config": os.path.join(work, "config")})
    started = time.monotonic()
    status, _ = run([os.path.join(bin_dir, "Kelvara"), "AUTO", "NOVESA", "RUNSECS", str(secs)],
                    os.path.join(work, "run"), env, os.path.join(work, "kelvara.out"))
    ended = time.monotonic()
    events = watcher.close()
    if status != 0:
        sys.exit("batch_overhead: Kelvara ended with status %d (see %s)" % (status, os.path.join(work, "kelvara.out")))

    def times(key, mask, name):
        return [t for t, k, m, n in events if k == key and m & mask and n == name]

    execs = times("bin", IN_OPEN, "Tarnel")
    opens = times("run", IN_OPEN, "VideoLog.txt")
    closes = times("run", IN_CLOSE_WRITE, "VideoLog.txt")
    stores = times("config", IN_MOVED_TO, "display")
    if not opens or len(opens) != len(execs):
        sys.exit("batch_overhead: %d Tarnel starts but %d opens of the log" % (len(execs), len(opens)))
    rows = []
    for k in range(1, len(opens)):
        end = max(t for t in closes if t < execs[k])
        stored = max(t for t in stores if t < execs[k])
        rows.append((opens[k] - end, stored - end, execs[k] - stored, opens[k] - execs[k]))
    first = opens[0] - started
    last = ended - max(closes)
    return rows, first, last, len(opens)


def ms(values):
    values = sorted(values)
    return "%7.1f %7.1f %7.1f" % (1000 * statistics.median(values), 1000 * values[0], 1000 * values[-1])


def gaps(bin_dir, work, presenter, modes, runs, secs):
    rows, firsts, lasts, settings = [], [], [], 0
    for _ in range(runs):
        r, first, last, n = one_batch(bin_dir, work, presenter, modes, secs)
        rows += r
        with open(os.path.join(work, "gaps.txt"), "a") as raw:
            for row in r:
                raw.write(" ".join("%.2f" % (1000 * x) for x in row) + "\n")
        firsts.append(first)
        lasts.append(last)
        settings = n
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    print("%s: %d batches of %d settings (W32_MODES=%s), %d setting changes, load average %.1f" %
          (presenter, runs, settings, modes, len(rows), os.getloadavg()[0]))
    print("  %-52s %7s %7s %7s" % ("ms", "median", "min", "max"))
    print("  %-52s %s" % ("one Tarnel's end -> the next one's first test", ms([r[0] for r in rows])))
    print("  %-52s %s" % ("   end -> new setting made and stored (Kelvara)", ms([r[1] for r in rows])))
    print("  %-52s %s" % ("   stored -> next Tarnel started (process start)", ms([r[2] for r in rows])))
    print("  %-52s %s" % ("   started -> its first test (Tarnel's start-up)", ms([r[3] for r in rows])))
    print("  %-52s %s" % ("Kelvara started -> first Tarnel's first test", ms(firsts)))
    print("  %-52s %s" % ("last Tarnel's end -> Kelvara ended", ms(lasts)))


def rss(bin_dir, work, presenter, setting):
    w, h, bits = (int(x) for x in setting.split("x"))
    frame = w * h * {8: 1, 16: 2, 24: 3, 32: 4}[bits]
    print("%s: peak resident memory at %s (framebuffer %.1f MiB)" % (presenter, setting, frame / 1048576))
    programs = [
        # No cell of the standard rows is offered: Kelvara starts, draws its
        # window at the setting and ends without a batch.
        ("Kelvara", ["AUTO", "NOVESA"], {"W32_MODES": "%s@60" % setting}),
        ("Tarnel", ["RUN", "RUNSECS", "1"], {}),
        # A Space two seconds in ends the card.
        ("Marlop", [], {"W32_KEYS": "32:down@2"}),
    ]
    for name, words, extra in programs:
        folder = os.path.join(work, "rss-" + name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        env = base_env(work, presenter)
        env["W32_DISPLAY"] = "%s@60" % setting
        env.update(extra)
        # Through GNU time: a child forked from this interpreter would count
        # the interpreter's own pages in its peak until its exec.
        peak_file = os.path.join(folder, "peak.txt")
        status, _ = run(["/usr/bin/time", "-f", "%M", "-o", peak_file, os.path.join(bin_dir, name)] + words,
                        folder, env, os.path.join(folder, "out.txt"))
        with open(peak_file) as f:
            peak = int(f.read().split()[-1])
        note = "" if status in (0, 3) else "  (exit status %d, see %s)" % (status, folder)
        print("  %-8s %7.1f MiB  (%.1f x the framebuffer)%s" % (name, peak / 1024, peak * 1024 / frame, note))


def main():
    if len(sys.argv) == 8 and sys.argv[1] == "gaps":
        gaps(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]), int(sys.argv[7]))
    elif len(sys.argv) == 6 and sys.argv[1] == "rss":
        rss(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
