"""An export from each window, read back by a spreadsheet reader (openpyxl; the
csv module for CSV) with every number and cent matched against what the
service's data gives through `lumeto` (the same site, the same date):
the detail window's XLSX and CSV, the board preview's XLSX, the "Lojas" XLSX.
The rows filtered in the window (journey_filtered) use the same readers."""

import csv
import datetime
import re
import subprocess
import zipfile

import openpyxl

from harness import PASSWORD, JourneyError, Session, check, lumeto, run

ADDR = "127.0.0.172"
NUMBER = re.compile(r"^-?\d{1,3}(\.\d{3})*,\d{2}$")
# A CSV number: decimal comma, thousands dots or none.
CSV_NUMBER = re.compile(r"^-?(\d{1,3}(\.\d{3})+|\d+),\d{2}$")
DATE = re.compile(r"^(\d{2})/(\d{2})/(\d{4})$")


def number(text):
    return round(float(text.replace(".", "").replace(",", ".")), 2)


def pick(s, button, action):
    """Clicks a button whose menu holds `action` and chooses it."""
    s.click(button)
    item = s.wait(lambda: next((a for w in s.windows() if w["class"] == "QMenu"
                                for a in w["actions"] if re.fullmatch(action, a["text"])), None),
                  10, f"o item '{action}'")
    s.click(item)


def workbook_rows(path):
    try:
        book = openpyxl.load_workbook(path, data_only=True)
    except Exception as e:  # a reader that refuses the file is the finding
        with zipfile.ZipFile(path) as z:
            sheet = z.read("xl/worksheets/sheet1.xml").decode()
        values = re.findall(r"<v>([^<]*)</v>", sheet)[:5]
        raise JourneyError(f"{path.name}: o leitor recusa o arquivo ({e}); valores: {values}")
    return [list(r) for r in book.worksheets[0].iter_rows(values_only=True)]


def same(expected, got):
    """A grid text against the cell a reader gives back."""
    text = expected.strip()
    if NUMBER.match(text):
        return isinstance(got, (int, float)) and round(got, 2) == number(text)
    if m := DATE.match(text):
        day = datetime.date(int(m[3]), int(m[2]), int(m[1]))
        return (isinstance(got, datetime.datetime) and got.date() == day) or got == text
    if isinstance(got, float) and got.is_integer():
        got = int(got)
    return str("" if got is None else got).strip() == text


def check_rows(name, expected_titles, expected_rows, rows):
    titles = [t.strip() for t in expected_titles]
    start = next((i for i, r in enumerate(rows)
                  if [str(c or "").strip() for c in r[:len(titles)]] == titles), None)
    check(start is not None, f"{name}: sem a linha de títulos {titles}")
    body = rows[start + 1:start + 1 + len(expected_rows)]
    check(len(body) == len(expected_rows),
          f"{name}: {len(body)} linhas, o serviço deu {len(expected_rows)}")
    for i, (want, got) in enumerate(zip(expected_rows, body)):
        for j, text in enumerate(want):
            check(same(text, got[j]),
                  f"{name}: linha {i + 1}, coluna {titles[j]}: esperado {text!r}, lido {got[j]!r}")
    total = round(sum(number(r[-1]) for r in expected_rows if NUMBER.match(r[-1].strip())), 2)
    tail = [c for r in rows[start + 1 + len(expected_rows):] for c in r]
    shown = f"{total:,.2f}".replace(",", "_").replace(".", ",").replace("_", ".")
    check(any((isinstance(c, (int, float)) and round(c, 2) == total) or
              (isinstance(c, str) and re.search(rf"(^|\D){re.escape(shown)}$", c.strip()))
              for c in tail),
          f"{name}: o total {total} das linhas não está depois delas: {tail[:12]}")


def detail_exports(s, date, failures):
    reference = lumeto(s, "drill", "Label3", "--date", date)
    titles = [c["title"] for c in reference["columns"]]
    s.click(s.board_figure("Label3"))
    detail = s.wait_window(re.escape(reference["title"]))
    s.wait(lambda: s.widget(s.window(detail["title"]), path=r".*DBGrid1")["rows"] > 0, 15,
           "as linhas do detalhe")
    for ending in ("xlsx", "csv"):
        path = s.work / f"detalhe.{ending}"
        try:
            pick(s, s.widget(s.window(detail["title"]), path=r".*btnExportar"),
                 r"Planilha Excel \(XLSX\)\.\.\." if ending == "xlsx" else r"Texto CSV\.\.\.")
            s.save_as(path)
            if ending == "xlsx":
                rows = workbook_rows(path)
            else:
                text = path.read_bytes()
                check(text.startswith(b"\xef\xbb\xbf"), "detalhe.csv: sem BOM")
                rows = [[number(c) if CSV_NUMBER.match(c.strip()) else c for c in r]
                        for r in csv.reader(text.decode("utf-8-sig").splitlines(), delimiter=";")]
            check_rows(path.name, titles, reference["rows"], rows)
        except JourneyError as e:
            failures.append(str(e))
    s.key_to(s.window(re.escape(detail["title"])), "Escape")
    s.wait_no_window(re.escape(detail["title"]))


def filtered_export(s, date, failures):
    """Rows filtered in the window are written under their own total, not the period's."""
    reference = lumeto(s, "drill", "Label3", "--date", date)
    titles = [c["title"] for c in reference["columns"]]
    column = titles.index("Fabricante")
    maker = reference["rows"][0][column]
    rows = [r for r in reference["rows"] if r[column].upper() == maker.upper()]
    s.click(s.board_figure("Label3"))
    detail = s.wait_window(re.escape(reference["title"]))
    title = re.escape(detail["title"])
    s.wait(lambda: s.widget(s.window(title), path=r".*DBGrid1")["rows"] > 0, 15,
           "as linhas do detalhe")
    try:
        header = s.widget(detail, cls="QHeaderView")
        section = next(c for c in header["sections"] if c["text"] == "Fabricante")
        x, y, w, h = section["rect"]
        s.click_at(x + w // 2, y + h // 2)
        pick_open(s, r"Filtro.*")
        pick_open(s, r"É Igual a.*")
        s.wait(lambda: s.widget(s.window(title), path=r"Panel1/Edit1"), 10, "a caixa do filtro")
        s.type(maker)
        s.key("Return")
        s.wait(lambda: s.widget(s.window(title), path=r".*DBGrid1")["rows"] == len(rows), 10,
               f"a grade mostrar as {len(rows)} linhas de {maker}")
        path = s.work / "detalhe-filtrado.csv"
        pick(s, s.widget(s.window(title), path=r".*btnExportar"), r"Texto CSV\.\.\.")
        s.save_as(path)
        got = [[number(c) if CSV_NUMBER.match(c.strip()) else c for c in r]
               for r in csv.reader(path.read_text(encoding="utf-8-sig").splitlines(),
                                   delimiter=";")]
        check_rows(path.name, titles, rows, got)
    except JourneyError as e:
        failures.append(str(e))
    s.key_to(s.window(title), "Escape")
    s.wait_no_window(title)


def pick_open(s, action):
    """Chooses `action` in a menu already open."""
    item = s.wait(lambda: next((a for w in s.windows() if w["class"] == "QMenu"
                                for a in w["actions"] if re.fullmatch(action, a["text"])), None),
                  10, f"o item '{action}'")
    s.click(item)


def numbers_in(rows):
    return [round(c, 2) for r in rows for c in r
            if isinstance(c, (int, float)) and not isinstance(c, bool)]


def board_export(s, date, failures):
    figures = lumeto(s, "board", "--date", date)
    board = {number(f["text"]) for f in figures.values() if NUMBER.match(f["text"])}
    # The tool's page of the same date: the cells the window's file must hold.
    tool = s.out / "balancete-lumeto.xlsx"
    env = dict(s.env, KRV_INI=str(s.out / "KRV.ini"), VELMORA_PASSWORD=PASSWORD,
               LUMETO_LOCALE="pt_BR")
    subprocess.run([str(s.build / "tools/lumeto/lumeto"), "export", "--date", date, "--format",
                    "xlsx", "-o", str(tool)], env=env, check=True, capture_output=True)
    expected = {(i, j): round(c, 2) for i, r in enumerate(workbook_rows(tool))
                for j, c in enumerate(r) if isinstance(c, (int, float))}
    check(len(board & set(expected.values())) > 100,
          "balancete-lumeto.xlsx: as figuras do quadro não estão na página")
    s.click(s.widget(s.board(), path=r".*/SpeedButton1"))
    preview = s.wait_window(r"Visualizar - .*")
    path = s.work / "balancete.xlsx"
    try:
        pick(s, s.widget(preview, path=r"(.*/)?pbExport"), r"Exportar para Excel 2007 \(XLSX\)")
        s.save_as(path)
        rows = workbook_rows(path)
        got = {(i, j): round(c, 2) for i, r in enumerate(rows) for j, c in enumerate(r)
               if isinstance(c, (int, float))}
        wrong = [(cell, v, got.get(cell)) for cell, v in expected.items() if got.get(cell) != v]
        check(not wrong and len(got) == len(expected),
              f"balancete.xlsx: {len(wrong)} de {len(expected)} números diferem da página de "
              f"lumeto export (linha, coluna, esperado, lido): {wrong[:5]}")
    except JourneyError as e:
        failures.append(str(e))
    s.key_to(s.window(r"Visualizar - .*"), "Escape")
    s.wait_no_window(r"Visualizar - .*")


def stores_export(s, date, failures):
    reference = lumeto(s, "stores", "--date", date)
    s.click(s.widget(s.board(), path=r".*/SpeedButton3"))
    window = s.wait_window(r"Lojas lado a lado")
    path = s.work / "lojas.xlsx"
    try:
        s.click(s.widget(window, path=r"(.*/)?btnExportar"))
        s.save_as(path)
        rows = workbook_rows(path)
        for want in reference["rows"]:
            texts = want["values"] + [want["chain"]]
            if not all(NUMBER.match(t) for t in texts):
                continue
            values = [number(t) for t in texts]
            check(any(numbers_in([r]) == values for r in rows),
                  f"lojas.xlsx: a linha {want['section']} / {want['caption']} ({want['label']}) "
                  f"não tem os números {texts}")
    except JourneyError as e:
        failures.append(str(e))
    s.key_to(s.window(r"Lojas lado a lado"), "Escape")
    s.wait_no_window(r"Lojas lado a lado")


def journey():
    failures = []
    with Session("exportacoes", ADDR) as s:
        day = s.shown_date(s.date_box(s.board(), r".*/Dt1"))
        date = f"{day.year}-{day.month}-{day.day}"
        for step in (detail_exports, board_export, stores_export):
            try:
                step(s, date, failures)
            except JourneyError as e:
                failures.append(f"{step.__name__}: {e}")
    check(not failures, "exportações:\n  " + "\n  ".join(failures))


if __name__ == "__main__":
    run(journey)
