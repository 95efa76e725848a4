#!/usr/bin/env python3
"""The operator console in a real browser: Chromium headless driven over WebDriver.

Starts lumeno-server on free loopback ports with a settings file that holds the operator
password's hash, makes a player and gives them a won prize, then signs in, finds the player,
corrects their coins, marks the prize delivered, bans the player, and checks the database and
the audit log after each step; a wrong password and a form posted without its token are refused.
Every page is saved as a screenshot in the output folder.

Usage: console_browser.py SERVER_BINARY OUTPUT_DIR
Exit code 77 (skipped) when Chromium, its driver or Selenium is missing.
"""

import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

SKIP = 77
PASSWORD = "correct horse battery"


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("python3-selenium is not installed")


def find(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


def api(http_port, envelope):
    """One request over the server's HTTP fallback."""
    body = ("json=" + json.dumps(envelope)).encode()
    with urllib.request.urlopen(f"http://127.0.0.1:{http_port}/v1/", body, timeout=10) as r:
        return json.loads(r.read())


def post(url, fields, cookie):
    data = urllib.parse.urlencode(fields).encode()
    req = urllib.request.Request(url, data, headers={"Cookie": cookie})
    opener = urllib.request.build_opener(NoRedirect)
    try:
        with opener.open(req, timeout=10) as r:
            return r.status, r.read().decode()
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode()


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok: " + what)


def main():
    server_bin, out_dir = sys.argv[1], sys.argv[2]
    chromium = find("chromium", "chromium-browser", "google-chrome")
    driver_bin = find("chromedriver")
    if not chromium or not driver_bin:
        skip("chromium and chromium-driver are not installed")
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="lumeno-console-")
    server = None
    browser = None
    try:
        hashed = subprocess.run([server_bin, "--hash-password"], input=PASSWORD + "\n", capture_output=True,
                                text=True, timeout=60, check=True).stdout.strip()
        check(hashed.startswith("$argon2id$"), "the password hash is Argon2id")
        db = os.path.join(work, "server.db")
        settings = os.path.join(work, "lumeno.toml")
        with open(settings, "w") as f:
            f.write(f'[server]\nport = 0\nhttp_port = 0\ndb = "{db}"\n'
                    f'[operator]\nport = 0\npassword_hash = "{hashed}"\n'
                    '[accounts]\nsign_in_delay_ms = 200\n')
        server = subprocess.Popen([server_bin, "--config", settings], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True)
        http_port = console_port = None
        deadline = time.time() + 30
        while time.time() < deadline and not console_port:
            line = server.stdout.readline()
            if not line:
                break
            m = re.search(r"HTTP port (\d+)", line)
            if m:
                http_port = int(m.group(1))
            m = re.search(r"operator console and metrics on \S+ port (\d+)", line)
            if m:
                console_port = int(m.group(1))
        check(http_port and console_port, "the server started with its operator listener")
        base = f"http://127.0.0.1:{console_port}"

        # A player with a password, and a won prize of theirs.
        guest = api(http_port, {"request": 1063, "apiVersion": 1})["account"]
        tag = "Sara_Console"
        done = api(http_port, {"request": 1009, "subRequest": 1064, "apiVersion": 1,
                               "account": {"id": guest["id"], "credential": guest["credential"],
                                           "gamerTag": tag, "password": "secret12"}})
        check(done["response"] == 100, "a player completed an account")
        player = guest["id"]
        sql = sqlite3.connect(db, timeout=10)
        prize = sql.execute("SELECT MIN(id) FROM prizes").fetchone()[0]
        sql.execute("UPDATE prizes SET owner_id = ?, payload = ? WHERE id = ?",
                    (player, "Tehran, Valiasr St. 12", prize))
        sql.commit()

        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--window-size=1280,1500"):
            options.add_argument(arg)
        browser = webdriver.Chrome(service=Service(driver_bin), options=options)
        browser.set_page_load_timeout(20)

        def shot(name):
            path = os.path.join(out_dir, name + ".png")
            browser.save_screenshot(path)
            print("screenshot: " + path)

        def click(by, what):
            """Clicks something that loads a page and waits until the new page is there."""
            old = browser.find_element(By.TAG_NAME, "html")
            browser.find_element(by, what).click()

            def replaced(_):
                # While the old document is being torn down, chromedriver may answer with a generic
                # "does not belong to the document" error instead of a stale reference; both mean it is gone.
                try:
                    old.is_enabled()
                    return False
                except WebDriverException:
                    return True

            WebDriverWait(browser, 10).until(replaced)
            WebDriverWait(browser, 10).until(
                lambda b: b.execute_script("return document.readyState") == "complete")

        def text(element_id):
            return browser.find_element(By.ID, element_id).text

        def submit(form_id, **fields):
            for name, value in fields.items():
                field = browser.find_element(By.CSS_SELECTOR, f"#{form_id} [name='{name}']")
                if field.tag_name == "select":
                    field.find_element(By.CSS_SELECTOR, f"option[value='{value}']").click()
                else:
                    field.clear()
                    field.send_keys(str(value))
            click(By.CSS_SELECTOR, f"#{form_id} button")

        # Sign-in: a wrong password is refused, the right one lets in.
        browser.get(base + "/")
        shot("01-sign-in")
        browser.find_element(By.ID, "name").send_keys("Reza")
        browser.find_element(By.ID, "password").send_keys("wrong password")
        click(By.ID, "sign-in")
        check("Wrong password" in text("error"), "a wrong password is refused")
        check(not browser.get_cookies(), "no session after a wrong password")
        shot("02-wrong-password")
        time.sleep(0.3)  # past the throttle's short delay of this hub
        browser.find_element(By.ID, "name").clear()
        browser.find_element(By.ID, "name").send_keys("Reza")
        browser.find_element(By.ID, "password").send_keys(PASSWORD)
        click(By.ID, "sign-in")
        check(browser.find_elements(By.ID, "find"), "the right password signs in")
        cookie = [c for c in browser.get_cookies() if c["name"] == "lumeno_console"][0]
        check(cookie["httpOnly"] and cookie.get("sameSite") == "Strict", "the session cookie is HttpOnly and "
              "SameSite=Strict")
        shot("03-home")

        # Find the player, correct their coins.
        browser.find_element(By.ID, "find").send_keys(tag)
        click(By.ID, "find-button")
        check(tag in text("player-title"), "finding by gamer tag opens the player's page")
        coins = int(text("coins"))
        shot("04-player")
        submit("coins-form", amount=50, reason="Refund for a lost match (ticket 4711)")
        check(int(text("coins")) == coins + 50, "the page shows the corrected coins")
        row = sql.execute("SELECT coins FROM accounts WHERE id = ?", (player,)).fetchone()
        check(row[0] == coins + 50, "the database holds the corrected coins")
        audit = sql.execute("SELECT operator, action, detail, reason, at FROM audit_log WHERE account_id = ?",
                            (player,)).fetchall()
        check(len(audit) == 1 and audit[0][0].startswith("Reza") and audit[0][1] == "coins"
              and audit[0][2].startswith("+50") and audit[0][3].startswith("Refund") and audit[0][4] > 0,
              "the audit log says who, when, what and why")
        check("Refund for a lost match" in text("audit"), "the player's page shows the audit log")
        shot("05-coins-corrected")
        # A correction that would leave fewer than nothing changes nothing, the log included.
        submit("coins-form", amount=-100000, reason="Too much")
        check("fewer than 0" in text("error"), "a correction below zero is refused")
        check(sql.execute("SELECT COUNT(*) FROM audit_log").fetchone()[0] == 1, "a refused change writes no log")

        # A form posted without its token is refused and changes nothing.
        session = "lumeno_console=" + cookie["value"]
        status, page = post(base + "/act/coins", {"id": player, "amount": 999, "reason": "forged"}, session)
        check(status == 403 and "no valid token" in page, "a form without its token is refused")
        status, _ = post(base + "/act/coins", {"id": player, "amount": 999, "reason": "forged", "token": "x" * 43},
                         session)
        check(status == 403, "a form with another token is refused")
        check(sql.execute("SELECT coins FROM accounts WHERE id = ?", (player,)).fetchone()[0] == coins + 50,
              "the forged forms changed no coins")

        # The prize: marked delivered once.
        click(By.ID, "nav-prizes")
        check(browser.find_elements(By.ID, f"prize-{prize}"), "the won prize waits for delivery")
        shot("06-prizes")
        browser.find_element(By.ID, f"deliver-reason-{prize}").send_keys("Sent by post, tracking RR123")
        click(By.CSS_SELECTOR, f"#prize-{prize} button")
        check(browser.find_elements(By.ID, "no-prizes"), "the delivered prize leaves the list")
        check(sql.execute("SELECT delivered_at FROM prizes WHERE id = ?", (prize,)).fetchone()[0] > 0,
              "the database marks the prize delivered")
        check(sql.execute("SELECT COUNT(*) FROM audit_log WHERE action = 'prize delivered' AND account_id = ?",
                          (player,)).fetchone()[0] == 1, "the delivery is in the audit log")
        shot("07-prize-delivered")

        # A ban: the player cannot sign in and is told so in their language.
        browser.get(f"{base}/player?id={player}")
        submit("ban-form", days=7, reason="Abusive chat")
        check(text("banned") != "no", "the page shows the ban")
        shot("08-banned")
        for language, words in (("en", "banned"), ("fa", "مسدود")):
            r = api(http_port, {"request": 1008, "apiVersion": 1, "language": language,
                                "account": {"gamerTag": tag, "password": "secret12"}})
            check(r["response"] == -100 and words in r["message"], f"a banned player is told so in {language}")
        r = api(http_port, {"request": 1009, "apiVersion": 1,
                            "account": {"id": player, "credential": guest["credential"]}})
        check(r["response"] == -100002, "the banned player's credential no longer works")

        # Live figures and a reload of the settings.
        click(By.ID, "nav-live")
        check(browser.find_elements(By.ID, "per-game"), "the live figures page")
        shot("09-live")
        click(By.ID, "nav-players")
        click(By.XPATH, "//button[text()='Reload settings']")
        check("settings reloaded" in text("notice"), "the settings reload from the console")
        shot("10-reloaded")
        print("all checks passed")
        return 0
    finally:
        if browser:
            browser.quit()
        if server:
            server.terminate()
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
