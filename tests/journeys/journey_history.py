"""A figure over time as a manager asks for it: the context menu of "Total Loja"
on the board, "Histórico de Total Loja…", 30 days; every day asked of the
service once; the chart and table drawn (screenshot kept); Exportar to XLSX
read back by openpyxl, every cent and date matched against `lumeto history`
for the same store and days; then 365 days, slowed by the service, stopped
with Esc: the window stays with the days that came; Esc again closes it."""

import datetime
import re

import openpyxl

from harness import Session, check, lumeto, run

ADDR = "127.0.0.243"
TITLE = r"Histórico — Faturamento › Total Loja"


def journey():
    # Each request takes 40 ms: a year takes seconds, time enough for an Esc.
    with Session("history", ADDR, service_args=["--latency-ms", "40"]) as s:
        s.click(s.board_figure("Label106"), button=3)
        item = s.wait(lambda: next((a for w in s.windows() if w["class"] == "QMenu"
                                    for a in w["actions"] if a["text"].startswith("Histórico")),
                                   None), 10, "o menu da figura")
        check(item["text"] == "Histórico de Total Loja…\tCtrl+H" or
              item["text"] == "Histórico de Total Loja…", f"item do menu: {item['text']!r}")
        s.click(item)
        window = s.wait_window(TITLE)
        end = s.shown_date(s.date_box(window, r".*dtAte"))

        mark = s.log_mark()
        s.click(s.widget(window, path=r".*btn30"))
        s.wait(lambda: s.widget(s.window(TITLE), path=r".*lblProgresso")["text"].startswith(
            "30 de 30 dias"), 60, "os 30 dias chegarem")
        days = [end - datetime.timedelta(days=n) for n in range(29, -1, -1)]
        asked = [r for r in s.requests(mark) if r.startswith("balancete/")]
        want = sorted(f"balancete/{d.year}-{d.month}-{d.day}" for d in days)
        check(sorted(asked) == want, f"pedidos ao serviço: {sorted(asked)[:5]}... ({len(asked)})")
        window = s.window(TITLE)
        grid = s.widget(window, path=r".*DBGrid1")
        check(grid["rows"] == 30, f"a tabela tem {grid['rows']} linhas")
        s.screenshot("historico.png")

        path = s.work / "historico.xlsx"
        s.click(s.widget(window, path=r".*btnExportar"))
        dialog = s.save_dialog()
        proposed = s.widget(dialog, path=r"(.*/)?fileNameEdit")["text"]
        check(re.fullmatch(r"Histórico - Faturamento - Total Loja - Arvela - "
                           r"\d\d-\d\d-\d{4} a \d\d-\d\d-\d{4}\.xlsx", proposed),
              f"nome proposto: {proposed!r}")
        s.save_as(path, dialog=dialog)
        first, last = days[0], days[-1]
        reference = lumeto(s, "history", "--figure", "Label106", "--from",
                           f"{first.year}-{first.month}-{first.day}", "--to",
                           f"{last.year}-{last.month}-{last.day}", "--store", "arvela")
        rows = [list(r) for r in openpyxl.load_workbook(path).worksheets[0].iter_rows(
            values_only=True)]
        head = next(i for i, r in enumerate(rows) if r[0] == "Data")
        check(rows[head][1:3] == ["Arvela", "Rede"], f"títulos: {rows[head]}")
        body = rows[head + 1:head + 31]
        check(len(body) == 30, f"{len(body)} linhas no arquivo")
        for i, row in enumerate(body):
            check(isinstance(row[0], datetime.datetime) and row[0].date() == days[i],
                  f"linha {i + 1}: data {row[0]!r}, esperado {days[i]}")
            for column, values in ((1, reference["stores"]["ARVELA"]), (2, reference["rede"])):
                want = values[i]
                got = row[column]
                check((want is None and got is None) or
                      (isinstance(got, (int, float)) and round(got, 2) == round(want, 2)),
                      f"linha {i + 1}, coluna {column}: lido {got!r}, esperado {want!r}")

        def progress():
            return s.widget(s.window(TITLE), path=r".*lblProgresso")["text"]

        s.click(s.widget(s.window(TITLE), path=r".*btn365"))
        s.wait(lambda: re.match(r"Buscando\.\.\. \d+ de 365 dias", progress()), 30,
               "a busca dos 365 dias começar")
        s.key_to(s.window(TITLE), "Escape")
        s.wait(lambda: progress().startswith("Busca cancelada: "), 30, "a busca parar")
        done = int(re.match(r"Busca cancelada: (\d+) de 365 dias", progress())[1])
        check(0 < done < 365, f"{done} dias buscados antes do Esc")
        window = s.window(TITLE)
        check(window is not None, "o Esc da busca fechou a janela")
        check(s.widget(window, path=r".*DBGrid1")["rows"] == 365, "a tabela não tem os 365 dias")
        s.screenshot("historico-cancelado.png")

        s.key_to(s.window(TITLE), "Escape")
        s.wait_no_window(TITLE)


if __name__ == "__main__":
    run(journey)
