"""The board opened while the service is down shows the records stored on an
earlier opening, marked as stored ("Dados guardados em ... — serviço
indisponível"), with Imprimir and Lojas on; the print's header says so too."""

import os
import re
import subprocess
from pathlib import Path

import openpyxl

from harness import Session, check, run
from journey_exports import pick

ADDR = "127.0.0.177"
NAME = "quadro-guardado"
STORED = re.compile(r"Dados guardados em \d\d/\d\d/\d{4} \d\d:\d\d — serviço indisponível")


def figures(board):
    return {w["name"]: w["text"] for w in board["widgets"]
            if "/SCContent/" in w["path"] and re.fullmatch(r"Label\d+", w["name"])
            and w.get("accessibleName")}


def notice(s, board):
    label = s.widget(board, path=r".*/lblFalha")
    return label.get("toolTip", "") if label["visible"] else ""


def journey():
    store = Path(os.environ["JOURNEY_BUILD"]) / "journeys" / f"{NAME}-registros"
    subprocess.run(["rm", "-rf", str(store)], check=True)
    os.environ["LUMETO_RECORD_STORE"] = str(store)
    with Session(NAME, ADDR) as s:
        good = figures(s.board())
        stamp = s.board_figure("Label141")["text"]
        check(good.get("Label3") not in (None, "", "0,00"),
              f"o quadro abriu sem figuras: Label3 = {good.get('Label3')!r}")

        s.stop("host")
        s.stop("service")
        s.start_host()
        board = s.wait(lambda: (lambda b: b if STORED.search(notice(s, b)) else None)(s.board()),
                       30, "o quadro dizer que mostra os dados guardados")
        s.screenshot("guardado.png")
        check(figures(board) == good, "os dados guardados não são os da abertura anterior")
        check(s.board_figure("Label141")["text"] == stamp,
              "o carimbo 'Calculado em' mudou nos dados guardados")
        for name in ("SpeedButton1", "SpeedButton3"):
            button = s.widget(board, path=rf".*/{name}")
            check(button["enabled"], f"'{button['text']}' desligado sobre os dados guardados")

        # The print of that board says so in its header, as a reader of its workbook finds.
        s.click(s.widget(board, path=r".*/SpeedButton1"))
        preview = s.wait_window(r"Visualizar - .*")
        s.screenshot("guardado-impressao.png")
        path = s.work / "guardado.xlsx"
        pick(s, s.widget(preview, path=r"(.*/)?pbExport"), r"Exportar para Excel 2007 \(XLSX\)")
        s.save_as(path)
        cells = [str(c) for row in openpyxl.load_workbook(path).worksheets[0].iter_rows(
            values_only=True) for c in row if c is not None]
        check(any(STORED.fullmatch(c) for c in cells),
              f"guardado.xlsx não diz que os dados são guardados: {cells[:8]}")
        s.key_to(s.window(r"Visualizar - .*"), "Escape")
        s.wait_no_window(r"Visualizar - .*")


if __name__ == "__main__":
    run(journey)
