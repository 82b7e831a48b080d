"""The web site in headless Chromium, for the browser test and the web measurements.

SiteServer serves a built site folder as plain static files (no special headers, the way any
static host serves it) on a free loopback port, and can be stopped and started again on the same
port. PhoneBrowser is headless Chromium with a new empty profile, driven through WebDriver and
the DevTools protocol, showing the page at a phone's size with touch: it opens the site, taps
with real touch events, and talks to the page's automation interface (window.tilemoor, present
with #automation in the address).
"""

import base64
import functools
import http.server
import os
import shutil
import socket
import tempfile
import threading
import time

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service

# A phone in portrait: CSS pixels and device pixel ratio.
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 2}


class _Handler(http.server.SimpleHTTPRequestHandler):
    """Serves files with the usual content types, notes each path asked for, logs nothing."""

    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def __init__(self, requests, *args, **kwargs):
        self._requests = requests
        super().__init__(*args, **kwargs)

    def do_GET(self):
        self._requests.append(self.path)
        super().do_GET()

    def log_message(self, *args):
        pass


class SiteServer:
    """A static file server of one folder on 127.0.0.1, started and stopped at will."""

    def __init__(self, folder):
        self.folder = folder
        self.port = _free_port()
        self._server = None
        self._thread = None
        self.requests = []

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}/"

    def start(self):
        handler = functools.partial(_Handler, self.requests, directory=self.folder)
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), handler)
        self._server.daemon_threads = True
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def stop(self):
        if self._server:
            self._server.shutdown()
            self._server.server_close()
            self._thread.join()
            self._server = None

    def answers(self):
        """True when something accepts connections on the server's port."""
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                return True
        except OSError:
            return False


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def find_program(setting, names):
    """The program named by the environment variable setting, else the first of names on PATH."""
    chosen = os.environ.get(setting)
    if chosen:
        return chosen
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


class PhoneBrowser:
    """Headless Chromium with a fresh profile, at a phone's size with touch."""

    def __init__(self, chromium, chromedriver, metrics=PHONE, flags=()):
        self.profile = tempfile.mkdtemp(prefix="tilemoor-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + self.profile):
            options.add_argument(flag)
        for flag in flags:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(executable_path=chromedriver),
                                       options=options)
        self.driver.set_script_timeout(120)
        self.set_metrics(metrics)

    def set_metrics(self, metrics):
        """Shows pages at metrics' size (CSS pixels) and pixel ratio, as a phone with touch."""
        self.metrics = metrics
        self.cdp("Emulation.setDeviceMetricsOverride", {**metrics, "mobile": True})
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def cdp(self, method, params=None):
        return self.driver.execute_cdp_cmd(method, params or {})

    def open(self, url):
        self.driver.get(url)

    def reload(self):
        self.driver.refresh()

    def new_visit(self, url):
        """Closes the page's tab and opens url in a new one, as a player comes back later."""
        old = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        fresh = self.driver.current_window_handle
        self.driver.switch_to.window(old)
        self.driver.close()
        self.driver.switch_to.window(fresh)
        self.set_metrics(self.metrics)
        self.driver.get(url)

    def first_frame_ms(self, timeout_s=60):
        """Waits for the game's first frame; milliseconds from the navigation's start to it.

        Polled from here rather than inside the page, since the page may reload itself first
        (to switch to a newer version of the site)."""
        end = time.monotonic() + timeout_s
        while time.monotonic() < end:
            try:
                shown = self.driver.execute_script(
                    "const mark = performance.getEntriesByName('tilemoor-first-frame')[0];"
                    "return mark ? mark.startTime : null;")
            except WebDriverException:
                shown = None  # the page was between two documents
            if shown is not None:
                return shown
            time.sleep(0.02)
        return {"error": "timed out"}

    def wait_for(self, script, timeout_s):
        """Polls a script until it returns something other than null; returns that."""
        return self.driver.execute_async_script(
            "const [body, timeout, done] = arguments;"
            "const probe = new Function(body);"
            "const end = performance.now() + timeout;"
            "(function poll() {"
            "  let value = null;"
            "  try { value = probe(); } catch (error) { done({error: String(error)}); return; }"
            "  if (value !== null && value !== undefined) done(value);"
            "  else if (performance.now() > end) done({error: 'timed out'});"
            "  else setTimeout(poll, 20);"
            "})();", script, timeout_s * 1000)

    def run(self, text):
        """Runs script lines in the live game: (code, message) as the headless runner ends."""
        answer = self.driver.execute_async_script(
            "const done = arguments[1];"
            "if (!window.tilemoor) { done({code: 2, message: 'no window.tilemoor'}); return; }"
            "window.tilemoor.run(arguments[0]).then(done,"
            "    (error) => done({code: 2, message: 'rejected: ' + error}));", text)
        return answer["code"], answer["message"]

    def rect(self, name):
        """The named object's rectangle in viewport CSS pixels, or None."""
        return self.driver.execute_async_script(
            "const done = arguments[1];"
            "window.tilemoor.rect(arguments[0]).then(done, (error) => done(null));", name)

    def touch(self, x, y):
        """One finger down and up at (x, y) in viewport CSS pixels, as a player taps."""
        point = {"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        time.sleep(0.08)  # a finger rests on the glass for a few frames
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def drag(self, x, y, dx, dy, steps=8):
        """One finger down at (x, y), moved by (dx, dy) in steps a frame or two apart, then up."""
        def point(share):
            return {"x": x + dx * share, "y": y + dy * share, "radiusX": 4, "radiusY": 4,
                    "force": 1, "id": 1}
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point(0)]})
        for step in range(1, steps + 1):
            time.sleep(0.03)
            self.cdp("Input.dispatchTouchEvent",
                     {"type": "touchMove", "touchPoints": [point(step / steps)]})
        time.sleep(0.03)
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def tap(self, name):
        """Taps the centre of the named object's rectangle; False when it has none."""
        box = self.rect(name)
        if not box:
            return False
        self.touch(box["x"] + box["width"] / 2, box["y"] + box["height"] / 2)
        return True

    def screenshot_png(self):
        """The viewport as the player sees it, PNG bytes at device pixels."""
        return base64.b64decode(self.cdp("Page.captureScreenshot", {"format": "png"})["data"])

    def console(self):
        """The page's console lines since the last call."""
        return [entry["message"] for entry in self.driver.get_log("browser")]

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
