"""A long random sequence of open / filter / sort / export / print / Esc /
close over the real windows, every click checked for its answer (a window
opens or closes, a caption changes, a file is written, a request goes out).
The sequence is seeded: JOURNEY_SEED=N replays one; the seed is printed."""

import os
import random
import re

from harness import JourneyError, Session, check, run

ADDR = "127.0.0.173"
STEPS = int(os.environ.get("JOURNEY_STEPS", "60"))
TIMEOUT = 20  # a loaded CI machine answers slowly; a deaf window never does

PRIORITY = ["message", "dialog", "menu", "preview", "stores", "detail", "board"]


def kind(w):
    if w["class"] == "QMessageBox":
        return "message"
    if w["class"] in ("QFileDialog", "QProgressDialog", "#32770"):
        return "dialog"
    if w["class"] == "QMenu":
        return "menu"
    if w["title"].startswith("Visualizar - "):
        return "preview"
    if w["title"] == "Lojas lado a lado":
        return "stores"
    if "TfrmLocalizarPedido" in w["class"]:
        return "detail"
    if w["title"] == "KRV":
        return "board"
    return None


def top(s):
    ws = [w for w in s.windows() if kind(w)]
    return min(ws, key=lambda w: PRIORITY.index(kind(w)))


def count(s, k):
    return sum(1 for w in s.windows() if kind(w) == k)


def sort_key(text):
    """A number or a date as the grid shows it; None for what has no plain order here."""
    text = text.strip()
    if re.fullmatch(r"-?(\d{1,3}(\.\d{3})+|\d+)(,\d+)?", text):
        return float(text.replace(".", "").replace(",", "."))
    if m := re.fullmatch(r"(\d{2})/(\d{2})/(\d{4})", text):
        return (int(m[3]), int(m[2]), int(m[1]))
    return None


class NoMenu(Exception):
    pass


class Walk:
    def __init__(self, s, rng):
        self.s = s
        self.rng = rng
        self.files = [s.work / f"seq-{i}" for i in range(3)]

    def expect(self, condition, what):
        self.s.wait(condition, TIMEOUT, what)

    def menu_item(self, pattern):
        s = self.s
        return s.wait(lambda: next((a for w in s.windows() if w["class"] == "QMenu"
                                    for a in w["actions"] if re.fullmatch(pattern, a["text"])),
                                   None), TIMEOUT, f"o item de menu '{pattern}'")

    def no_menus(self):
        self.expect(lambda: count(self.s, "menu") == 0, "o menu fechar")

    # --- the board ---------------------------------------------------------

    def board_actions(self, w):
        links = [x for x in w["widgets"] if "/SCContent/" in x["path"] and x["cursor"] == 13
                 and x["enabled"] and x["visible"][2] > 0]
        stores = [x for x in w["widgets"] if re.fullmatch(r"eLojasItem\d", x["name"])]
        acts = [("abrir detalhe", lambda: self.open_detail(links), 5)] if links else []
        return acts + [
            ("Lojas", lambda: self.open_top("SpeedButton3", "stores", w), 1),
            ("Imprimir", lambda: self.open_top("SpeedButton1", "preview", w), 1),
            ("Atualizar", lambda: self.refresh(w), 1),
            ("loja", lambda: self.store(stores), 1),
        ] + ([("data e clique", lambda: self.date_then_click(w, links), 2)] if links else []) + (
            # The Windows journey host has no menu to close and open the module with.
            [] if self.s.wine else [("fechar e abrir o módulo", self.reopen, 1)])

    def date_then_click(self, w, links):
        """A day typed into Data do Cálculo, then a click on a figure: the click
        takes the focus from the date box, which loads the date first."""
        s = self.s
        box = s.date_box(w, r".*/Dt1")
        day = self.rng.randint(10, 28)
        mark = s.log_mark()
        s.click(box, dx=6)
        s.type(f"{day}")
        link = self.rng.choice(links)
        s.click(link)
        s.wait_request(mark, r"balancete/.*", TIMEOUT)
        self.expect(lambda: count(s, "detail") == 1, f"o detalhe de {link['name']} abrir")
        return f"dia {day}, {link['name']}"

    def reopen(self):
        """Ctrl+W closes the dashboard in the host and Ctrl+O opens it again."""
        s = self.s
        s.key_to(s.board(), "ctrl+w")
        self.expect(lambda: s.board_figure("Label141") is None, "o painel fechar (Ctrl+W)")
        s.key_to(s.board(), "ctrl+o")
        s.wait_loaded(TIMEOUT)

    def open_detail(self, links):
        s = self.s
        link = self.rng.choice(links)
        s.click(link)
        self.expect(lambda: count(s, "detail") == 1, f"o detalhe de {link['name']} abrir")
        return link["name"]

    def open_top(self, button, k, w):
        s = self.s
        s.click(s.widget(w, path=rf".*/{button}"))
        self.expect(lambda: count(s, k) == 1, f"a janela {k} abrir")

    def refresh(self, w):
        s = self.s
        mark = s.log_mark()
        s.click(s.widget(w, path=r".*/SpeedButton2"))
        s.wait_request(mark, r"balancete/.*", TIMEOUT)
        s.wait_loaded(TIMEOUT)

    def store(self, stores):
        s = self.s
        item = self.rng.choice(stores)
        s.click(item)
        self.expect(lambda: s.widget(s.board(), path=rf".*/{item['name']}")["checked"],
                    f"a loja {item['text']} ficar marcada")
        return item["text"]

    # --- the detail window -------------------------------------------------

    def detail_actions(self, w):
        header = self.s.widget(w, cls="QHeaderView")
        acts = [
            ("Exportar", lambda: self.export(w), 2),
            ("Imprimir", lambda: self.print_detail(w), 1),
            ("Esc", lambda: self.escape(w, "detail"), 2),
        ]
        if header and header["sections"]:
            acts += [
                ("ordenar", lambda: self.sort(header), 2),
                ("filtrar", lambda: self.filter(w, header), 3),
                ("Limpar Filtro", lambda: self.clear(w, header), 1),
            ]
        return acts

    def title_menu(self, header):
        section = self.rng.choice(header["sections"])
        x, y, width, height = section["rect"]
        self.s.click_at(x + width // 2, y + height // 2)
        try:
            self.s.wait(lambda: count(self.s, "menu") == 1, 3, "")
        except JourneyError:
            # A date-and-time column has no menu; any other column must open one.
            check(section["text"].startswith("DataHora"),
                  f"o menu de {section['text']} não abriu")
            raise NoMenu(section["text"])
        return section["text"]

    def sort(self, header):
        s = self.s
        column = self.title_menu(header)
        item = self.menu_item(r"Classificar .*")
        s.click(item)
        self.no_menus()
        # Numbers and dates are seen in order in the grid's first rows.
        index = [c["text"] for c in header["sections"]].index(column)
        descending = re.search(r"do Maior|do Mais Novo|de Z", item["text"]) is not None

        def ordered():
            grid = s.widget(top(s), path=r".*DBGrid1")
            keys = [sort_key(r[index]) for r in grid["cells"]]
            if None in keys:
                return True
            return keys == sorted(keys, reverse=descending)
        self.expect(ordered, f"as linhas em ordem de {column} ({item['text']})")
        return f"{column}: {item['text']}"

    def caption(self, title):
        w = self.s.window(re.escape(title))
        # The filter's caption is the panel's one unnamed label.
        return next((x["text"] for x in w["widgets"]
                     if x["path"] == "Panel2" and x["class"] == "QLabel"), "")

    def filter(self, w, header):
        s = self.s
        column = self.title_menu(header)
        s.click(self.menu_item(r"Filtro.*"))
        modes = s.wait(lambda: [a for m in s.windows() if m["class"] == "QMenu"
                                for a in m["actions"] if a["text"].startswith(("É", "Antes",
                                                                               "Depois", "Contém",
                                                                               "Começa",
                                                                               "Termina", "Não"))],
                       TIMEOUT, "os modos do filtro")
        mode = self.rng.choice(modes)
        s.click(mode)
        s.wait(lambda: s.widget(s.window(re.escape(w["title"])), path=r"Panel1"), TIMEOUT,
                     "a caixa do filtro")
        inputs = [x for x in s.window(re.escape(w["title"]))["widgets"]
                  if re.fullmatch(r"Panel1/(Edit\d)", x["path"])]
        if inputs:
            s.type(self.rng.choice(["1", "A", "100", "S"]))
        s.key("Return")
        # Answered by the filter's caption, or by a message refusing the value.
        window = re.escape(w["title"])
        outcome = s.wait(lambda: (lambda m: m or (
            s.widget(s.window(window), path=r"Panel1") is None and
            "FILTRO" in self.caption(w["title"]) and "ok"))(
            next((x for x in s.windows() if x["class"] == "QMessageBox"), None)),
            TIMEOUT, "o filtro aplicado ou recusado")
        if outcome == "ok":
            return f"{column} {mode['text']}"
        refused = next((x["text"] for x in outcome["widgets"] if x["class"] == "QLabel"
                        and x.get("text")), "")
        s.click(s.widget(outcome, cls="QPushButton"))
        self.expect(lambda: count(s, "message") == 0, "a mensagem fechar")
        s.click(s.widget(s.window(window), path=r"Panel1/Button2"))
        self.expect(lambda: s.widget(s.window(window), path=r"Panel1") is None,
                    "a caixa do filtro fechar (Cancelar)")
        return f"{column} {mode['text']}: {refused}"

    def clear(self, w, header):
        self.title_menu(header)
        self.s.click(self.menu_item(r"Limpar Filtro"))
        self.no_menus()
        self.expect(lambda: "FILTRO" not in self.caption(w["title"]), "o filtro sumir")

    def export(self, w):
        s = self.s
        s.click(s.widget(w, path=r".*btnExportar"))
        xlsx = self.rng.random() < 0.5
        s.click(self.menu_item(r"Planilha Excel.*" if xlsx else r"Texto CSV.*"))
        return self.save(".xlsx" if xlsx else ".csv")

    def save(self, ending):
        s = self.s
        dialog = s.save_dialog(TIMEOUT)
        if self.rng.random() < 0.2:
            s.cancel_save(dialog, TIMEOUT)
            return "cancelado"
        path = self.rng.choice(self.files).with_suffix(ending)
        s.save_as(path, TIMEOUT, dialog)
        return path.name

    def print_detail(self, w):
        s = self.s
        s.click(s.widget(w, path=r".*btnImprimir"))
        self.expect(lambda: count(s, "preview") == 1, "a prévia abrir")

    def escape(self, w, k):
        s = self.s
        before = count(s, k)
        s.key_to(w, "Escape")
        self.expect(lambda: count(s, k) == before - 1, f"Esc fechar {w['title']}")

    # --- the stores window and the preview ---------------------------------

    def stores_actions(self, w):
        return [
            ("Exportar", lambda: self.stores_export(w), 1),
            ("Esc", lambda: self.escape(w, "stores"), 2),
        ]

    def stores_export(self, w):
        self.s.click(self.s.widget(w, path=r"(.*/)?btnExportar"))
        return self.save(".xlsx")

    def preview_actions(self, w):
        return [
            ("Exportar XLSX", lambda: self.preview_export(w), 1),
            ("Esc", lambda: self.escape(w, "preview"), 2),
            ("Fechar", lambda: self.close_preview(w), 1),
        ]

    def close_preview(self, w):
        s = self.s
        before = count(s, "preview")
        s.click(s.widget(w, cls="QToolButton", text=r"Fechar"))
        self.expect(lambda: count(s, "preview") == before - 1, "Fechar fechar a prévia")

    def preview_export(self, w):
        s = self.s
        s.click(s.widget(w, path=r"(.*/)?pbExport"))
        s.click(self.menu_item(r"Exportar para Excel 2007 \(XLSX\)"))
        return self.save(".xlsx")

    def known_sequence(self):
        """The sequence that once left the board deaf: a date filter that leaves no
        rows, Exportar, Limpar Filtro, Exportar over the same file, Imprimir, Esc."""
        s = self.s
        done = [self.open_detail([s.board_figure("Label6")])]
        w = top(s)
        header = s.widget(w, cls="QHeaderView")
        data = next(c for c in header["sections"] if c["text"] == "Data")
        x, y, width, height = data["rect"]
        s.click_at(x + width // 2, y + height // 2)
        s.click(self.menu_item(r"Filtro.*"))
        s.click(self.menu_item(r"Depois de.*"))
        self.expect(lambda: s.widget(s.window(re.escape(w["title"])), path=r"Panel1"),
                    "a caixa do filtro")
        s.key("Return")
        self.expect(lambda: "FILTRO" in self.caption(w["title"]), "o texto do filtro")
        done.append("filtro Data depois de hoje")
        path = self.files[0].with_suffix(".xlsx")
        for _ in range(2):
            s.click(s.widget(top(s), path=r".*btnExportar"))
            s.click(self.menu_item(r"Planilha Excel.*"))
            s.save_as(path, TIMEOUT)
            done.append(f"Exportar {path.name}")
            if len(done) == 3:
                self.clear(top(s), header)
                done.append("Limpar Filtro")
        self.print_detail(top(s))
        self.escape(top(s), "preview")
        self.escape(top(s), "detail")
        done.append("Imprimir, Esc, Esc")
        self.open_detail([s.board_figure("Label3")])
        self.escape(top(s), "detail")
        done.append("o quadro abre outro detalhe")
        return done

    def step(self):
        w = top(self.s)
        k = kind(w)
        if k in ("menu", "dialog", "message"):
            # Left open by nothing of ours: the walk cannot go on.
            raise JourneyError(f"sobrou uma janela {k} aberta: {w['title']}")
        acts = getattr(self, f"{k}_actions")(w)
        name, act, _ = self.rng.choices(acts, weights=[a[2] for a in acts])[0]
        try:
            detail = act()
        except NoMenu as e:
            detail = f"{e}: coluna sem menu"
        return f"{k}: {name}" + (f" ({detail})" if isinstance(detail, str) else "")


def journey():
    seed = int(os.environ.get("JOURNEY_SEED", "24"))
    print(f"semente {seed} (JOURNEY_SEED={seed} repete esta sequência), {STEPS} passos", flush=True)
    rng = random.Random(seed)
    done = []
    # Under a window manager, as a desktop runs it: a modal window that went
    # behind its parent would leave the board deaf there.
    with Session(f"sequencia-{seed}", ADDR, wm=True) as s:
        walk = Walk(s, rng)
        try:
            done += walk.known_sequence()
            print("\n".join(f"{i + 1}. {d}" for i, d in enumerate(done)), flush=True)
            for i in range(STEPS):
                done.append(walk.step())
                print(f"{len(done)}. {done[-1]}", flush=True)
            # Back to the board, which must still open a window.
            while kind(top(s)) != "board":
                w = top(s)
                walk.escape(w, kind(w))
            links = [x for x in s.board()["widgets"] if "/SCContent/" in x["path"] and
                     x["cursor"] == 13 and x["enabled"]]
            if links:
                walk.open_detail(links)
                walk.escape(top(s), "detail")
        except JourneyError as e:
            s.screenshot("sem-resposta.png")
            raise JourneyError(f"semente {seed}, passo {len(done) + 1}: {e}\n  passos: " +
                               "\n    ".join(f"{i + 1}. {d}" for i, d in enumerate(done)))
    check(len(done) >= STEPS, "a sequência não terminou")


if __name__ == "__main__":
    run(journey)
