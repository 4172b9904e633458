#!/usr/bin/env python3
"""The browser tests (`make test-web`): the web build in headless Chromium, served on 127.0.0.1 only.

    run.py --site build/web [--golden tests/golden/summaries] [--desktop build/release/holdout] [--report FILE]

- the page loads and plays: after some frames the screenshot shows the ground, the HUD's sticks and its
  Chinese labels where the layout puts them, and the console has no error;
- a phone held sideways (19.5:9, device-pixel ratio 2) and a 16:9 screen both lay out: the canvas takes
  the device's pixels and the labels stand apart inside it;
- a touch session through the DevTools protocol moves the player with the left stick, fires with the
  right one and zooms with a pinch;
- the screenshot key hands the browser a download of the camera's view;
- the headless game in the browser gives a summary of the same shape for every recorded seed, compared
  byte for byte with the desktop's (the report says which agree and where the others differ).

Measured, not asserted (the machine is shared): the time to the first frame, the frame costs of the
default level and of 100 more creatures, and the headless game's cost in the browser against the desktop
build's in the same run. They are printed and written to --report as JSON.
"""
import argparse
import base64
import json
import os
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LABELS = ["背包", "拉远", "拉近", "手电", "换弹"]  # HUD buttons with Chinese captions on a dark fill
PLAY = "index.html?skip-arrival=1&tutorial=0"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# --- pictures -------------------------------------------------------------------------------------------

def ground_share(picture, area=None):
    """The share of pixels of the grass palette (lit or in shadow), as the desktop's window test counts it."""
    x0, y0, x1, y1 = area or (0, 0, picture.width, picture.height)
    hits = total = 0
    rgb, w = picture.rgb, picture.width
    for y in range(y0, y1, 2):
        row = y * w * 3
        for x in range(x0, x1, 2):
            i = row + x * 3
            r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
            total += 1
            if g > r + 10 and g > b + 30 and g > 50:
                hits += 1
    return hits / max(total, 1)


def shares(picture, area, predicate):
    x0, y0, x1, y1 = (max(0, int(area[0])), max(0, int(area[1])), min(picture.width, int(area[2])),
                      min(picture.height, int(area[3])))
    hits = total = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            total += 1
            if predicate(*picture.at(x, y)):
                hits += 1
    return hits / max(total, 1)


def bright(r, g, b):
    return r > 200 and g > 200 and b > 200


def dark(r, g, b):
    return 0.3 * r + 0.59 * g + 0.11 * b < 110


def red(r, g, b):
    return r > 190 and g < 160 and b < 140 and r > g + 60


# --- the browser ----------------------------------------------------------------------------------------

class Session:
    def __init__(self, site):
        self.server = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "scripts", "serve-web.py"), "--root", site, "--host", "127.0.0.1",
             "--port", "0", "--quiet"], stdout=subprocess.PIPE, text=True)
        first = self.server.stdout.readline()
        if not first.startswith("serving"):
            self.server.kill()
            raise RuntimeError("the web server did not start: " + first)
        self.base = first.split(" on ", 1)[1].strip()
        self.browser = cdp.Chromium()

    def open(self, path, width, height, ratio=1):
        page = self.browser.new_page()
        page.ratio = ratio
        page.command("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                     mobile=True)
        page.command("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.opened = time.monotonic()
        page.command("Page.navigate", url=self.base + path)
        return page

    def close(self):
        self.browser.close()
        self.server.terminate()
        self.server.wait(10)


def wait_frames(page, frames, timeout=90):
    page.wait_for(f"window.holdoutStats && holdoutStats().frames >= {frames}", timeout,
                  f"{frames} frames of the game")
    return page.evaluate("holdoutStats()")


def screenshot(page):
    """The page at its CSS size (a device-pixel ratio above 1 is scaled back)."""
    metrics = page.command("Page.getLayoutMetrics")["cssVisualViewport"]
    clip = {"x": 0, "y": 0, "width": metrics["clientWidth"], "height": metrics["clientHeight"],
            "scale": 1 / page.ratio}
    data = page.command("Page.captureScreenshot", format="png", clip=clip)["data"]
    return png.decode(base64.b64decode(data))


def labels(page):
    """Each HUD label's rectangle in CSS pixels from the top left."""
    out = {}
    for text in LABELS:
        rect = page.evaluate(f"holdoutFindText({json.dumps(text)})")
        check(rect is not None, f"the HUD shows no label \"{text}\"")
        out[text] = tuple(rect[k] / page.ratio for k in ("x0", "y0", "x1", "y1"))
    return out


def touch(page, kind, points):
    page.command("Input.dispatchTouchEvent", type=kind,
                 touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points.items()])


def state(page):
    return page.evaluate("holdoutState()")


def drag(page, finger, start, end, steps=10, others=None):
    others = dict(others or {})
    touch(page, "touchStart", {**others, finger: start})
    time.sleep(0.1)
    for k in range(1, steps + 1):
        at = (start[0] + (end[0] - start[0]) * k / steps, start[1] + (end[1] - start[1]) * k / steps)
        touch(page, "touchMove", {**others, finger: at})
        time.sleep(0.03)


# --- the tests ------------------------------------------------------------------------------------------

def test_page_loads_and_plays(session, report):
    page = session.open(PLAY, 1280, 720)
    try:
        stats = wait_frames(page, 90)
        report["startupToFirstFrameMs"] = stats["firstFrameAtMs"]
        check(page.evaluate("[canvas.width, canvas.height]") == [1280, 720], "the canvas should draw at 1280 x 720")
        picture = screenshot(page)
        grass = ground_share(picture)
        check(grass > 0.3, f"the grass of the ground should fill much of the view, not {grass:.2f}")
        ring = shares(picture, (960, 360, 1280, 720), red)
        check(ring > 0.03, f"the aim stick's red firing ring should show at the bottom right, not {ring:.3f}")
        knob = shares(picture, (100, 400, 340, 640), bright)
        check(knob > 0.08, f"the move stick's pale knob and rim should show at the bottom left, not {knob:.3f}")
        for text, rect in labels(page).items():
            strokes, fill = shares(picture, rect, bright), shares(picture, rect, dark)
            check(0.02 < strokes < 0.6 and fill > 0.2,
                  f"the label \"{text}\" should show pale strokes on its dark button at {rect}: "
                  f"{strokes:.3f} pale, {fill:.3f} dark")
        check(not page.errors(), f"the console should show no error: {page.errors()}")
    finally:
        session.browser.close_page(page)


def test_screens_lay_out(session, report):
    # A phone held sideways (19.5:9) at a device-pixel ratio of 2, and a 16:9 screen.
    for width, height, ratio in ((844, 390, 2), (1280, 720, 1)):
        page = session.open(PLAY, width, height, ratio)
        try:
            wait_frames(page, 30)
            size = page.evaluate("[canvas.width, canvas.height]")
            check(size == [width * ratio, height * ratio],
                  f"at {width} x {height} (ratio {ratio}) the canvas should draw at {width * ratio} x "
                  f"{height * ratio}, not {size}")
            rects = labels(page)
            for text, (x0, y0, x1, y1) in rects.items():
                check(0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height,
                      f"at {width} x {height} the label \"{text}\" lies outside the screen: {(x0, y0, x1, y1)}")
            names = list(rects)
            for i, a in enumerate(names):
                for b in names[i + 1:]:
                    ra, rb = rects[a], rects[b]
                    apart = ra[2] <= rb[0] or rb[2] <= ra[0] or ra[3] <= rb[1] or rb[3] <= ra[1]
                    check(apart, f"at {width} x {height} the labels \"{a}\" and \"{b}\" overlap: {ra} {rb}")
            picture = screenshot(page)
            grass = ground_share(picture)
            check(grass > 0.3, f"at {width} x {height} the ground should fill much of the view, not {grass:.2f}")
            check(not page.errors(), f"the console should show no error: {page.errors()}")
            report.setdefault("layouts", []).append(f"{width}x{height}@{ratio}")
        finally:
            session.browser.close_page(page)


def test_touch_moves_fires_and_zooms(session, report):
    page = session.open(PLAY, 1280, 720)
    try:
        wait_frames(page, 30)
        before = state(page)
        # The left stick pushed up (away from the player, up the screen), held, then let go.
        drag(page, 1, (220, 520), (220, 440))
        time.sleep(1.5)
        touch(page, "touchEnd", {})
        time.sleep(0.3)
        moved = state(page)
        start, end = before["player"]["position"], moved["player"]["position"]
        distance = ((end[0] - start[0]) ** 2 + (end[2] - start[2]) ** 2) ** 0.5
        check(distance > 1.0, f"the left stick should walk the player away, moved {distance:.2f} m")
        check(end[2] > start[2] + 0.5, f"pushed up the screen, the player should go up it: {start} -> {end}")
        report["touchWalkMetres"] = round(distance, 2)

        # The right stick: its knob dragged into the firing ring, then a tap on it fires one shot.
        magazine = moved["player"]["magazine"]
        drag(page, 2, (1060, 520), (1170, 520))
        time.sleep(0.3)
        touch(page, "touchEnd", {})
        time.sleep(0.3)
        touch(page, "touchStart", {3: (1160, 520)})
        time.sleep(0.08)
        touch(page, "touchEnd", {})
        time.sleep(0.4)
        fired = state(page)["player"]["magazine"]
        check(fired < magazine, f"a tap in firing mode should fire: the magazine went {magazine} -> {fired}")
        report["touchShots"] = magazine - fired

        # Two fingers in the middle spread apart (the wider view), then pinched together (the closer one).
        view = state(page)["camera"]["fieldOfView"]
        drag(page, 5, (610, 330), (430, 330), others={4: (670, 330)})
        time.sleep(0.1)
        for k in range(1, 11):
            touch(page, "touchMove", {4: (670 + 18 * k, 330), 5: (430, 330)})
            time.sleep(0.03)
        time.sleep(0.4)
        touch(page, "touchEnd", {})
        time.sleep(0.4)
        wider = state(page)["camera"]["fieldOfView"]
        check(wider > view, f"spreading two fingers should widen the view: field of view {view} -> {wider}")
        touch(page, "touchStart", {4: (400, 330)})
        touch(page, "touchStart", {4: (400, 330), 5: (880, 330)})
        time.sleep(0.1)
        for k in range(1, 11):
            touch(page, "touchMove", {4: (400 + 20 * k, 330), 5: (880 - 20 * k, 330)})
            time.sleep(0.03)
        time.sleep(0.4)
        touch(page, "touchEnd", {})
        time.sleep(0.4)
        closer = state(page)["camera"]["fieldOfView"]
        check(closer < wider, f"pinching two fingers should bring the view closer: {wider} -> {closer}")
        report["pinchFieldOfView"] = [view, wider, closer]
        check(not page.errors(), f"the console should show no error: {page.errors()}")
    finally:
        session.browser.close_page(page)


def test_screenshot_key_downloads_a_picture(session, report):
    folder = os.path.join(session.browser.profile, "downloads")
    os.makedirs(folder, exist_ok=True)
    page = session.open(PLAY, 1280, 720)
    try:
        session.browser.command("Browser.setDownloadBehavior", behavior="allow", downloadPath=folder)
        wait_frames(page, 30)
        for kind in ("keyDown", "keyUp"):
            page.command("Input.dispatchKeyEvent", type=kind, key="p", code="KeyP", windowsVirtualKeyCode=80)
        end = time.monotonic() + 30
        files = []
        while time.monotonic() < end and not files:
            files = [f for f in os.listdir(folder) if f.startswith("holdout-") and f.endswith(".png")]
            time.sleep(0.2)
        check(files, "the screenshot key should hand the browser a holdout-*.png download; the console said: "
              + repr(page.console[-5:]))
        picture = png.decode(open(os.path.join(folder, files[0]), "rb").read())
        check((picture.width, picture.height) == (1280, 720),
              f"the screenshot should be the canvas's size, not {picture.width} x {picture.height}")
        grass = ground_share(picture)
        check(grass > 0.3, f"the screenshot should show the ground, not {grass:.2f} of grass")
        check(not page.errors(), f"the console should show no error: {page.errors()}")
    finally:
        session.browser.close_page(page)


def shape(value):
    if isinstance(value, dict):
        return {k: shape(v) for k, v in value.items()}
    if isinstance(value, list):
        return ["list"]
    return type(value).__name__ if not isinstance(value, (int, float)) or isinstance(value, bool) else "number"


def differences(a, b, path=""):
    if isinstance(a, dict) and isinstance(b, dict):
        out = []
        for k in list(a) + [k for k in b if k not in a]:
            out += differences(a.get(k), b.get(k), f"{path}.{k}")
        return out
    if isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        out = []
        for i, (x, y) in enumerate(zip(a, b)):
            out += differences(x, y, f"{path}[{i}]")
        return out
    return [] if a == b else [f"{path}: browser {json.dumps(a, ensure_ascii=False)}, desktop {json.dumps(b, ensure_ascii=False)}"]


def headless_summary(session, seed, bot, seconds=480):
    page = session.browser.new_page()
    try:
        query = f"headless.html?seconds={seconds}&seed={seed}" + ("&bot=1" if bot else "")
        page.command("Page.navigate", url=session.base + query)
        page.wait_for("window.holdoutDone === true", 240, f"the headless game of seed {seed}")
        text, run_ms = page.evaluate("[window.holdoutSummary || null, window.holdoutRunMs]")
        check(text, f"the headless game of seed {seed} gave no summary: {page.errors()}")
        check(not page.errors(), f"the console should show no error: {page.errors()}")
        return text, run_ms
    finally:
        session.browser.close_page(page)


def test_headless_summaries_beside_the_desktop(session, report, golden):
    rows = []
    for seed in range(1, 6):
        for bot in (False, True):
            name = f"seed-{seed}{'-bot' if bot else ''}.json"
            path = os.path.join(golden, name)
            if not os.path.exists(path):
                continue
            desktop = open(path, encoding="utf-8").read().rstrip("\n")
            browser, run_ms = headless_summary(session, seed, bot)
            ours, theirs = json.loads(browser), json.loads(desktop)
            check(shape(ours) == shape(theirs), f"{name}: the browser's summary has another shape than the desktop's")
            check(ours["frames"] == theirs["frames"] and ours["seed"] == seed,
                  f"{name}: the browser played {ours['frames']} frames, the desktop {theirs['frames']}")
            diff = differences(ours, theirs)
            rows.append({"summary": name, "identical": browser == desktop, "differences": len(diff),
                         "first": diff[:4], "browserMs": round(run_ms)})
    check(rows, f"no recorded summaries in {golden}")
    report["summaries"] = rows


def test_measured_costs(session, report, desktop):
    """Figures only: the frame costs with the default level and with 100 creatures more, and the headless
    game of seed 1 in the browser and on the desktop."""
    figures = {}
    for name, query in (("defaultLevel", PLAY), ("with100Creatures", PLAY + "&stress=100")):
        page = session.open(query, 1280, 720)
        try:
            first = wait_frames(page, 60)
            began = time.monotonic()
            time.sleep(5)
            stats = page.evaluate("holdoutStats()")
            frames = stats["frames"] - first["frames"]
            stats["framesPerSecond"] = round(frames / (time.monotonic() - began), 1)
            figures[name] = stats
        finally:
            session.browser.close_page(page)
    _, browser_ms = headless_summary(session, 1, False)
    figures["headless480sBrowserMs"] = round(browser_ms)
    if desktop and os.path.exists(desktop):
        began = time.monotonic()
        subprocess.run([desktop, "--headless", "--seconds", "480", "--seed", "1", "--content",
                        os.path.join(ROOT, "content")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
        figures["headless480sDesktopMs"] = round((time.monotonic() - began) * 1000)
        figures["simulationBrowserOverDesktop"] = round(browser_ms / figures["headless480sDesktopMs"], 2)
    figures["loadAverage"] = os.getloadavg()
    report["costs"] = figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True, help="the web build's folder (build/web)")
    parser.add_argument("--golden", default=os.path.join(ROOT, "tests", "golden", "summaries"))
    parser.add_argument("--desktop", default=os.path.join(ROOT, "build", "release", "holdout"),
                        help="the desktop game, to measure the headless game beside the browser's")
    parser.add_argument("--report", help="write the measured figures here as JSON")
    parser.add_argument("--only", help="run only the tests whose names contain this")
    args = parser.parse_args()
    for needed in ("index.html", "headless.html", "holdout_web.js", "holdout_headless.js"):
        if not os.path.exists(os.path.join(args.site, needed)):
            sys.exit(f"run.py: {args.site} has no {needed}; build it first (make web)")

    tests = [
        ("the page loads and plays", lambda s, r: test_page_loads_and_plays(s, r)),
        ("16:9 and 19.5:9 screens lay out", lambda s, r: test_screens_lay_out(s, r)),
        ("touch moves, fires and zooms", lambda s, r: test_touch_moves_fires_and_zooms(s, r)),
        ("the screenshot key downloads a picture", lambda s, r: test_screenshot_key_downloads_a_picture(s, r)),
        ("headless summaries beside the desktop's",
         lambda s, r: test_headless_summaries_beside_the_desktop(s, r, args.golden)),
        ("measured costs", lambda s, r: test_measured_costs(s, r, args.desktop)),
    ]
    report, failed = {}, []
    session = Session(os.path.abspath(args.site))
    try:
        for name, run in tests:
            if args.only and args.only not in name:
                continue
            began = time.monotonic()
            try:
                run(session, report)
                print(f"[  PASS  ] {name} ({time.monotonic() - began:.1f} s)", flush=True)
            except Exception as e:  # one test's failure is reported and the others still run
                failed.append(name)
                detail = str(e) if isinstance(e, (Failure, TimeoutError)) else traceback.format_exc()
                print(f"[  FAIL  ] {name}: {detail}", flush=True)
    finally:
        session.close()
    print(json.dumps(report, ensure_ascii=False, indent=1))
    if args.report:
        with open(args.report, "w", encoding="utf-8") as out:
            json.dump(report, out, ensure_ascii=False, indent=1)
    if failed:
        sys.exit(f"{len(failed)} browser test(s) failed: {', '.join(failed)}")
    print("all browser tests passed")


if __name__ == "__main__":
    main()
