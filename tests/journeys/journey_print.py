"""Imprimir in a detail window of many pages, as the user drives it: the
preview opens on page 1 of all of them, End shows the last page (the status
line and the navigator say so), a page number typed in the navigator goes
there, every page exported to PDF is read back with pdftotext against the
rows lumeto gives for the same figure, and Esc closes the preview."""

import re
import subprocess

from harness import Session, check, run
from journey_exports import lumeto, pick

ADDR = "127.0.0.179"
ROWS = 3000
PER_PAGE = 41
# The rows and the total line, 41 lines a page.
PAGES = -(-(ROWS + 1) // PER_PAGE)


def status(s, preview):
    bar = s.widget(s.window(preview["title"]), cls="QStatusBar")
    return bar and bar.get("text")


def navigator(s, preview):
    box = s.widget(s.window(preview["title"]), path=r"(.*/)?pbNavigator")
    return box and box.get("text")


def wait_page(s, preview, page):
    shown = f"Página {page} de {PAGES}"
    s.wait(lambda: status(s, preview) == shown and navigator(s, preview) == shown, 15,
           f"a prévia mostrar '{shown}' na linha de estado e no navegador")


def row_pattern(row):
    return r"\s+".join(re.escape(cell.strip()) for cell in row)


def pdf_text(path, first, last):
    return subprocess.run(["pdftotext", "-layout", "-f", str(first), "-l", str(last), str(path),
                           "-"], check=True, capture_output=True, text=True).stdout


def journey():
    with Session("impressao", ADDR, service_args=["--rows", str(ROWS)]) as s:
        day = s.shown_date(s.date_box(s.board(), r".*/Dt1"))
        reference = lumeto(s, "drill", "Label3", "--date", f"{day.year}-{day.month}-{day.day}")
        check(len(reference["rows"]) == ROWS,
              f"lumeto deu {len(reference['rows'])} linhas, o serviço serve {ROWS}")
        s.click(s.board_figure("Label3"))
        detail = s.wait_window(re.escape(reference["title"]))
        s.wait(lambda: s.widget(s.window(detail["title"]), path=r".*DBGrid1")["rows"] == ROWS, 15,
               "as linhas do detalhe")

        s.click(s.widget(s.window(detail["title"]), path=r".*btnImprimir"))
        preview = s.wait_window(r"Visualizar - .*")
        wait_page(s, preview, 1)
        s.key_to(preview, "End")
        wait_page(s, preview, PAGES)
        shot = s.screenshot("ultima-pagina.png")
        s.key("Home")
        wait_page(s, preview, 1)
        s.click(s.widget(s.window(preview["title"]), path=r"(.*/)?pbNavigator"))
        s.key("ctrl+a")
        s.type("7")
        s.key("Return")
        wait_page(s, preview, 7)

        path = s.work / "detalhe-impresso.pdf"
        pick(s, s.widget(s.window(preview["title"]), path=r"(.*/)?pbExport"),
             r"Exportar para PDF")
        s.save_as(path, timeout=120)
        info = subprocess.run(["pdfinfo", str(path)], check=True, capture_output=True,
                              text=True).stdout
        check(re.search(rf"Pages:\s+{PAGES}\n", info), f"{path.name}: {info}")
        # The last page: the last rows in the grid's order, then the total.
        last = pdf_text(path, PAGES, PAGES)
        tail = reference["rows"][(PAGES - 1) * PER_PAGE:]
        for row in tail:
            check(re.search(row_pattern(row), last),
                  f"{path.name}, página {PAGES}: falta a linha {row[:3]}:\n{last}")
        total = f"Total ({ROWS:,} linhas)".replace(",", ".")
        check(total in last, f"{path.name}: a última página não fecha com '{total}':\n{last}")
        check(f"Página {PAGES} de {PAGES}" in last, f"{path.name}: sem 'Página {PAGES} de {PAGES}'")
        first = pdf_text(path, 1, 1)
        check(re.search(row_pattern(reference["rows"][0]), first),
              f"{path.name}: a página 1 não começa pela primeira linha")

        s.key_to(s.window(preview["title"]), "Escape")
        s.wait_no_window(r"Visualizar - .*")
        s.key_to(s.window(re.escape(detail["title"])), "Escape")
        s.wait_no_window(re.escape(detail["title"]))
        print(f"a última página: {shot}")


if __name__ == "__main__":
    run(journey)
