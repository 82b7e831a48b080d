#!/usr/bin/env python3
"""Measures Tilemoor beside the floor program and a peer game in a virtual X display, as a player starts them.

The floor (bench/floor_window) is the least a program can do to show a window of the game's size:
SDL2 alone, the game's renderer settings, one frame of colour bands. The programs run in turns,
one run of each before the next run of any, so that a change in the machine's load falls on all
of them alike; the load average is printed with every set.

For each program and run (fresh HOME, config, data and cache folders, except as said below):
  window visible     launch to the first top-level window of the process being viewable
  first frame drawn  launch to the window first showing more than one colour
  CPU to first frame user+system seconds of the process when the first frame is seen
  RSS at 5 s         VmRSS five seconds after launch; "of it anonymous" is its anonymous part
                     (heap, stacks: the process's own pages; the rest maps files, mostly libraries)
  shared objects     distinct shared objects mapped five seconds after launch
  peak RSS           VmHWM of the process when the run ends
  CPU at rest        user+system seconds over a rest period after the start has settled, and the
                     wakeups (voluntary+involuntary context switches of every thread) per second
  CPU animating      Tilemoor only: the same over a period while the reward popup's ray turns
                     (the window_bench program opens the game screen with the popup shown)
"Tilemoor, returning" is a second start in the folders of a first one (a returning player, whose
cache folder holds what the first start kept); only the second start is measured. The first start
runs 3 s past its first frame: the game stores that the player has seen the language choice when
the home screen opens, about a second in, and a first start ended before that leaves a second
start that is a new player again (the language popup open at 5 s, with its rasters and labels).
Prints min/median/max per figure, the ratio of the medians to the floor's, and for the first
frame the worst single run against the floor's median.

Usage: tools/perf_compare.py [--runs N] [--rest S] [--settle S] [--build DIR] [--peer CMD]
                             [--as-user NAME] [--no-returning] [--env NAME=VALUE ...]
Needs Xvfb; the peer (none by default; e.g. kanagram, installed only to measure) is skipped when
it is not installed.
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# --------------------------------------------------------------------------- Xlib through ctypes

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = ERROR_HANDLER(lambda d, e: 0)  # windows vanish while we look at them
xlib.XSetErrorHandler(_ignore_errors)
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window),
                            ctypes.POINTER(Window), ctypes.POINTER(ctypes.POINTER(Window)),
                            ctypes.POINTER(ctypes.c_uint)]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window,
                                      ctypes.POINTER(XWindowAttributes)]
xlib.XInternAtom.restype = Atom
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long,
                                    ctypes.c_int, Atom, ctypes.POINTER(Atom),
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.POINTER(ctypes.c_uint8))]
xlib.XGetImage.restype = ctypes.POINTER(XImage)
xlib.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class Display:
    def __init__(self, name):
        self.d = xlib.XOpenDisplay(name.encode())
        if not self.d:
            raise SystemExit(f"cannot open display {name}")
        self.root = xlib.XDefaultRootWindow(self.d)
        self.pid_atom = xlib.XInternAtom(self.d, b"_NET_WM_PID", 0)

    def windows(self, window=None, depth=0):
        """Every window below the root, two levels deep (frames of window managers included)."""
        window = window or self.root
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not xlib.XQueryTree(self.d, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            xlib.XFree(children)
        if depth < 1:
            found += [w for c in list(found) for w in self.windows(c, depth + 1)]
        return found

    def pid_of(self, window):
        kind, fmt = Atom(), ctypes.c_int()
        n, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_uint8)()
        if xlib.XGetWindowProperty(self.d, window, self.pid_atom, 0, 1, 0, 6,  # XA_CARDINAL
                                   ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(n),
                                   ctypes.byref(after), ctypes.byref(data)) != 0 or not data:
            return None
        pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if n.value else None
        xlib.XFree(data)
        return pid

    def viewable(self, window):
        attrs = XWindowAttributes()
        if not xlib.XGetWindowAttributes(self.d, window, ctypes.byref(attrs)):
            return None
        return attrs if attrs.map_state == 2 and attrs.width > 1 and attrs.height > 1 else None

    def colours(self, window, attrs):
        """Whether the window shows more than one colour (sampled on a grid)."""
        image = xlib.XGetImage(self.d, window, 0, 0, attrs.width, attrs.height, 0xFFFFFFFF, 2)
        if not image:
            return False
        img = image.contents
        first, varied = None, False
        step_y, step_x = max(1, img.height // 48), max(1, img.width // 32)
        for y in range(0, img.height, step_y):
            row = y * img.bytes_per_line
            for x in range(0, img.width, step_x):
                o = row + x * 4
                px = (img.data[o], img.data[o + 1], img.data[o + 2])
                if first is None:
                    first = px
                elif px != first:
                    varied = True
                    break
            if varied:
                break
        xlib.XFree(img.data)  # what XDestroyImage does for an image XGetImage made
        xlib.XFree(image)
        return varied


# --------------------------------------------------------------------------- /proc readings

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / tick  # utime, stime


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def status_mb(pid, field):
    """A memory figure of /proc/PID/status (VmHWM, VmRSS) in MB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return float("nan")


def anonymous_mb(pid):
    """The process's anonymous memory (its heap, stacks and other private pages) in MB: the part of
    its RSS that is its own, where the rest is pages of files, mostly shared libraries."""
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Anonymous:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def shared_objects(pid):
    """How many distinct shared objects the process has mapped."""
    names = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split(maxsplit=5)[5].strip() if len(line.split(maxsplit=5)) == 6 else ""
            base = os.path.basename(path)
            if ".so" in base and not path.startswith("["):
                names.add(path)
    return len(names)


def load_average():
    return os.getloadavg()[0]


# --------------------------------------------------------------------------- one run

RUN_AS = None  # (uid, gid) to run the programs as, from --as-user


def new_home():
    home = tempfile.mkdtemp(prefix="perf-run-")
    if RUN_AS:
        os.chown(home, *RUN_AS)
    return home


def run_once(display, argv, settle, rest, env_extra, home=None, measure=True):
    """One start of argv, measured; in `home` when given (kept), else in a fresh one (removed).
    With measure False the run ends 3 s after its first frame is drawn (see the module's text)."""
    keep = home is not None
    home = home or new_home()
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_STATE_HOME=os.path.join(home, "state"), DISPLAY=display.name)
    env.update(env_extra)
    argv = [a.replace("{home}", home) for a in argv]
    if RUN_AS:
        argv = ["setpriv", f"--reuid={RUN_AS[0]}", f"--regid={RUN_AS[1]}", "--clear-groups"] + argv
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    visible = drawn = cpu_first = None
    window = attrs = None
    deadline = start + 20
    while time.monotonic() < deadline and drawn is None and proc.poll() is None:
        now = time.monotonic()
        if window is None:
            for w in display.x.windows():
                if display.x.pid_of(w) == proc.pid:
                    a = display.x.viewable(w)
                    if a:
                        window, attrs, visible = w, a, now - start
                        break
        if window is not None:
            a = display.x.viewable(window)
            if a and display.x.colours(window, a):
                drawn = time.monotonic() - start
                try:
                    cpu_first = cpu_seconds(proc.pid)
                except OSError:
                    pass
        time.sleep(0.001)
    figures = {"visible": visible, "drawn": drawn, "cpu_first": cpu_first}
    if proc.poll() is None and not measure:
        time.sleep(3.0)
    elif proc.poll() is None:
        time.sleep(max(0.0, start + 5 - time.monotonic()))
        figures["rss5"] = status_mb(proc.pid, "VmRSS")
        figures["anon5"] = anonymous_mb(proc.pid)
        figures["objects"] = shared_objects(proc.pid)
        time.sleep(max(0.0, (start + (drawn or 0) + settle) - time.monotonic()))
        c0, s0, t0 = cpu_seconds(proc.pid), switches(proc.pid), time.monotonic()
        time.sleep(rest)
        c1, s1, t1 = cpu_seconds(proc.pid), switches(proc.pid), time.monotonic()
        figures["cpu"] = c1 - c0
        figures["wakeups"] = (s1 - s0) / (t1 - t0)
        figures["rss"] = status_mb(proc.pid, "VmHWM")
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if not keep:
        shutil.rmtree(home, ignore_errors=True)
    return figures


class VirtualDisplay:
    def __init__(self):
        r, w = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0",
                                        "1280x1024x24", "-nolisten", "tcp"],
                                       pass_fds=[w], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(r)
        self.name = ":" + number.decode().strip()
        self.x = Display(self.name)

    def close(self):
        self.server.terminate()
        self.server.wait()


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None, "—"
    med = statistics.median(values)
    return med, (min(values), med, max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--settle", type=float, default=5.0,
                        help="seconds after the first frame before the rest period")
    parser.add_argument("--rest", type=float, default=10.0)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--peer", default="", help="a peer program to run beside (a command)")
    parser.add_argument("--no-returning", action="store_true",
                        help="leave out the returning player's start")
    parser.add_argument("--as-user", metavar="NAME",
                        help="run the programs as this user (as a player runs them: libX11 keeps "
                             "no compose cache for root)")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="set for every program measured (e.g. SDL_AUDIODRIVER=dummy)")
    args = parser.parse_args()
    if args.as_user:
        import pwd
        entry = pwd.getpwnam(args.as_user)
        global RUN_AS
        RUN_AS = (entry.pw_uid, entry.pw_gid)

    game = [os.path.join(args.build, "app", "tilemoor"), "--data-dir", "{home}/tilemoor"]
    floor = [os.path.join(args.build, "bench", "floor_window")]
    ray = [os.path.join(args.build, "bench", "window_bench")]
    extra = dict(item.split("=", 1) for item in args.env)
    display = VirtualDisplay()
    names = ["Tilemoor"] + ([] if args.no_returning else ["Tilemoor, returning"]) + ["floor"]
    peer = args.peer.split() if args.peer and shutil.which(args.peer.split()[0]) else None
    if peer:
        names.append(args.peer)
    results = {name: [] for name in names + ["ray"]}
    loads = [load_average()]
    try:
        for i in range(args.runs):
            results["Tilemoor"].append(run_once(display, game, args.settle, args.rest, extra))
            if not args.no_returning:
                home = new_home()
                run_once(display, game, args.settle, args.rest, extra, home, measure=False)
                results["Tilemoor, returning"].append(
                    run_once(display, game, args.settle, args.rest, extra, home))
                shutil.rmtree(home, ignore_errors=True)
            if os.path.exists(floor[0]):
                results["floor"].append(run_once(display, floor, args.settle, args.rest, extra))
            if peer:
                results[args.peer].append(run_once(display, peer, args.settle, args.rest, extra))
            if os.path.exists(ray[0]):
                results["ray"].append(run_once(display, ray, 1.0, args.rest, extra))
            loads.append(load_average())
            print(f"run {i + 1}/{args.runs} done, load average {loads[-1]:.1f}", file=sys.stderr)
    finally:
        display.close()

    def col(name, key, scale=1.0):
        return summary([r.get(key) * scale if r.get(key) is not None else None
                        for r in results[name]])

    rows = [("window visible (ms)", "visible", 1000), ("first frame drawn (ms)", "drawn", 1000),
            ("CPU to first frame (s)", "cpu_first", 1), ("RSS at 5 s (MB)", "rss5", 1),
            ("of it anonymous (MB)", "anon5", 1), ("shared objects", "objects", 1), ("peak RSS (MB)", "rss", 1),
            (f"CPU at rest, {args.rest:g} s (s)", "cpu", 1),
            ("wakeups a second at rest", "wakeups", 1)]
    print(f"load average over the set: {min(loads):.1f} to {max(loads):.1f} "
          f"(first {loads[0]:.1f}, last {loads[-1]:.1f}); {args.runs} runs a program")
    print("| figure | " + " | ".join(f"{n} min / median / max" for n in names) + " | " +
          " | ".join(f"{n} / floor" for n in names if n != "floor") + " |")
    print("|---" * (1 + len(names) + len(names) - 1) + "|")
    fmt = lambda t: "—" if t == "—" else " / ".join(f"{v:.3g}" for v in t)
    for label, key, scale in rows:
        cells = [col(n, key, scale) for n in names]
        base = cells[names.index("floor")][0]
        ratios = [f"{m / base:.2f}" if m is not None and base else "—"
                  for (m, _), n in zip(cells, names) if n != "floor"]
        print(f"| {label} | " + " | ".join(fmt(t) for _, t in cells) + " | " +
              " | ".join(ratios) + " |")
    floor_drawn = col("floor", "drawn")[0]
    for n in names:
        drawn = [r["drawn"] for r in results[n] if r.get("drawn") is not None]
        if n != "floor" and drawn and floor_drawn:
            print(f"{n}: worst first frame {max(drawn) / floor_drawn:.2f} x the floor's median")
    m, t = col("ray", "cpu", 1 / args.rest * 100)
    print(f"CPU while the reward ray turns (%): {fmt(t)}")
    m, t = col("ray", "rss", 1)
    print(f"peak RSS with the reward popup (MB): {fmt(t)}")


if __name__ == "__main__":
    main()
