#!/usr/bin/env python3
"""Drives a real headless Chromium through its DevTools protocol against the
broadcast's listening page, for ListeningPageBrowserTest.

    listening_page_browser.py URL SCREENSHOT [SECONDS BEFORE PLAY]

Speaks a line protocol with the test on stdin/stdout:
  -> "loaded <station text>"        once the page shows its first status
  -> "playing <seconds> <ms to first sound>"  once currentTime passed 2 s
  <- "expect <station text>"        the test has tuned; wait for that text
  -> "followed <ms>"                the page shows it
  -> "error <what>"                 anything that went wrong (then exit 1)
The browser runs in a fresh profile and is stopped by its pid at the end.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

TIMEOUT = 60.0


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def wait_for(what, check, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.02)
    raise RuntimeError("timed out waiting for " + what)


class DevTools:
    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=TIMEOUT, suppress_origin=True)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(method + ": " + json.dumps(message["error"]))
                return message.get("result", {})

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: " + json.dumps(result["exceptionDetails"])[:300])
        return result.get("result", {}).get("value")


def start_browser(profile):
    flags = [
        "--headless=new", "--disable-gpu", "--disable-background-networking",
        "--disable-component-update", "--no-first-run", "--disable-sync",
        "--autoplay-policy=no-user-gesture-required", "--mute-audio",
        "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
        "--user-data-dir=" + profile, "--window-size=560,520", "about:blank",
    ]
    if os.geteuid() == 0:
        flags.insert(0, "--no-sandbox")  # the sandbox refuses to run as root
    browser = subprocess.Popen(["chromium"] + flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    port_file = os.path.join(profile, "DevToolsActivePort")
    port = wait_for("the DevTools port",
                    lambda: os.path.exists(port_file) and open(port_file).read().split("\n")[0].strip())
    return browser, int(port)


def page_socket(port):
    def find():
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10) as answer:
            for target in json.load(answer):
                if target.get("type") == "page":
                    return target["webSocketDebuggerUrl"]
        return None
    return wait_for("the page target", find)


def run(url, screenshot, wait_before_play=0.0):
    profile = tempfile.mkdtemp(prefix="korvo-chromium-")
    browser = None
    try:
        browser, port = start_browser(profile)
        tools = DevTools(page_socket(port))
        tools.call("Page.enable")
        tools.call("Page.navigate", url=url)
        station = wait_for("the station text", lambda: (tools.evaluate(
            "document.readyState === 'complete' && document.getElementById('station').textContent.trim()")))
        say("loaded " + station)
        if wait_before_play > 0:  # a person reading the page before pressing play
            time.sleep(wait_before_play)

        started = time.monotonic()
        tools.evaluate("document.getElementById('player').play().then(() => true)", await_promise=True)

        def first_sound():
            return tools.evaluate("(() => { const p = document.getElementById('player');"
                                  " if (p.error) throw new Error('media error ' + p.error.code);"
                                  " return p.currentTime > 0 ? p.currentTime : 0; })()")
        wait_for("the first sound", first_sound)
        to_first_sound = (time.monotonic() - started) * 1000.0
        played = wait_for("two seconds of playing", lambda: (lambda t: t if t >= 2.0 else 0)(first_sound()))
        source = tools.evaluate("document.getElementById('player').currentSrc")
        say("playing %.2f %.0f %s" % (played, to_first_sound, source))

        tools.call("Emulation.setDeviceMetricsOverride", width=560, height=520, deviceScaleFactor=1, mobile=False)
        with open(screenshot, "wb") as out:
            import base64
            out.write(base64.b64decode(tools.call("Page.captureScreenshot", format="png")["data"]))

        for line in sys.stdin:
            command, _, text = line.rstrip("\n").partition(" ")
            if command != "expect":
                continue
            asked = time.monotonic()
            probe = "document.getElementById('station').textContent === " + json.dumps(text)
            wait_for("the new station", lambda: tools.evaluate(probe))
            say("followed %.0f" % ((time.monotonic() - asked) * 1000.0))
        return 0
    except Exception as error:  # the test reads the reason
        say("error " + str(error).replace("\n", " "))
        return 1
    finally:
        if browser:
            os.killpg(browser.pid, signal.SIGTERM)
            try:
                browser.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(browser.pid, signal.SIGKILL)
                browser.wait()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run(sys.argv[1], sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 0.0))
