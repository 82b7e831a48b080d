#!/usr/bin/python3
"""The web site played in a phone's browser, as a player plays it.

Serves a built site with a plain static server (no special headers) and opens it in headless
Chromium at a phone's size with touch, from a new empty profile. A new player passes the language
popup and starts a classic game with real touch taps at the rectangles the page reports, and plays
the lesson word; a reload keeps the stars and the word count; the browser's back is the game's back
key; a drag scrolls the theme list; turned to landscape the game follows and taps still land; with
the server stopped a reload still starts the game (the service worker's copy); a newer version of
the site put up meanwhile is played from the next visit on (a new tab after the game's was closed);
the home screen, drawn at 720 x 1280, matches the desktop game's headless screenshot of the same
scene; without #automation the page has no window.tilemoor; without WebGL the game draws the same
picture in software; a browser that refuses storage still plays; and on the word screen the
toggle opens the phone's keyboard, whose typed (and composed) text plays the word.

usage: tests/web/browser_test.py [--site DIR] [--native PROGRAM] [--out DIR]
  --site    the built site (default: build-web/site of the checkout)
  --native  the desktop program for the reference screenshot (default: build/app/tilemoor)
  --out     where the screenshots of the run are kept (default: a temporary folder, removed
            when every check held)
Chromium and chromedriver are found on PATH, or named by TILEMOOR_CHROMIUM and
TILEMOOR_CHROMEDRIVER. Exit 0 when every check held, 1 when one did not, 2 when the test could
not run; the last line says "N passed, N failed".
"""

import argparse
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import site_browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# A fresh record's first classic word is the lesson word, in English "WORD"; it has four
# different letters, and a lesson word played without a wrong try pays 3 stars on the 5 a new
# player starts with.
LESSON_UNITS = ["W", "O", "R", "D"]

# The scene of the screenshot comparison, written into the record of the live game in the
# browser and of a headless desktop run alike: the home screen in Hindi, whose captions need
# HarfBuzz's shaping (conjuncts, vowel signs placed before their consonant).
HOME_SCENE = "\n".join([
    "pref WORD 1", "pref L_SEL 1", "pref LANG 0", "pref STAR 12", "pref BG 0", "load Home",
    "wait 1.5"])

# How closely the browser's home screen must match the desktop's. Both draw the same SVG art with
# the same SVG reader and shape text with the same FreeType and HarfBuzz versions, but the browser
# draws through WebGL and the desktop's headless screenshot through SDL's software renderer, with
# different float code under the SVG reader (wasm and musl against x86-64 and glibc): anti-aliased
# edges differ in coverage by up to a pixel, and turned art (the title's tiles) is resampled
# differently. So a pixel only counts as different when no pixel within one pixel of it in the
# other picture comes within FAR, and then only where such pixels form a solid patch: a 3 x 3
# erosion of the mask of different pixels must leave nothing. Measured against the desktop's
# picture: the browser's leaves 0; one digit of the star count changed
# ("012" to "013") leaves 64, the same screen in English 1186, the browser's picture moved by 2
# pixels 1199. A move by one pixel passes that test but not the mean: 0.60 a channel between the
# two targets, 1.79 and 1.90 with the browser's picture moved by a pixel across or down.
FAR = 32
MEAN_DIFFERENCE_AT_MOST = 1.2       # mean |a - b| over every channel of every pixel, 0..255
SOLID_PIXELS_AT_MOST = 0


class CheckFailed(Exception):
    pass


def picture_difference(a, b):
    """(mean |a - b| a channel, pixels in solid patches of difference, the mask of those patches)
    of two RGB pictures of one size; see FAR above."""
    from PIL import ImageChops, ImageFilter, ImageStat

    def nearest(one, other):
        # Per pixel and channel, the least difference to other's pixels within one pixel.
        best = None
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                difference = ImageChops.difference(one, ImageChops.offset(other, dx, dy))
                best = difference if best is None else ImageChops.darker(best, difference)
        red, green, blue = best.split()
        return ImageChops.lighter(red, ImageChops.lighter(green, blue))

    mean = sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3
    far = ImageChops.lighter(nearest(a, b), nearest(b, a)).point(lambda v: 255 if v > FAR else 0)
    solid = far.filter(ImageFilter.MinFilter(3))
    return mean, solid.histogram()[255], solid


class BrowserTest:
    """The checks, in the order a player meets them; each builds on the ones before."""

    def __init__(self, args, out):
        self.args = args
        self.out = out
        # The site is served from a copy, which the update check changes into a newer version.
        self.site = os.path.join(out, "site")
        shutil.rmtree(self.site, ignore_errors=True)
        shutil.copytree(args.site, self.site)
        # A host's own settings beside the page (a setting whose effect the script language can
        # read): the game fetches them, and starts offline with them too.
        with open(os.path.join(self.site, "settings.toml"), "w") as file:
            file.write("[game]\nshow_meanings = false\n")
        self.server = site_browser.SiteServer(self.site)
        self.browser = None

    # --- steps -------------------------------------------------------------------------------

    def first_visit(self):
        """The game starts from a plain static server, with no cross-origin isolation, and reads
        the host's settings.toml."""
        self.server.start()
        self.browser.open(self.server.url + "#automation")
        self.first_frame()
        if self.browser.driver.execute_script("return self.crossOriginIsolated"):
            raise CheckFailed("the page ran cross-origin isolated; the server sent no such header")
        self.expect("wait 2.5", "expect scene Home", "expect active LSelection true",
                    "expect text textStar \"005\"", "expect constant SHOW_MEANINGS false",
                    "wait 0.6")

    def language_by_touch(self):
        """The language popup of a new player is passed by touching English, then its close."""
        self.tap("SelectLanguage1")
        self.expect("frames 2", "expect pref LANG 1",
                    "expect text LanguageTitle \"Select Language\"")
        self.tap("BtnLSelectionCancel")
        self.expect("wait 0.6", "expect active LSelection false", "expect active PopupBlur false")

    def classic_by_touch(self):
        """Play starts a classic game with the lesson."""
        self.tap("BtnPlay0")
        self.expect("wait 1.5", "expect scene Main", "expect constant cMode CLASSIC",
                    "expect text textTotalStar \"005\"", "expect active hand true")

    def word_by_touch(self):
        """The lesson word, tapped letter by letter on the buttons that show its letters."""
        for unit in LESSON_UNITS:
            button = self.button_showing(unit)
            self.tap(f"buttonAns{button}")
            self.expect("frames 3")
        self.expect("wait 1.2", "expect pref WORD_COUNT_ENGLISH 1", "expect pref TUTO 1",
                    "expect text textTotalStar \"008\"", "expect pref STAR 8")

    def record_kept_on_reload(self):
        """A reload right after the solve keeps the stars, the word count and the language."""
        self.browser.reload()
        self.first_frame()
        self.expect("wait 2.5", "expect scene Home", "expect active LSelection false",
                    "expect text textStar \"008\"", "expect pref WORD_COUNT_ENGLISH 1",
                    "expect pref TUTO 1", "expect pref LANG 1")

    def back_button(self):
        """The browser's back (a phone's back button) is the back key: it closes the credits."""
        self.tap("BtnAbout")
        self.expect("wait 1", "expect active PopupCredit true")
        self.browser.driver.back()
        self.expect("wait 1", "expect active PopupCredit false", "expect scene Home")
        state = self.browser.driver.execute_script(
            "return [history.state && history.state.tilemoor, location.hash]")
        if state != ["back", "#automation"]:
            raise CheckFailed(f"after a back the page's own history entry is not on top: {state}")

    def theme_list_by_drag(self):
        """A finger dragged along the theme list scrolls it and chooses no theme."""
        self.tap("BtnBg")
        self.expect("wait 1", "expect active PopupBg true")
        before = self.browser.rect("BtnSelect0")
        listed = self.browser.rect("ThemeList")
        if not before or not listed:
            raise CheckFailed(f"no rectangles for the theme list: {listed}, {before}")
        self.browser.drag(listed["x"] + listed["width"] * 0.7, listed["y"] + listed["height"] / 2,
                          -listed["width"] * 0.4, 0)
        self.expect("wait 1", "expect active PopupBg true", "expect pref BG 0")
        after = self.browser.rect("BtnSelect0")
        if not after or before["x"] - after["x"] < listed["width"] * 0.1:
            raise CheckFailed(f"the list did not scroll: the first theme at {before}, then {after}")
        self.tap("BtnBgCancel")
        self.expect("wait 1", "expect active PopupBg false")

    def turned_sideways(self):
        """Turned to landscape, the game follows and a tap still lands on what it aims at."""
        phone = site_browser.PHONE
        upright = self.browser.rect("BtnAbout")
        self.browser.set_metrics({**phone, "width": phone["height"], "height": phone["width"]})
        try:
            self.expect("frames 3")
            # The portrait picture now fits the short side: everything shrinks by this much.
            shrink = (phone["width"] / 1920) / (phone["width"] / 1080)
            box = self.browser.rect("BtnAbout")
            if not box or abs(box["height"] - upright["height"] * shrink) > 2:
                raise CheckFailed(f"the credits button's rectangle in landscape is {box}, "
                                  f"upright {upright}")
            self.tap("BtnAbout")
            self.expect("wait 1", "expect active PopupCredit true")
            self.tap("BtnAboutCancel")
            self.expect("wait 1", "expect active PopupCredit false")
        finally:
            self.browser.set_metrics(phone)
        self.expect("frames 3")

    def offline_start(self):
        """With the server stopped, a reload still starts the game with the record and settings."""
        ready = self.browser.wait_for(
            "return navigator.serviceWorker && navigator.serviceWorker.controller ? true : null",
            60)
        if ready is not True:
            raise CheckFailed(f"no service worker controls the page: {ready}")
        # A worker activates only once its install has kept every file of the site.
        self.server.stop()
        if self.server.answers():
            raise CheckFailed("the server still answers after it was stopped")
        self.browser.reload()
        self.first_frame()
        self.expect("wait 2.5", "expect scene Home", "expect text textStar \"008\"",
                    "expect constant SHOW_MEANINGS false")

    def new_version_next_visit(self):
        """A newer version of the site, put up while the game is open, plays at the next visit."""
        with open(os.path.join(self.site, "index.html")) as file:
            page = file.read()
        with open(os.path.join(self.site, "index.html"), "w") as file:
            file.write(page.replace("<head>", '<head>\n<meta name="tilemoor-test" content="newer">',
                                    1))
        with open(os.path.join(self.site, "sw.js")) as file:
            worker = file.read()
        worker, stamped = re.subn(r"^const BUILD = '([^']*)';",
                                  lambda match: f"const BUILD = '{match.group(1)}-newer';", worker,
                                  count=1, flags=re.M)
        if stamped != 1:
            raise CheckFailed("the site's sw.js has no BUILD line (tools/web-site.sh stamps it)")
        with open(os.path.join(self.site, "sw.js"), "w") as file:
            file.write(worker)
        self.server.start()
        # A reload is the same visit: it plays the version it runs, and the browser finds the
        # newer one, which installs and waits.
        self.browser.reload()
        self.first_frame()
        waiting = self.browser.driver.execute_async_script(
            "const done = arguments[0];"
            "const end = performance.now() + 60000;"
            "(async function poll() {"
            "  const registration = await navigator.serviceWorker.getRegistration();"
            "  if (registration && registration.waiting) return done(true);"
            "  if (performance.now() > end) return done('timed out');"
            "  if (registration && !registration.installing) registration.update().catch(() => {});"
            "  setTimeout(poll, 200);"
            "})();")
        if waiting is not True:
            raise CheckFailed(f"the newer version was not fetched and kept ready: {waiting}")
        self.browser.reload()
        self.first_frame()
        if self.newer_page():
            raise CheckFailed("the newer version replaced the running one within a visit")
        self.expect("wait 2.5", "expect scene Home", "expect text textStar \"008\"")
        # The next visit: the game's tab closed, the game opened again in a new one.
        self.browser.new_visit(self.server.url + "#automation")
        self.first_frame()
        if not self.newer_page():
            raise CheckFailed("the next visit did not play the newer version")
        self.expect("wait 2.5", "expect scene Home", "expect text textStar \"008\"")

    def newer_page(self):
        return self.browser.driver.execute_script(
            "return !!document.querySelector('meta[name=tilemoor-test]')")

    def home_matches_desktop(self):
        """The home screen in the browser matches the desktop's headless screenshot."""
        from PIL import Image

        reference = os.path.join(self.out, "home_desktop.png")
        self.desktop_screenshot(reference)
        self.browser.set_metrics({"width": 720, "height": 1280, "deviceScaleFactor": 1})
        self.expect(HOME_SCENE)
        browser_png = os.path.join(self.out, "home_browser.png")
        with open(browser_png, "wb") as file:
            file.write(self.browser.screenshot_png())

        seen = Image.open(browser_png).convert("RGB")
        wanted = Image.open(reference).convert("RGB")
        if seen.size != wanted.size:
            raise CheckFailed(f"the browser's picture is {seen.size}, the desktop's {wanted.size}")
        mean, solid, mask = picture_difference(seen, wanted)
        mask.save(os.path.join(self.out, "home_difference.png"))
        print(f"    home screen: mean difference {mean:.3f} a channel, {solid} pixels in solid "
              "patches of difference")
        if mean > MEAN_DIFFERENCE_AT_MOST or solid > SOLID_PIXELS_AT_MOST:
            raise CheckFailed(
                f"the home screen differs from the desktop's: mean {mean:.3f} (at most "
                f"{MEAN_DIFFERENCE_AT_MOST}), {solid} pixels in solid patches (at most "
                f"{SOLID_PIXELS_AT_MOST}); see home_*.png in {self.out}")

    def no_automation_without_hash(self):
        """Opened without #automation, the page has no window.tilemoor."""
        self.browser.new_visit(self.server.url)
        self.first_frame()
        kind = self.browser.driver.execute_script("return typeof window.tilemoor")
        if kind != "undefined":
            raise CheckFailed(f"window.tilemoor is {kind} in a page opened without #automation")

    def without_webgl(self):
        """In a browser without WebGL the game draws in software, over the same whole picture."""
        from PIL import Image, ImageChops, ImageStat

        scene = "\n".join(
            ["wait 2.5", "expect scene Home", "pref L_SEL 1", "load Home", "wait 1.5"])
        pictures = []
        for flags in ((), ("--disable-webgl", "--disable-3d-apis")):
            browser = site_browser.PhoneBrowser(self.chromium, self.chromedriver, flags=flags)
            try:
                browser.open(self.server.url + "#automation")
                browser.first_frame_ms()
                code, message = browser.run(scene)
                if code != 0:
                    raise CheckFailed(f"the script ended with {code}: {message}")
                pictures.append(Image.open(io.BytesIO(browser.screenshot_png())).convert("RGB"))
            finally:
                browser.close()
        pictures[1].save(os.path.join(self.out, "home_without_webgl.png"))
        # At an eighth of the size the software picture's softer edges no longer count; a picture
        # drawn in the wrong place or size, or not at all, still does.
        small = [picture.reduce(8) for picture in pictures]
        mean = sum(ImageStat.Stat(ImageChops.difference(*small)).mean) / 3
        print(f"    without WebGL: mean difference {mean:.2f} a channel at an eighth of the size")
        if mean > 6:
            raise CheckFailed(f"the picture without WebGL differs from the one with it: mean "
                              f"{mean:.2f} a channel at an eighth of the size (at most 6)")

    def storage_refused(self):
        """A browser that refuses storage still plays, and the game says so once."""
        browser = site_browser.PhoneBrowser(self.chromium, self.chromedriver)
        try:
            browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": (
                "Object.defineProperty(window, 'indexedDB', {value: {open() {"
                "  throw new DOMException('refused by the test', 'SecurityError'); }}});")})
            browser.open(self.server.url + "#automation")
            if not isinstance(browser.first_frame_ms(), (int, float)):
                raise CheckFailed("the game drew no first frame without storage")
            code, message = browser.run("\n".join([
                "wait 2.5", "expect scene Home", "pref L_SEL 1", "load Home", "wait 1.5",
                "tap BtnPlay0", "wait 1.5", "expect scene Main"]))
            if code != 0:
                raise CheckFailed(f"the script ended with {code}: {message}")
            # The game's log goes to the page's console.
            told = [line for line in browser.console()
                    if "The browser does not keep the player record" in line]
            if len(told) != 1:
                raise CheckFailed(f"the refusal was logged {len(told)} times, not once: {told}")
        finally:
            browser.close()

    def typed_on_phone_keyboard(self):
        """On a touch screen the word screen offers the phone's keyboard; what it types plays."""
        browser = site_browser.PhoneBrowser(self.chromium, self.chromedriver)
        try:
            browser.open(self.server.url + "#automation")
            browser.first_frame_ms()

            def run(*lines):
                code, message = browser.run("\n".join(lines))
                if code != 0:
                    raise CheckFailed(f"the script ended with {code}: {message}")

            def state():
                return browser.driver.execute_script(
                    "const keys = document.getElementById('keys');"
                    "const box = keys.getBoundingClientRect();"
                    "return {shown: box.width > 0 && box.height > 0,"
                    "        rect: {x: box.left, y: box.top, width: box.width, height: box.height},"
                    "        focused: document.activeElement === document.getElementById('typing'),"
                    "        value: document.getElementById('typing').value,"
                    "        pressed: keys.getAttribute('aria-pressed'),"
                    "        scrolled: [scrollX, scrollY]};")

            def tap_toggle():
                browser.touch(toggle["x"] + toggle["width"] / 2,
                              toggle["y"] + toggle["height"] / 2)
                time.sleep(0.2)  # the tap's click, a task after the finger is lifted

            run("wait 2.5", "expect scene Home", "pref L_SEL 1", "pref LANG 1", "load Home",
                "wait 1.5")
            if state()["shown"]:
                raise CheckFailed("the keyboard toggle shows on the home screen")
            browser.tap("BtnPlay0")
            run("wait 1.5", "expect scene Main", "expect active hand true")
            seen = state()
            if not seen["shown"]:
                raise CheckFailed("no keyboard toggle on the word screen of a touch screen")
            with open(os.path.join(self.out, "phone_keyboard_toggle.png"), "wb") as file:
                file.write(browser.screenshot_png())
            toggle = seen["rect"]
            for name in ("BtnBack", "StarPanel", "buttonAns0", "textQus0"):
                other = browser.rect(name)
                if not other:
                    raise CheckFailed(f"the page reports no rectangle for {name}")
                if (toggle["x"] < other["x"] + other["width"]
                        and other["x"] < toggle["x"] + toggle["width"]
                        and toggle["y"] < other["y"] + other["height"]
                        and other["y"] < toggle["y"] + toggle["height"]):
                    raise CheckFailed(f"the keyboard toggle {toggle} covers {name} {other}")
            tap_toggle()
            seen = state()
            if not seen["focused"] or seen["pressed"] != "true" or seen["scrolled"] != [0, 0]:
                raise CheckFailed(f"a tap on the toggle did not focus the text field: {seen}")
            # An input method's composition plays nothing until it is committed, then once.
            browser.cdp("Input.imeSetComposition",
                        {"text": "w", "selectionStart": 1, "selectionEnd": 1})
            browser.cdp("Input.imeSetComposition",
                        {"text": "wo", "selectionStart": 2, "selectionEnd": 2})
            run("frames 3", "expect text textQus0 \"\"")
            browser.cdp("Input.insertText", {"text": "wo"})
            run("frames 3", "expect text textQus0 \"W\"", "expect text textQus1 \"O\"",
                "expect text textQus2 \"\"")
            for letter in "rd":
                browser.cdp("Input.insertText", {"text": letter})
                run("frames 3")
            run("wait 1.2", "expect pref WORD_COUNT_ENGLISH 1", "expect pref STAR 8")
            seen = state()
            if seen["value"] != "" or not seen["focused"]:
                raise CheckFailed(f"the text field after typing: {seen}")
            # A second tap closes the keyboard; leaving the word screen closes it too.
            tap_toggle()
            seen = state()
            if seen["focused"] or seen["pressed"] != "false":
                raise CheckFailed(f"a second tap on the toggle left the field focused: {seen}")
            tap_toggle()
            if not state()["focused"]:
                raise CheckFailed("a third tap on the toggle did not focus the field again")
            run("load Home", "wait 1.5", "expect scene Home")
            seen = state()
            if seen["focused"] or seen["shown"]:
                raise CheckFailed(f"the keyboard stayed after the word screen was left: {seen}")
        finally:
            browser.close()

    # --- helpers -----------------------------------------------------------------------------

    def first_frame(self):
        shown = self.browser.first_frame_ms()
        if not isinstance(shown, (int, float)):
            raise CheckFailed(f"the game drew no first frame: {shown}")

    def expect(self, *lines):
        """Runs script lines in the live game; any FAIL or ERROR fails the check."""
        text = "\n".join(lines)
        code, message = self.browser.run(text)
        if code != 0:
            raise CheckFailed(f"the script ended with {code}: {message}\n      script: "
                              + text.replace("\n", " | "))

    def tap(self, name):
        if not self.browser.tap(name):
            raise CheckFailed(f"the page reports no rectangle for {name}")

    def button_showing(self, unit):
        """The position of the pressable letter button that shows unit."""
        for button in range(4):
            code, _ = self.browser.run(f"expect text textAns{button} \"{unit}\"\n"
                                       f"expect interactable buttonAns{button} true")
            if code == 0:
                return button
        raise CheckFailed(f"no pressable letter button shows {unit}")

    def desktop_screenshot(self, path):
        native = self.args.native
        if not os.access(native, os.X_OK):
            raise CheckFailed(f"no desktop program at {native} for the reference screenshot "
                              "(build it with tools/setup.sh, or name it with --native)")
        with tempfile.TemporaryDirectory(prefix="tilemoor-reference-") as scratch:
            script = os.path.join(scratch, "home.script")
            with open(script, "w") as file:
                file.write(HOME_SCENE + f"\nscreenshot {path}\n")
            run = subprocess.run([native, "--headless", "--script", script], capture_output=True,
                                 text=True, timeout=120)
            if run.returncode != 0:
                raise CheckFailed(f"the desktop's screenshot run ended {run.returncode}: "
                                  f"{run.stderr.strip()}")

    def keep_evidence(self, name):
        """A screenshot and the page's console after a failed check."""
        try:
            with open(os.path.join(self.out, f"failed_{name}.png"), "wb") as file:
                file.write(self.browser.screenshot_png())
            for line in self.browser.console()[-30:]:
                print("      console:", line)
        except Exception as error:  # the browser may be what failed
            print(f"      (no evidence: {error})")

    # --- running -----------------------------------------------------------------------------

    STEPS = ["first_visit", "language_by_touch", "classic_by_touch", "word_by_touch",
             "record_kept_on_reload", "back_button", "theme_list_by_drag", "turned_sideways",
             "offline_start", "new_version_next_visit", "home_matches_desktop",
             "no_automation_without_hash", "without_webgl", "storage_refused",
             "typed_on_phone_keyboard"]

    def run(self):
        passed, failed = 0, 0
        self.chromium = chromium = site_browser.find_program(
            "TILEMOOR_CHROMIUM", ["chromium", "chromium-browser"])
        self.chromedriver = driver = site_browser.find_program(
            "TILEMOOR_CHROMEDRIVER", ["chromedriver"])
        if not chromium or not driver:
            print("browser_test: no chromium or chromedriver (Debian's chromium and "
                  "chromium-driver; tools/web.sh installs them)")
            return 2
        try:
            self.browser = site_browser.PhoneBrowser(chromium, driver)
        except Exception as error:
            print(f"browser_test: Chromium did not start: {error}")
            return 2
        try:
            for index, name in enumerate(self.STEPS):
                step = getattr(self, name)
                started = time.monotonic()
                try:
                    step()
                except Exception as error:
                    failed += 1
                    print(f"FAIL {name}: {step.__doc__}")
                    if isinstance(error, CheckFailed):
                        print(f"      {error}")
                    else:
                        print("      " + traceback.format_exc().replace("\n", "\n      "))
                    self.keep_evidence(name)
                    rest = self.STEPS[index + 1:]
                    if rest:
                        print(f"NOT RUN (they build on {name}): {', '.join(rest)}")
                        failed += len(rest)
                    break
                passed += 1
                print(f"ok   {name} ({time.monotonic() - started:.1f} s): {step.__doc__}")
        finally:
            self.browser.close()
            self.server.stop()
        if failed or self.args.out:
            print(f"screenshots in {self.out}")
        else:
            shutil.rmtree(self.out, ignore_errors=True)
        print(f"{passed} passed, {failed} failed")
        return 0 if failed == 0 else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "app", "tilemoor"))
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"browser_test: no built site in {args.site} (tools/web.sh builds it)")
        print("0 passed, 0 failed")
        return 2
    out = args.out or tempfile.mkdtemp(prefix="tilemoor-browser-test-")
    os.makedirs(out, exist_ok=True)
    return BrowserTest(args, out).run()


if __name__ == "__main__":
    sys.exit(main())
