#!/usr/bin/env python3
"""A newcomer's first hour with the real app: the built executable in a real
X server (Xvfb, software OpenGL, no window manager) with real input events
(XTest through xdotool), against the local backend. Each step checks what
the window shows (words read off screenshots) and what the backend holds
(its REST API with the user's token). A failed step keeps a screenshot in
--out; the app's stderr is kept there too, and a QML error in it or a crash
fails the run.

  run_e2e.py --app BRINKA --backend-env backend.env --out DIR [--only dialogs]
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import zlib
import struct

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import driver  # noqa: E402
from driver import StepFailed, poll  # noqa: E402
import services  # noqa: E402

QML_ERROR = re.compile(r"(qrc:/\S+\.qml:\d+: .*Error|TypeError|ReferenceError|is not installed"
                       r"|module \S+ .*not installed|Segmentation fault)")

# The first link's article: its readable copy is made from the quick add's
# fetch, and the reader shows it.
OWL_ARTICLE = (
    "Owls are birds of the order Strigiformes, with upright stance, large broad heads and forward facing eyes.",
    "Most owls hunt at night. Their soft feathers let them fly almost silently, and their hearing is so sharp "
    "that many can catch prey in complete darkness by sound alone.",
    "An owl swallows small prey whole and later brings up the bones and fur as a pellet, which tells "
    "naturalists what it has been eating.",
)

# A new address each run: the backend may be shared with other tests.
EMAIL = f"ada.{os.getpid()}.{int(time.time())}@example.org"
PASSWORD = "correct horse 42"


def tiny_png(path, colour=(200, 80, 40), size=48):
    raw = b"".join(b"\x00" + bytes(colour) * size for _ in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


BOOKMARKS = """<!DOCTYPE NETSCAPE-Bookmark-file-1>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks</H1>
<DL><p>
<DT><H3>Birds</H3>
<DL><p>
<DT><A HREF="http://127.0.0.1:9/kestrel" ADD_DATE="1700000000">Kestrel Field Guide</A>
<DT><A HREF="http://127.0.0.1:9/wren" ADD_DATE="1700000001">Wren Song Archive</A>
</DL><p>
</DL><p>
"""


class Run:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.work = tempfile.mkdtemp(prefix="brinka-e2e-")
        # The app's working folder is where the file dialogs open: it holds
        # only the files the steps pick.
        self.files = os.path.join(self.work, "files")
        os.makedirs(self.files)
        tiny_png(os.path.join(self.files, "thumbnail.png"))
        with open(os.path.join(self.files, "bookmarks.html"), "w") as f:
            f.write(BOOKMARKS)
        env = services.read_env(args.backend_env)
        self.backend_url = env["SUPABASE_URL"]
        backend_port = int(self.backend_url.rsplit(":", 1)[1].split("/")[0])
        self.proxy = services.Proxy(backend_port)
        self.anon_key = env["SUPABASE_ANON_KEY"]
        with open(os.path.join(self.work, "app.env"), "w") as f:
            f.write(f"SUPABASE_URL=http://127.0.0.1:{self.proxy.port}\nSUPABASE_ANON_KEY={self.anon_key}\n")
        self.rest = services.Rest(self.backend_url, self.anon_key)
        self.pages = services.Pages()
        self.first_url = self.pages.add("owls", "Owl Facts Weekly", "Everything about owls", OWL_ARTICLE)
        self.second_url = self.pages.add("herons", "Heron Notes Daily", "All about herons")
        self.display = driver.Display()
        self.s = driver.Screen(self.display)
        self.app = None
        self.stderr_path = os.path.join(self.out, "app-stderr.log")
        self.errors_seen = 0
        self.results = []
        self.collection_id = None
        self.qml_plugins = set()

    # ---- the app
    def start_app(self):
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        env.update(self.display.env())
        env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_DATA_HOME": os.path.join(home, ".local/share"),
                    "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                    "XDG_RUNTIME_DIR": self.work,
                    "BRINKA_DATA_DIR": os.path.join(self.work, "data"),
                    "BRINKA_ENV_FILE": os.path.join(self.work, "app.env"),
                    "QT_QPA_PLATFORM": "xcb", "LIBGL_ALWAYS_SOFTWARE": "1",
                    # llvmpipe renders on every core by default; two leave
                    # room for the test's own reading of the screen.
                    "LP_NUM_THREADS": "2"})
        self.stderr_file = open(self.stderr_path, "ab")
        self.app = subprocess.Popen([os.path.abspath(self.args.app)], cwd=self.files, env=env, stdout=subprocess.DEVNULL,
                                    stderr=self.stderr_file)

        def window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Brinka$"], capture_output=True, text=True,
                                   env={**os.environ, **self.display.env()}).stdout.split()
            return found[-1] if found else None

        self.window = poll(window, 30, 0.2, "the app's window")

        def focus():
            self.s.xdotool("windowfocus", self.window)
            return True

        poll(focus, 10, 0.3, "the window to take the focus")

    def note_qml_plugins(self):
        """The QML plugins the app has loaded so far (from its memory map)."""
        try:
            with open(f"/proc/{self.app.pid}/maps") as f:
                self.qml_plugins |= {line.split()[-1] for line in f if "/qml/" in line and line.rstrip().endswith(".so")}
        except OSError:
            pass

    def check_setup_deps(self):
        """Every Debian package that holds a QML plugin the app loaded is one
        scripts/setup-deps installs: a fresh machine has it too."""
        system = sorted(p for p in self.qml_plugins if p.startswith("/usr/"))
        if not system:
            return
        owners = subprocess.run(["dpkg", "-S", *system], capture_output=True, text=True).stdout
        packages = sorted({line.split(":")[0] for line in owners.splitlines() if ":" in line})
        # scripts/setup-deps installs this list, and the app's package
        # depends on it.
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "desktop",
                               "runtime-packages")) as f:
            named = {line.strip() for line in f if line.strip() and not line.startswith("#")}
        missing = [p for p in packages if p not in named]
        print("     QML plugins loaded from: " + ", ".join(packages))
        if missing:
            raise StepFailed("app/desktop/runtime-packages does not name " + ", ".join(missing))

    def check_alive(self):
        if self.app.poll() is not None:
            raise StepFailed(f"the app ended with status {self.app.returncode}")

    def new_qml_errors(self):
        with open(self.stderr_path, errors="replace") as f:
            lines = f.read().splitlines()
        errors = [line for line in lines if QML_ERROR.search(line)]
        fresh = errors[self.errors_seen:]
        self.errors_seen = len(errors)
        return fresh

    # ---- steps
    def step(self, name, action):
        started = time.monotonic()
        failure = None
        try:
            self.check_alive()
            action()
            self.note_qml_plugins()
            self.check_alive()
        except Exception as error:  # a step's failure, reported below
            failure = f"{type(error).__name__}: {error}" if not isinstance(error, StepFailed) else str(error)
            if not isinstance(error, StepFailed):
                failure += "\n" + traceback.format_exc()
        errors = self.new_qml_errors()
        if errors and not failure:
            failure = "QML errors logged: " + " | ".join(errors[:5])
        elif errors:
            failure += " (QML errors logged: " + " | ".join(errors[:5]) + ")"
        took = time.monotonic() - started
        if failure:
            path = os.path.join(self.out, f"{len(self.results) + 1:02d}-{name}.png")
            try:
                self.s.shot().save(path)
            except Exception:
                path = "(no screenshot)"
            print(f"FAIL {name} ({took:.1f} s): {failure}\n     screenshot: {path}", flush=True)
            self.recover()
        else:
            print(f"ok   {name} ({took:.1f} s)", flush=True)
        self.results.append((name, failure))

    def recover(self):
        """Closes what a failed step left open."""
        if self.app and self.app.poll() is None:
            for _ in range(3):
                self.s.key("Escape")
                time.sleep(0.2)
            try:
                self.close_form()
            except StepFailed:
                pass

    def settle(self, seconds=0.6):
        time.sleep(seconds)

    def go_home(self):
        """Back to the library: the back arrow of a page, then All bookmarks."""
        if not self.s.find("All bookmarks", region=(0, 60, 330, 100)):
            back = self.s.find("Profile settings", region=(330, 0, 620, 70))
            if back:
                self.s.click(back[0] - 100, back[1] + 5)
            self.s.wait_for("All bookmarks", 10, region=(0, 60, 330, 100))
        self.s.click_text("All bookmarks", region=(0, 60, 330, 100))
        self.settle()

    def click_above(self, phrase, dy):
        x, y = self.s.wait_for(phrase, 10)
        self.s.click(x, y - dy)

    def item_by_url(self, url):
        return next((r for r in self.rest.items() if r["url"] == url), None)

    # 1
    def register(self):
        self.s.wait_for("Get started", 30)
        self.s.wait_still(5)
        self.s.click_text("Get started")
        self.s.wait_for("Create your account", 10)
        words = self.s.words()
        for label, value in (("Full name", "Ada Newcomer"), ("E-mail", EMAIL), ("Password", PASSWORD)):
            where = self.s.find(label, words=words)
            if not where:
                raise StepFailed(f"no '{label}' field on the register page")
            self.s.click(640, where[1] + 46)
            self.s.type(value)
        self.s.key("Return")
        self.s.wait_for("Nothing saved yet", 30)
        user = poll(lambda: self.rest.sign_in(EMAIL, PASSWORD), 10, 0.5, "the new account to sign in")
        profile = self.rest.rows("profiles")
        if not profile or profile[0].get("full_name") != "Ada Newcomer":
            raise StepFailed(f"the backend's profile is {profile}")
        self.user = user

    # 2
    def quick_add(self):
        clip = self.pages.add("clipboard", "Clipboard Page", "Was on the clipboard")
        subprocess.run(["xclip", "-selection", "clipboard"], input=clip.encode(), env={**os.environ, **self.display.env()},
                       timeout=10, check=True)
        started = time.monotonic()
        self.open_quick_add()
        # The clipboard's address is offered selected: typing replaces it.
        self.s.type(self.first_url)
        self.s.key("Return")
        self.s.wait_for("Owl Facts Weekly", 20)
        print(f"     quick add shown in the grid after {time.monotonic() - started:.1f} s")
        row = poll(lambda: self.item_by_url(self.first_url), 15, 0.5,
                   f"the backend's row for {self.first_url} (rows: {[r['url'] for r in self.rest.items()]})")
        if row["title"] != "Owl Facts Weekly" or row["description"] != "Everything about owls":
            raise StepFailed(f"the backend's row has title {row['title']!r}, description {row['description']!r}")

    # 2b
    def read_copy(self):
        """The quick add's page was kept as a readable copy (on the backend
        too) and the reader shows it from the details sheet."""
        self.ensure_item(self.first_url, "Owl Facts Weekly")
        item = self.item_by_url(self.first_url)
        copy = poll(lambda: next((c for c in self.rest.rows("item_contents", "select=item_id,word_count")
                                  if str(c["item_id"]) == str(item["id"])), None), 20, 0.5,
                    "the readable copy of the first link on the backend")
        if copy["word_count"] < 50:
            raise StepFailed(f"the copy on the backend has {copy['word_count']} words")
        self.go_home()
        # The newest card's picture opens its details.
        self.s.click(448, 167)
        self.s.wait_for("Details", 10, region=(820, 0, 460, 60))
        self.settle()
        self.s.key("r")
        self.s.wait_for("Strigiformes", 10)
        self.s.key("Escape")
        poll(lambda: not self.s.find("Strigiformes"), 10, 0.3, "the reader to close")
        self.go_home()

    def quick_add_url(self, url, title):
        """Saves `url` through quick add, clearing the field first."""
        self.open_quick_add()
        self.s.key("ctrl+a")
        self.s.type(url)
        self.s.key("Return")
        self.s.wait_for(title, 20, region=(320, 60, 960, 740))

    def ensure_item(self, url, title):
        """The later steps need the first step's link even when it failed."""
        if not self.item_by_url(url):
            self.go_home()
            self.quick_add_url(url, title)
            poll(lambda: self.item_by_url(url), 15, 0.5, f"the backend's row for {url}")

    def open_quick_add(self):
        self.s.key("ctrl+shift+s")
        self.s.wait_for("Save to", 10, region=(340, 240, 600, 320))
        self.settle(0.3)

    def open_new_item_form(self):
        self.s.key("ctrl+n")
        self.s.wait_for("Link (required)", 10)
        self.settle()

    def form_region(self):
        return (315, 60, 650, 680)

    def close_form(self):
        if self.s.find("Link (required)", region=self.form_region()):
            self.s.click(922, 106)
            self.s.wait_gone("Link (required)", 5, region=self.form_region())

    # 3
    def item_form_wheel(self):
        self.open_new_item_form()
        try:
            if self.s.find("Pin this item", region=self.form_region()):
                raise StepFailed("the form's lowest field shows before scrolling: the window is too tall for this check")
            before = self.s.shot().crop(*self.form_region())
            self.s.wheel(640, 450, down=True, clicks=10)
            self.settle()
            after = self.s.shot().crop(*self.form_region())
            if not before.differs(after):
                raise StepFailed("the mouse wheel did not scroll the item form")
            self.s.wait_for("Pin this item", 5, region=self.form_region())
        finally:
            self.close_form()

    def item_form_tab(self):
        self.open_new_item_form()
        try:
            where = self.s.find("Link (required)", region=self.form_region())
            self.s.click(640, where[1] + 45)
            # Tab walks down the fields; the lowest comes into view when
            # the focus reaches it, with no wheel or drag.
            for _ in range(20):
                self.s.key("Tab")
                self.settle(0.2)
                if self.s.find("Pin this item", region=self.form_region()):
                    return
            raise StepFailed("Tab never brought the form's lowest field into view")
        finally:
            self.close_form()

    def item_form_escape(self):
        self.open_new_item_form()
        try:
            self.s.key("Escape")
            self.s.wait_gone("Link (required)", 5, region=self.form_region())
        finally:
            self.close_form()

    # 4
    def image_upload(self):
        url = self.pages.add("thumbnail", "Picture Page", "Has a picture")
        self.open_new_item_form()
        try:
            where = self.s.find("Link (required)", region=self.form_region())
            self.s.click(640, where[1] + 45)
            self.s.type(url)
            self.s.click_text("Drag & drop", region=self.form_region())
            self.s.wait_for("thumbnail.png", 10, region=(340, 300, 600, 60))
            self.s.key("Return")
            self.s.wait_gone("Drag & drop", 20, region=self.form_region())
            title = self.s.wait_for("Title", 10, region=(330, 400, 200, 300))
            self.s.click(640, title[1] + 45)
            self.s.key("ctrl+a")
            self.s.type("Picture Page")
            self.s.click(640, 693)  # Save to Brinka, at the form's foot
            self.s.wait_gone("Link (required)", 10, region=self.form_region())
        finally:
            self.close_form()
        row = poll(lambda: self.item_by_url(url), 15, 0.5, "the backend's row of the item with a picture")
        if not row.get("thumbnail_url"):
            raise StepFailed(f"the backend's row has no thumbnail: {row}")

    # 5
    def collection_and_bulk_move(self):
        self.ensure_item(self.first_url, "Owl Facts Weekly")
        self.go_home()
        self.quick_add_url(self.second_url, "Heron Notes Daily")
        self.collection_id = self.create_collection("Reading")["id"]
        # A long press on one card selects it; a click adds the other.
        grid = (320, 60, 960, 740)
        heron = self.s.wait_for("Heron Notes Daily", 10, region=grid)
        owl = self.s.wait_for("Owl Facts Weekly", 10, region=grid)
        self.s.move(heron[0], heron[1] - 90)
        self.s.xdotool("mousedown", 1)
        self.settle(1.2)
        self.s.xdotool("mouseup", 1)
        self.settle(0.4)
        self.s.click(owl[0], owl[1] - 90)
        bar = self.s.wait_for("selected", 10, region=(900, 60, 380, 70))
        self.s.click(397, bar[1] + 2)
        self.s.wait_for("Move items", 10)
        dialog = self.s.find("Move items")
        self.s.click_text("Unsorted", region=(415, dialog[1] + 60, 450, 120))
        self.s.wait_for("Choose a collection", 10)
        self.s.click_text("Reading", region=(415, 150, 450, 200))
        self.settle()
        cancel = self.s.wait_for("Cancel", 10, region=(415, dialog[1] + 120, 450, 120))
        self.s.click(cancel[0] + 237, cancel[1])
        wanted = {self.first_url, self.second_url}
        poll(lambda: all(r["parent_id"] == self.collection_id for r in self.rest.items() if r["url"] in wanted),
             15, 0.5, "both items in 'Reading' on the backend")
        # The collection's page shows them at once.
        self.s.click_text("Reading", region=(0, 300, 330, 80))
        self.s.wait_for("Heron Notes Daily", 10)
        self.s.wait_for("Owl Facts Weekly", 5)
        if self.s.find("Nothing saved yet"):
            raise StepFailed("the collection's page says 'Nothing saved yet'")

    def create_collection(self, name):
        # The new-collection button beside the "My collections" heading.
        heading = self.s.wait_for("My collections", 10, region=(0, 260, 330, 80))
        self.s.click(288, heading[1] + 3)
        self.settle()
        self.s.type(name)
        self.s.key("Return")
        collection = poll(lambda: next((c for c in self.rest.collections() if c["name"] == name), None), 15, 0.5,
                          f"the backend's collection {name!r}")
        self.s.wait_for(name, 10, region=(0, 280, 330, 120))
        return collection

    def open_settings(self):
        self.s.click(self.display.width - 35, 31)
        self.s.click_text("Profile", 10, region=(1000, 130, 280, 40))
        self.s.wait_for("Profile settings", 10)
        self.s.click_text("Settings", region=(640, 300, 320, 90))
        self.s.wait_for("Your library", 10)
        self.settle()

    def dialog_buttons(self):
        """The accept button of Qt Quick's own file dialog: left of Cancel."""
        cancel = self.s.wait_for("Cancel", 10, region=(700, 540, 240, 60))
        return (cancel[0] - 112, cancel[1]), cancel

    # 6
    def import_bookmarks(self):
        self.open_settings()
        self.s.click_text("Import bookmarks")
        self.s.wait_for("bookmarks.html", 10, region=(340, 300, 600, 60))
        self.s.key("Return")
        self.s.wait_for("2 links in 1 folders", 15)
        self.s.click_text("Import", region=(340, 520, 600, 70))
        poll(lambda: {"Kestrel Field Guide", "Wren Song Archive"} <= {r["title"] for r in self.rest.items()}, 30, 0.5,
             "the imported links on the backend")
        if not any(c["name"] == "Birds" for c in self.rest.collections()):
            raise StepFailed("no collection 'Birds' on the backend after the import")

    def export_library(self):
        if not self.s.find("Your library"):
            self.open_settings()
        self.s.click_text("Export", region=(340, 480, 600, 110))
        self.s.wait_for("File name", 10)
        accept, _ = self.dialog_buttons()
        self.s.shot().save(os.path.join(self.out, "export-dialog.png"))
        footer = self.s.words(region=(340, 500, 600, 100))
        label = " ".join(w.text for w in footer if abs(w.center[1] - accept[1]) < 15 and abs(w.center[0] - accept[0]) < 60)
        name_field = " ".join(w.text for w in footer if abs(w.center[1] - 528) < 15 and 436 <= w.left < 690)
        problems = []
        if "save" not in label.lower().split():
            problems.append(f"the save dialog's button says {label!r}")
        if ".html" not in name_field:
            problems.append(f"the save dialog offers no file name ({name_field!r})")
        self.s.click(560, 528)
        self.s.key("ctrl+a")
        self.s.type("library.html")
        self.s.click(*accept)
        target = os.path.join(self.files, "library.html")
        poll(lambda: os.path.exists(target) and "</DL>" in open(target).read(), 15, 0.3,
             "library.html to be written")
        with open(target) as f:
            text = f.read()
        for title in sorted({r["title"] for r in self.rest.items()} | {c["name"] for c in self.rest.collections()}):
            if title not in text:
                problems.append(f"the export lacks {title!r}")
        # Opened again, the name field holds one name, not the last one twice.
        self.s.click_text("Export", region=(340, 480, 600, 110))
        self.s.wait_for("File name", 10)
        again = " ".join(w.text for w in self.s.words(region=(340, 500, 600, 100))
                         if abs(w.center[1] - 528) < 15 and 436 <= w.left < 690)
        if again.count(".html") > 1:
            problems.append(f"the name field reopens with {again!r}")
        _, cancel = self.dialog_buttons()
        self.s.click(*cancel)
        self.s.wait_gone("File name", 5)
        if problems:
            raise StepFailed("; ".join(problems))

    # 7
    def search(self):
        if not any(r["title"] == "Kestrel Field Guide" for r in self.rest.items()):
            raise StepFailed("the search looks for a link the import step adds, and it is not there")
        self.go_home()
        self.s.key("ctrl+f")
        self.s.type("Kestrel")
        self.s.wait_for("Kestrel Field Guide", 10, region=(320, 60, 960, 740))
        poll(lambda: not self.s.find("Owl Facts Weekly", region=(320, 60, 960, 740)), 10, 0.3,
             "the other links to leave the results")
        self.s.key("ctrl+a", "BackSpace")
        self.s.wait_for("Owl Facts Weekly", 10, region=(320, 60, 960, 740))
        self.s.key("Escape")

    # 8
    def arabic_and_dark(self):
        self.open_settings()
        self.scroll_to_theme("Dark")
        self.s.click_text("Dark", region=(340, 60, 600, 700))
        self.settle(1)
        background = self.s.shot().crop(0, 0, 330, 800).mean()
        page = self.s.shot().crop(950, 0, 330, 800).mean()
        if sum(page) / 3 > 90:
            raise StepFailed(f"the dark theme's page is light (mean {page}, side {background})")
        self.s.wheel(640, 400, down=False, clicks=15)
        self.settle()
        english = self.s.wait_for("English", 10)
        self.s.click(english[0] + 286, english[1])
        poll(lambda: not self.s.find("Language"), 10, 0.3, "the English labels to go")
        self.settle(1)
        shot = self.s.shot()
        shot.save(os.path.join(self.out, "arabic-dark-settings.png"))
        # Mirrored: the chosen Settings tab, filled with the accent, is now
        # the left half of the tab bar (it is the right half in English).
        left_tab, right_tab = shot.crop(360, 370, 60, 20).mean(), shot.crop(860, 370, 60, 20).mean()
        if not (max(left_tab) - min(left_tab) > 60 and max(right_tab) - min(right_tab) < 40):
            raise StepFailed(f"the settings tabs are not mirrored (left {left_tab}, right {right_tab})")
        self.go_home_rtl()
        shot = self.s.shot()
        shot.save(os.path.join(self.out, "arabic-dark-home.png"))
        if self.s.find("All bookmarks") or self.s.find("Nothing saved yet"):
            raise StepFailed("English text on the Arabic home page")
        # Back to English and the light theme for the steps after.
        self.restore_english_light()

    # Down the settings to a theme tile, however many cards they hold.
    def scroll_to_theme(self, name):
        for _ in range(15):
            if self.s.find(name, region=(340, 60, 600, 700)):
                return
            self.s.wheel(640, 500, down=True, clicks=1)
            self.settle()

    def go_home_rtl(self):
        # The page's back arrow sits right of the centred column's title in Arabic.
        before = self.s.shot()
        self.s.click(560, 38)
        poll(lambda: self.s.shot().differs(before, 0.05), 10, 0.3, "the home page")
        self.settle(1)

    def restore_english_light(self):
        self.s.click(35, 31)  # the avatar, top left in Arabic
        self.settle(0.8)
        # The popup's first entry is the profile.
        self.s.click(200, 150)
        self.settle(1)
        # The Settings tab is the left one in Arabic (the Arabic font's
        # taller lines put the tab bar lower than in English).
        self.s.click(490, 376)
        self.settle(1)
        english = None
        for _ in range(3):
            english = self.s.find("English")
            if english:
                break
            self.s.wheel(640, 500, down=True, clicks=3)
            self.settle()
        if not english:
            raise StepFailed("could not find the English choice to switch back")
        self.s.click(*english)
        self.s.wait_for("Language", 10)
        self.scroll_to_theme("Light")
        self.s.click_text("Light", region=(340, 60, 600, 700))
        self.settle()
        self.s.wheel(640, 400, down=False, clicks=15)
        self.go_home()

    # 9
    def offline_and_back(self):
        self.go_home()
        url = self.pages.add("offline", "Written Offline", "Saved while the backend was away")
        self.proxy.offline()
        try:
            self.quick_add_url(url, "Written Offline")
            # The header says a change waits (or that the app is offline).
            # The notice sits in a framed pill left of the layout buttons;
            # read inside the frame (framed words are missed otherwise).
            poll(lambda: re.search(r"waiting|Offline", self.header_notice()), 30, 0.3,
                 "the header to say the change waits")
            if self.item_by_url(url):
                raise StepFailed("the backend has the row though it was unreachable")
        finally:
            self.proxy.online()
        poll(lambda: self.item_by_url(url), 120, 1, "the offline change to reach the backend")
        poll(lambda: not re.search(r"waiting|Offline", self.header_notice())
             and not self.s.find("Network connection", region=(320, 0, 960, 160)),
             60, 1, "the offline notices to go")

    def header_notice(self):
        return self.s.text(region=(1008, 18, 130, 26)) + " " + self.s.text(region=(860, 18, 280, 26))

    # 10
    def every_dialog_and_page(self):
        """Opens each dialog and page once; a missing QML module shows as an
        error in the log or a crash."""
        # Run alone (the installed app), it makes the link and the
        # collection it opens.
        self.ensure_item(self.first_url, "Owl Facts Weekly")
        if not any(c["name"] == "Reading" for c in self.rest.collections()):
            self.go_home()
            self.create_collection("Reading")
        self.go_home()
        opened = []

        failed = []

        listing = (340, 300, 600, 60)  # the first file of a file dialog

        def visit(name, opener, shows, closer=("Escape",), region=None):
            try:
                opener()
                alternatives = [shows] if isinstance(shows, str) else shows
                poll(lambda: any(self.s.find(a, region) for a in alternatives), 10, 0.3, f"{' or '.join(alternatives)}")
                opened.append(name)
                if callable(closer):
                    closer()
                else:
                    self.s.key(*closer)
            except StepFailed as error:
                self.s.shot().save(os.path.join(self.out, f"dialog-{name.replace(' ', '-')}.png"))
                failed.append(f"{name}: {error}")
                self.recover()
            self.settle()
            self.check_alive()

        visit("quick add", self.open_quick_add, "Save to")
        visit("new item", self.open_new_item_form, "Link (required)", self.close_form)
        visit("item picture picker", lambda: (self.open_new_item_form(), self.s.click_text("Drag & drop")),
              "thumbnail.png", lambda: (self.s.click(*self.dialog_buttons()[1]), self.close_form()), listing)
        visit("details", lambda: self.s.click(448, 167), "Details", region=(820, 0, 460, 60))
        self.go_home()
        visit("collection page", lambda: self.s.click_text("Reading", region=(0, 280, 330, 200)),
              ["Owl Facts Weekly", "Heron Notes Daily", "Nothing saved yet"], closer=(), region=(320, 60, 960, 700))
        self.go_home()
        visit("profile page", lambda: (self.s.click(self.display.width - 35, 31),
                                       self.s.click_text("Profile", 10, region=(1000, 130, 280, 40))),
              "Profile picture", closer=())
        visit("profile picture picker", lambda: self.click_above("Click to upload", 70), "thumbnail.png",
              lambda: self.s.click(*self.dialog_buttons()[1]), listing)
        visit("settings", lambda: self.s.click_text("Settings", region=(640, 300, 320, 90)), "Your library", closer=())
        visit("import dialog", lambda: self.s.click_text("Import bookmarks"), "bookmarks.html",
              lambda: self.s.click(*self.dialog_buttons()[1]), listing)
        visit("export dialog", lambda: self.s.click_text("Export", region=(340, 480, 600, 110)), "File name",
              lambda: self.s.click(*self.dialog_buttons()[1]))
        visit("duplicates", lambda: self.s.click_text("Duplicates"), "Duplicates")
        self.go_home()
        print("     opened: " + ", ".join(opened))
        self.note_qml_plugins()
        self.check_setup_deps()
        if failed:
            raise StepFailed("; ".join(failed))

    def run(self):
        started = time.monotonic()
        steps = [
            ("register", self.register),
            ("quick_add", self.quick_add),
            ("read_copy", self.read_copy),
            ("item_form_wheel", self.item_form_wheel),
            ("item_form_tab", self.item_form_tab),
            ("item_form_escape", self.item_form_escape),
            ("image_upload", self.image_upload),
            ("collection_bulk_move", self.collection_and_bulk_move),
            ("import", self.import_bookmarks),
            ("export", self.export_library),
            ("search", self.search),
            ("arabic_dark", self.arabic_and_dark),
            ("offline_and_back", self.offline_and_back),
            ("every_dialog_and_page", self.every_dialog_and_page),
        ]
        if self.args.only:
            wanted = set(self.args.only.split(","))
            steps = [s for s in steps if s[0] in wanted or s[0] == "register"]
        try:
            self.start_app()
            for name, action in steps:
                self.step(name, action)
                if self.app.poll() is not None:
                    break
        finally:
            self.stop()
        crashed = self.app is not None and self.app.returncode not in (0, -signal.SIGTERM, None)
        failed = [r for r in self.results if r[1]]
        print(f"e2e: {len(self.results)} steps in {time.monotonic() - started:.0f} s; app stderr in {self.stderr_path}")
        if crashed:
            print(f"e2e: the app crashed (status {self.app.returncode})")
        print(f"{len(self.results) - len(failed)} passed, {len(failed)} failed")
        return 1 if failed or crashed else 0

    def stop(self):
        if self.app and self.app.poll() is None:
            self.app.send_signal(signal.SIGTERM)
            try:
                self.app.wait(15)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.display.stop()
        self.pages.stop()
        self.proxy.offline()
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--backend-env", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", help="comma-separated steps (register always runs)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xwd", "tesseract", "xclip"):
        if not shutil.which(tool):
            print(f"e2e: {tool} is missing (scripts/setup-deps installs it)")
            return 1
    return Run(args).run()


if __name__ == "__main__":
    sys.exit(main())
