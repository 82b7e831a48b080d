#!/usr/bin/python3
"""Measures the web site against its goals (docs/performance.md, "The web site").

- Size: every file the site serves, compressed with gzip -9, and their sum.
- First drawn frame: milliseconds from the navigation's start to the game's first frame (the
  page's "tilemoor-first-frame" mark, made when the game reports that frame), in headless
  Chromium at a phone's size on a plain static server on 127.0.0.1: cold (a new empty profile,
  nothing cached) and on a reload (the service worker's copy and the HTTP cache warm).
- At rest: the renderer main thread's task time (DevTools Performance.getMetrics TaskDuration,
  and ScriptDuration of it) over an idle stretch on the home screen, once the screen has settled.

usage: tools/web_perf.py [--site DIR] [--runs N] [--idle SECONDS]
Each run is a fresh browser with a fresh profile; the figures are printed as min / median / max.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import site_browser  # noqa: E402


def gzip_sizes(site):
    """(relative name, bytes after gzip -9) of every file in the site, largest first."""
    sizes = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            packed = subprocess.run(["gzip", "-9", "-c", path], capture_output=True, check=True)
            sizes.append((os.path.relpath(path, site), len(packed.stdout)))
    return sorted(sizes, key=lambda item: -item[1])


def task_seconds(browser):
    metrics = browser.cdp("Performance.getMetrics")["metrics"]
    values = {metric["name"]: metric["value"] for metric in metrics}
    return values.get("TaskDuration", 0.0), values.get("ScriptDuration", 0.0)


def one_run(server, chromium, driver, idle):
    """(cold ms, reload ms, task s at rest, script s at rest) of one fresh browser.

    The page is opened as a player opens it (no #automation); the loading screen gives way to
    the home screen about a second after the first frame, so the waits below reach it."""
    browser = site_browser.PhoneBrowser(chromium, driver)
    try:
        browser.open(server.url)
        cold = browser.first_frame_ms()
        browser.wait_for("return navigator.serviceWorker.controller ? true : null", 60)
        time.sleep(3)
        browser.reload()
        warm = browser.first_frame_ms()
        time.sleep(8)  # past the tuning fallback at 6 s, the pop-ins, the worker's update check
        browser.cdp("Performance.enable", {"timeDomain": "timeTicks"})
        task_before, script_before = task_seconds(browser)
        time.sleep(idle)
        task_after, script_after = task_seconds(browser)
        return cold, warm, task_after - task_before, script_after - script_before
    finally:
        browser.close()


def spread(values, unit, digits):
    low, middle, high = min(values), statistics.median(values), max(values)
    return f"{low:.{digits}f} / {middle:.{digits}f} / {high:.{digits}f} {unit}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=10)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"web_perf: no built site in {args.site} (tools/web.sh builds it)")
        return 2
    chromium = site_browser.find_program("TILEMOOR_CHROMIUM", ["chromium", "chromium-browser"])
    driver = site_browser.find_program("TILEMOOR_CHROMEDRIVER", ["chromedriver"])
    if not chromium or not driver:
        print("web_perf: no chromium or chromedriver")
        return 2

    sizes = gzip_sizes(args.site)
    total = sum(size for _, size in sizes)
    print("gzip -9 of every file the site serves:")
    for name, size in sizes:
        print(f"  {size / 1e6:8.3f} MB  {name}")
    print(f"  {total / 1e6:8.3f} MB  in all (goal: at most 2.5 MB)")

    server = site_browser.SiteServer(args.site)
    server.start()
    runs = []
    try:
        for number in range(args.runs):
            runs.append(one_run(server, chromium, driver, args.idle))
            cold, warm, task, script = runs[-1]
            print(f"run {number + 1}: first frame cold {cold:.0f} ms, reload {warm:.0f} ms; "
                  f"at rest {task * 1000:.1f} ms of tasks ({script * 1000:.1f} ms script) "
                  f"in {args.idle:g} s")
    finally:
        server.stop()
    print("min / median / max over", len(runs), "runs:")
    print("  first frame, cold:  ", spread([r[0] for r in runs], "ms", 0),
          "(goal: at most 1000 ms)")
    print("  first frame, reload:", spread([r[1] for r in runs], "ms", 0),
          "(goal: at most 500 ms)")
    print(f"  task time at rest, {args.idle:g} s:", spread([r[2] * 1000 for r in runs], "ms", 1))
    print(f"  script time at rest, {args.idle:g} s:", spread([r[3] * 1000 for r in runs], "ms", 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
