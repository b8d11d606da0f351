"""The board as it opens, while the service holds its first reply: no figure
(no 0,00 a user could take for a balance), no live link, Imprimir and Lojas
off and saying the board is loading; once the reply comes, the figures and
the links arrive. Screenshots of both are kept under journeys/primeira-carga."""

import re
import time

from harness import Session, check, run

ADDR = "127.0.0.178"
# Every request waits this long at the service: the connection test, then the balance.
HOLD_MS = 3000
LOADING = "Carregando os dados do balancete…"
HAND = 13  # Qt::PointingHandCursor


def loaded(board):
    stamp = Session.widget(board, path=r".*/Label141")
    return stamp is not None and re.match(r"Calculado em: \d", stamp.get("text", ""))


def board_labels(board):
    return [w for w in board["widgets"]
            if "/SCContent/" in w["path"] and re.fullmatch(r"Label\d+", w["name"])]


def check_loading(s, board):
    zeros = [w["name"] for w in board["widgets"] if w.get("text", "").strip() == "0,00"]
    check(not zeros, f"antes da primeira carga o quadro mostra 0,00 em {len(zeros)} rótulos: "
                     f"{zeros[:5]}")
    numbers = [(w["name"], w["text"]) for w in board_labels(board)
               if w.get("accessibleName") and re.search(r"\d", w.get("text", ""))]
    check(not numbers, f"antes da primeira carga o quadro mostra figuras: {numbers[:5]}")
    links = [w["name"] for w in board_labels(board) if w["underline"] or w["cursor"] == HAND]
    check(not links, f"antes da primeira carga {len(links)} vínculos seguem sublinhados ou com a "
                     f"mãozinha: {links[:5]}")
    for name in ("SpeedButton1", "SpeedButton3"):
        button = s.widget(board, path=rf".*/{name}")
        check(not button["enabled"] and button.get("toolTip") == LOADING,
              f"antes da primeira carga '{button['text']}' segue ativo ou não diz por quê "
              f"(ativo: {button['enabled']}, dica: {button.get('toolTip')!r})")


def journey():
    with Session("primeira-carga", ADDR, service_args=["--latency-ms", str(HOLD_MS)],
                 loaded=False) as s:
        # The connection test is answered (the log writes a request once answered):
        # from then on the service holds the balance reply.
        s.wait(lambda: [r for r in s.requests() if not r.startswith("balancete")], 20,
               "o teste de conexão ser respondido")
        held = 0
        end = time.monotonic() + 30
        while True:
            check(time.monotonic() < end, "o quadro não carregou em 30 s")
            board = s.board(s.dump())
            if board is None:
                continue
            if loaded(board):
                break
            check_loading(s, board)
            if held == 0:
                s.screenshot("carregando.png")
            held += 1
        check(held > 0, "o quadro não foi visto enquanto o serviço segurava a resposta")
        check(any(r.startswith("balancete/") for r in s.requests()),
              "o quadro carregou sem o pedido do balancete")
        s.screenshot("carregado.png")

        label3 = s.widget(board, path=r".*/SCContent/Label3")
        check(re.search(r"\d", label3["text"]) and label3["underline"] and label3["cursor"] == HAND,
              f"depois da carga Entradas não é um vínculo com figura: {label3}")
        for name in ("SpeedButton1", "SpeedButton3"):
            button = s.widget(board, path=rf".*/{name}")
            check(button["enabled"] and button.get("toolTip") != LOADING,
                  f"depois da carga '{button['text']}' segue desligado")


if __name__ == "__main__":
    run(journey)
