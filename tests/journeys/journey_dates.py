"""Typed dates load the date typed: in the board's two date boxes and in the
detail window's date filter (which starts inside the detail's period), typed
the Brazilian way with real keys; the service's log says which date was asked
for."""

import datetime
import re

from harness import JourneyError, Session, check, run

ADDR = "127.0.0.171"


def box(s, picker):
    return s.date_box(s.board(), rf".*/{picker}")


def click_day(s, picker):
    # The day is the box's first part: a click on it puts the cursor there.
    s.click(box(s, picker), dx=6)


def select_all(s, picker):
    s.click(box(s, picker))
    s.key("ctrl+a")


# (why, picker, how the box is entered, what is typed, the date the service must see)
CASES = [
    ("dia, barras e ano a partir do dia", "Dt1", click_day, "15/03/2019", "2019-3-15"),
    ("só dígitos a partir do dia", "Dt1", click_day, "14022018", "2018-2-14"),
    ("Ctrl+A e dígitos substituem o texto", "Dt1", select_all, "16042017", "2017-4-16"),
    ("Comparativo, com barras", "Dt2", click_day, "10/01/2019", "2019-1-10"),
]


def board_dates(s, failures):
    for why, picker, enter, typed, wanted in CASES:
        if picker == "Dt2" and not s.widget(s.board(), path=r".*/Dt2/checkBox")["checked"]:
            mark = s.log_mark()
            s.click(s.widget(s.board(), path=r".*/Dt2/checkBox"))
            # Checking the box loads both dates: wait for the second request.
            s.wait(lambda: len([r for r in s.requests(mark) if r.startswith("balancete/")]) >= 2,
                   15, "os dois pedidos do Comparativo")
        mark = s.log_mark()
        enter(s, picker)
        s.type(typed)
        s.key("Tab")
        try:
            s.wait_request(mark, rf"balancete/{wanted}", timeout=8)
        except JourneyError:
            failures.append(f"{picker} ({why}): digitado {typed}, o serviço recebeu "
                            f"{s.requests(mark)}, a caixa mostra '{box(s, picker)['text']}'")


def detail_date_filter(s, failures):
    # Outside comparison mode the detail's period is the month of Data do Cálculo.
    check_box = s.widget(s.board(), path=r".*/Dt2/checkBox")
    if check_box["checked"]:
        mark = s.log_mark()
        s.click(check_box)
        s.wait_request(mark, r"balancete/.*")
    mark = s.log_mark()
    # Vendas: its rows carry a date column.
    s.click(s.board_figure("Label6"))
    detail = s.wait_window(r"(?!KRV$).+")
    asked = s.wait_request(mark, r"balancete/detalhamento/.*")[0]
    first, last = (datetime.date(*map(int, d.split("-"))) for d in asked.split("/")[-2:])
    s.wait(lambda: s.widget(s.window(detail["title"]), path=r".*DBGrid1")["rows"] > 0, 15,
           "as linhas do detalhe")
    header = s.widget(detail, cls="QHeaderView")
    check(header is not None, "o detalhe não tem títulos de coluna")
    column = next((c for c in header["sections"] if re.fullmatch(r"(?i)data.*", c["text"])), None)
    check(column is not None,
          f"nenhuma coluna de data em {[c['text'] for c in header['sections']]}")
    x, y, w, h = column["rect"]
    s.click_at(x + w // 2, y + h // 2)
    menu = s.wait(lambda: next((w for w in s.windows() if w["class"] == "QMenu"), None), 10,
                  "o menu do título")
    sub = next(a for a in menu["actions"] if a["text"].startswith("Filtro"))
    s.click(sub)
    equal = s.wait(lambda: next((a for w in s.windows() if w["class"] == "QMenu"
                                 for a in w["actions"] if a["text"].startswith("É Igual")), None),
                   10, "o submenu Filtro")
    s.click(equal)
    data1 = s.wait(lambda: s.date_box(s.window(detail["title"]), r"(.*/)?Panel1/Data1"), 10,
                   "a caixa de data do filtro")
    start = s.shown_date(data1)
    if not first <= start <= last:
        failures.append(f"filtro de data do detalhe: começa em {start:%d/%m/%Y}, fora do "
                        f"período do detalhe ({first:%d/%m/%Y} a {last:%d/%m/%Y})")
    s.click(data1, dx=6)
    s.type("14/03/2019")
    s.key("Return")
    caption = s.wait(
        lambda: next((w["text"] for w in s.window(detail["title"])["widgets"]
                      if "FILTRO" in w.get("text", "")), None), 10, "o texto do filtro")
    if "14/03/2019" not in caption:
        failures.append(f"filtro de data do detalhe: digitado 14/03/2019, o filtro diz '{caption}'")
    s.key("Escape")
    s.wait_no_window(re.escape(detail["title"]))


def journey():
    failures = []
    with Session("datas", ADDR) as s:
        board_dates(s, failures)
        try:
            detail_date_filter(s, failures)
        except JourneyError as e:
            s.screenshot("filtro-de-data.png")
            failures.append(f"filtro de data do detalhe: {e}")
    check(not failures, "datas digitadas:\n  " + "\n  ".join(failures))


if __name__ == "__main__":
    run(journey)
