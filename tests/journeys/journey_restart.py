"""The service stops while the board is open: a refresh that fails must not
show a zero balance as true (the last good figures marked as old, or none,
with Imprimir and Lojas off and saying why); once the service is back,
Atualizar brings the figures back. Then the board opened while the service is
down: no figure, no link, Imprimir and Lojas off saying why, until Atualizar."""

import re

from harness import Session, check, run

ADDR = "127.0.0.174"
OLD = re.compile(r"(?i)falha ao atualizar")


def figures(board):
    return {w["name"]: w for w in board["widgets"]
            if "/SCContent/" in w["path"] and re.fullmatch(r"Label\d+", w["name"])
            and w.get("accessibleName")}


def marked(board):
    return next((w["text"] for w in board["widgets"] if OLD.search(w.get("text", ""))), None)


def refresh(s):
    s.click(s.widget(s.board(), path=r".*/SpeedButton2"))


def check_off(s, board):
    # A board without figures has no live link, and Imprimir and Lojas say why they are off.
    links = [n for n, w in figures(board).items() if w["cursor"] == 13 and w["enabled"]]
    check(not links, f"sem figuras, os vínculos seguem ativos: {links[:5]}")
    for name in ("SpeedButton1", "SpeedButton3"):
        button = s.widget(board, path=rf".*/{name}")
        check(not button["enabled"] and button.get("toolTip"),
              f"sem figuras, '{button['text']}' segue ativo ou não diz por quê "
              f"(ativo: {button['enabled']}, dica: {button.get('toolTip')!r})")


def journey():
    with Session("servico-parado", ADDR) as s:
        good = {n: w["text"] for n, w in figures(s.board()).items()}
        check(good.get("Label3") not in (None, "", "0,00"), f"o quadro abriu sem figuras: Label3 = {good.get('Label3')!r}")

        s.stop("service")
        refresh(s)
        board = s.wait(
            lambda: (lambda b: b if marked(b) or figures(b)["Label3"]["text"] != good["Label3"]
                     else None)(s.board()), 20, "o quadro mostrar a falha da atualização")
        s.screenshot("falha.png")
        shown = {n: w["text"] for n, w in figures(board).items()}
        note = marked(board)
        # Each figure is either the last good one, marked as old, or blank.
        false = [(n, t) for n, t in shown.items() if t.strip() and (t != good[n] or not note)]
        check(not false, f"depois da falha ({note or 'sem aviso'}), {len(false)} figuras mostram "
                         f"valores que não são os últimos bons: {false[:5]}")
        if not any(t.strip() for t in shown.values()):
            check_off(s, board)

        mark = s.log_mark()
        s.start_service()
        refresh(s)
        s.wait_request(mark, r"balancete/.*")
        back = s.wait(lambda: (lambda b: b if not marked(b) and {
            n: w["text"] for n, w in figures(b).items()} == good else None)(s.board()), 20,
            "as figuras voltarem depois de Atualizar")
        button = s.widget(back, path=r".*/SpeedButton1")
        check(button["enabled"], "Imprimir segue desligado depois da atualização")

        # Opened while the service is down, the board holds no good figures at all.
        s.stop("host")
        s.stop("service")
        s.start_host(loaded=False)
        # The opening's load is over once the board says it failed.
        board = s.wait(lambda: (lambda b: b if marked(b) else None)(s.board()), 30,
                       "o quadro dizer que a carga falhou")
        s.screenshot("aberto-sem-servico.png")
        shown = [(n, w["text"]) for n, w in figures(board).items() if w["text"].strip()]
        check(not shown, f"aberto sem o serviço, {len(shown)} figuras mostram valores: {shown[:5]}")
        check_off(s, board)
        mark = s.log_mark()
        s.start_service()
        refresh(s)
        s.wait_request(mark, r"balancete/.*")
        s.wait(lambda: {n: w["text"] for n, w in figures(s.board()).items()} == good, 20,
               "as figuras chegarem depois de Atualizar")


if __name__ == "__main__":
    run(journey)
