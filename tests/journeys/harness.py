"""The window journeys' harness: a private X display, velmora-demo on a
loopback address of the journey's own, krv-host in the pt_BR locale with the
module open, real X input through xdotool, and what the windows show read back
from krv-host's widget dump (KRV_HOST_DUMP, written on SIGUSR1).

With JOURNEY_HOST=wine the host is the Windows package under Wine instead:
journey_host.exe from the installed C:\\KRV\\Bin (tests/windows/host-proof puts
it there) on the display of the Wine session, under a window manager, asked
for its dump through a request file; C:\\KRV\\Bin\\KRV.ini is the journey's for
its length and comes back as it was.

Nothing here sleeps for a fixed time: every wait polls a condition (the dump,
the service's log, a file) until it holds or its time runs out.
"""

import datetime
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

PASSWORD = "journey-0123456789abcdef"
BASE = "/velmora/v2/dornave/"
BOARD = "KRV"  # the board is embedded in the host's window
WINE = os.environ.get("JOURNEY_HOST") == "wine"
ROOT = Path(__file__).resolve().parents[2]


class JourneyError(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise JourneyError(message)


class Session:
    """One journey's display, service and host; a context manager."""

    def __init__(self, name, addr, screen=(1400, 900), service_args=(), wm=False, loaded=True):
        self.build = Path(os.environ.get("JOURNEY_BUILD", ROOT / "build/debug"))
        self.wine = WINE
        self.out = self.build / ("journeys-wine" if WINE else "journeys") / name
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        self.addr = addr
        self.screen = screen
        self.service_args = list(service_args)
        self.procs = {}
        self.dump_file = self.out / "dump.json"
        self.log_file = self.out / "service.log"
        self.last_count = 0
        self.env = dict(os.environ)
        # A window manager gives the keyboard to the window clicked, as a desktop
        # does; Wine's windows take keys only through one.
        self.wm = wm or WINE
        self.ini_backup = None
        # Whether entering waits for the board's first load to end.
        self.loaded = loaded

    # --- lifetime ---------------------------------------------------------

    def __enter__(self):
        self.start_display()
        self.start_service()
        self.start_host(loaded=self.loaded)
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            try:
                self.screenshot("falha.png")
            except Exception:
                pass
        for name in ("host", "service", "wm", "display"):
            self.stop(name)
        if self.ini_backup is not None:
            self.wine_ini().write_bytes(self.ini_backup)
        return False

    def stop(self, name):
        proc = self.procs.pop(name, None)
        if not proc or proc.poll() is not None:
            return
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

    def start_display(self):
        if WINE:
            # Wine's desktop lives on the display its session started with.
            check(os.environ.get("DISPLAY"), "JOURNEY_HOST=wine precisa da tela da sessão do Wine")
        else:
            self.start_xvfb()
        if self.wm:
            self.start_wm()

    def start_wm(self):
        log = open(self.out / "openbox.log", "w")
        self.procs["wm"] = subprocess.Popen(
            ["openbox", "--sm-disable"],
            env=self.env, stdout=log, stderr=subprocess.STDOUT)

        def running():
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                 capture_output=True, text=True).stdout
            return "window id" in out or self.procs["wm"].poll() is not None
        self.wait(running, 15, "o gerenciador de janelas começar")
        check(self.procs["wm"].poll() is None,
              "openbox terminou: " + (self.out / "openbox.log").read_text(errors="replace"))

    def start_xvfb(self):
        # -displayfd lets the server pick a free display: journeys run side by side.
        read_end, write_end = os.pipe()
        w, h = self.screen
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{w}x{h}x24", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(self.out / "xvfb.log", "w"))
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                check(chunk, "Xvfb não informou o número da tela")
                number += chunk
        self.procs["display"] = proc
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def start_service(self, extra=()):
        env = dict(self.env, VELMORA_PASSWORD=PASSWORD)
        log = open(self.log_file, "a")
        start = self.log_file.stat().st_size
        proc = subprocess.Popen(
            [str(self.build / "tools/velmora-demo/velmora-demo"), "--listen", f"{self.addr}:8002",
             *self.service_args, *extra], env=env, stdout=log, stderr=log)
        self.procs["service"] = proc
        self.wait(lambda: "escutando" in self.log_text(start) or proc.poll() is not None,
                  10, "o serviço começar a escutar")
        check(proc.poll() is None, "velmora-demo terminou: " + self.log_text(start))

    def wine_ini(self):
        prefix = Path(os.environ.get("WINEPREFIX", ROOT / "build/windows/wine"))
        return prefix / "drive_c/KRV/Bin/KRV.ini"

    def windows_path(self, path):
        """A file of this machine as a Windows program names it (Wine's Z: drive)."""
        return "Z:" + str(path).replace("/", "\\")

    def typed_path(self, path):
        return self.windows_path(path) if WINE else str(path)

    def start_host(self, loaded=True):
        ini = f"[General]\nURLBase=http://{self.addr}/\nStoreDefault=arvela\n"
        (self.out / "KRV.ini").write_text(ini)
        env = dict(self.env, KRV_INI=str(self.out / "KRV.ini"), VELMORA_PASSWORD=PASSWORD,
                   KRV_HOST_DUMP=str(self.dump_file), LANG="pt_BR.UTF-8", LC_ALL="pt_BR.UTF-8",
                   LANGUAGE="pt_BR", QT_QPA_PLATFORM="xcb", HOME=str(self.out))
        env.pop("LUMETO_LOCALE", None)
        self.work = self.out / "arquivos"
        self.work.mkdir(exist_ok=True)
        self.dump_file.unlink(missing_ok=True)
        if WINE:
            command, cwd = self.wine_host(env, ini)
        else:
            command, cwd = [str(self.build / "tools/krv-host/krv-host"), "--open"], self.work
        self.procs["host"] = subprocess.Popen(
            command, env=env, cwd=cwd, stdout=open(self.out / "host.log", "w"),
            stderr=subprocess.STDOUT)
        # Until its first dump exists, SIGUSR1 would end krv-host; under Wine the
        # first dump comes once the module has opened and loaded.
        self.wait(lambda: self.dump_file.exists() or self.procs["host"].poll() is not None,
                  90 if WINE else 30, "o hospedeiro começar")
        self.host_alive()
        # Each later dump answers one signal: a read waits for the one it asked for.
        self.last_count = json.loads(self.dump_file.read_text())["count"]
        if loaded:
            self.wait_loaded()

    def wine_host(self, env, ini):
        """The installed package's host under Wine: only its own folder on the
        DLL path and Windows' KRV.ini the journey's."""
        bin_dir = self.wine_ini().parent
        check((bin_dir / "journey_host.exe").exists() and (bin_dir / "Lumeto_Win.dll").exists(),
              f"o pacote não está instalado em {bin_dir} (tests/windows/host-proof o instala)")
        if self.ini_backup is None:
            self.ini_backup = self.wine_ini().read_bytes()
        self.wine_ini().write_bytes(ini.replace("\n", "\r\n").encode())
        env.update(LUMETO_WINE_PACKAGE_ONLY="1")
        env.pop("KRV_INI", None)
        return ([str(ROOT / "tests/windows/wine-run"), "journey_host.exe",
                 self.windows_path(self.dump_file)], bin_dir)

    def wait_loaded(self, timeout=30):
        """Until the board shows a loaded record: its stamp reads a date."""
        def stamp():
            label = self.board_figure("Label141")
            return label and re.match(r"Calculado em: \d", label["text"])
        self.wait(stamp, timeout, "o quadro carregar (Calculado em: ...)")

    # --- waiting and reading ------------------------------------------------

    def wait(self, condition, timeout, what):
        end = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise JourneyError(f"esperou {timeout} s por: {what}")
            time.sleep(0.05)

    def host_alive(self):
        proc = self.procs.get("host")
        check(proc is not None and proc.poll() is None,
              "krv-host terminou: " + (self.out / "host.log").read_text(errors="replace")[-2000:])

    def dump(self):
        """What every window shows now (asks krv-host and waits for its answer)."""
        self.host_alive()
        if WINE:
            self.dump_file.with_name(self.dump_file.name + ".pedido").touch()
        else:
            self.procs["host"].send_signal(signal.SIGUSR1)
        end = time.monotonic() + 20
        while time.monotonic() < end:
            try:
                data = json.loads(self.dump_file.read_text())
                if data["count"] > self.last_count:
                    self.last_count = data["count"]
                    return data
            except (FileNotFoundError, ValueError):
                pass
            time.sleep(0.02)
        self.host_alive()
        raise JourneyError("krv-host não respondeu ao pedido de estado em 20 s (janela travada?)")

    def windows(self, dump=None):
        return (dump or self.dump())["windows"]

    def window(self, title, dump=None):
        """The visible window whose title matches `title` (a regular expression)."""
        for w in self.windows(dump):
            if re.fullmatch(title, w["title"]):
                return w
        return None

    def wait_window(self, title, timeout=15):
        return self.wait(lambda: self.window(title), timeout, f"a janela '{title}'")

    def wait_no_window(self, title, timeout=15):
        self.wait(lambda: self.window(title) is None, timeout, f"a janela '{title}' fechar")

    @staticmethod
    def widget(window, path=None, cls=None, text=None):
        for w in window["widgets"]:
            if path is not None and not re.fullmatch(path, w["path"]):
                continue
            if cls is not None and w["class"] != cls:
                continue
            if text is not None and not re.fullmatch(text, w.get("text", "")):
                continue
            return w
        return None

    @staticmethod
    def date_box(window, under):
        """The box a date is typed into under `under` (a path pattern): the deepest
        widget there that shows a date."""
        boxes = [w for w in window["widgets"] if re.fullmatch(rf"{under}(/.*)?", w["path"])
                 and re.fullmatch(r"\d{2}/\d{2}/\d{4}", w.get("text", ""))]
        return max(boxes, key=lambda w: w["path"].count("/"), default=None)

    @staticmethod
    def shown_date(box):
        day, month, year = box["text"].split("/")
        return datetime.date(int(year), int(month), int(day))

    def board(self, dump=None):
        return self.window(BOARD, dump)

    def board_figure(self, name, dump=None):
        board = self.board(dump)
        return board and self.widget(board, path=rf".*/FormPrincipal/.*/{name}")

    def log_text(self, start=0):
        try:
            with open(self.log_file, errors="replace") as f:
                f.seek(start)
                return f.read()
        except FileNotFoundError:
            return ""

    def log_mark(self):
        return self.log_file.stat().st_size

    def requests(self, start=0):
        """The paths the service answered since `start`, after the base path."""
        out = []
        for line in self.log_text(start).splitlines():
            parts = line.split()
            if len(parts) >= 5 and parts[2] in ("GET", "POST"):
                out.append(parts[3].replace(BASE, "", 1))
        return out

    def wait_request(self, start, pattern, timeout=15):
        return self.wait(lambda: [r for r in self.requests(start) if re.fullmatch(pattern, r)],
                         timeout, f"o pedido {pattern} no registro do serviço")

    # --- input --------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)

    def click_at(self, x, y, button=1, double=False):
        # No --sync: it waits for a motion that never comes when the pointer is
        # already there; the server keeps the move and the click in order anyway.
        self.xdotool("mousemove", x, y)
        self.xdotool("click", *(["--repeat", "2"] if double else []), button)

    def click(self, widget, dx=None, dy=None, **kw):
        check(widget is not None, "nada onde clicar")
        seen = widget.get("visible")
        x, y, w, h = seen if seen and seen[2] > 0 else widget["rect"]
        self.click_at(x + (w // 2 if dx is None else dx), y + (h // 2 if dy is None else dy), **kw)

    def focus(self, window):
        """Gives the keyboard to a window, as a click on its frame does (a bare Xvfb
        runs no window manager, so a closed dialog hands the focus to nobody)."""
        if self.wm:
            self.xdotool("windowactivate", "--sync", window["winId"])
        else:
            self.xdotool("windowfocus", "--sync", window["winId"])

    def key_to(self, window, *keys):
        self.focus(window)
        self.key(*keys)

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)

    # --- the save dialog ----------------------------------------------------

    def save_dialog(self, timeout=15):
        return self.wait(lambda: next((w for w in self.windows() if w["class"] == "QFileDialog"),
                                      None), timeout, "a janela de gravar arquivo")

    def cancel_save(self, dialog, timeout=20):
        self.key_to(dialog, "Escape")
        self.wait(lambda: not any(w["class"] == "QFileDialog" for w in self.windows()), timeout,
                  "a janela de gravar fechar (Esc)")

    def save_as(self, path, timeout=30, dialog=None):
        """Answers the save dialog with `path` and waits until the file is written
        and every dialog has closed; the module's question whether to replace
        the file is answered yes."""
        dialog = dialog or self.save_dialog()
        before = path.stat().st_mtime_ns if path.exists() else None
        self.click(self.widget(dialog, path=r"(.*/)?fileNameEdit"))
        self.key("ctrl+a")
        self.type(self.typed_path(path))
        self.key("Return")

        def answered():
            ws = self.windows()
            message = next((w for w in ws if w["class"] == "QMessageBox"), None)
            if message:
                self.click(self.widget(message, cls="QPushButton", text=r"&?Sim") or
                           self.widget(message, cls="QPushButton"))
                return None
            written = path.exists() and path.stat().st_size > 0 and \
                path.stat().st_mtime_ns != before
            return written and not any(w["class"] in ("QFileDialog", "QProgressDialog", "#32770")
                                       for w in ws)
        self.wait(answered, timeout, f"gravar {path.name}")

    def screenshot(self, name):
        path = self.out / name
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


def lumeto(s, *words):
    """`lumeto` on the journey's site, its JSON read."""
    env = dict(s.env, KRV_INI=str(s.out / "KRV.ini"), VELMORA_PASSWORD=PASSWORD,
               LUMETO_LOCALE="pt_BR")
    out = subprocess.run([str(s.build / "tools/lumeto/lumeto"), *words], env=env, check=True,
                         capture_output=True, text=True)
    return json.loads(out.stdout)


def run(journey):
    """Runs a journey function with a Session-making argument; exit 1 on failure."""
    try:
        journey()
    except JourneyError as e:
        print(f"FALHOU: {e}", file=sys.stderr)
        sys.exit(1)
    print("ok")
