"""Rows filtered in the detail window by mouse and keyboard are exported under
their own total: the CSV read back holds exactly the rows of that maker from
lumeto's reply, and after them their sum, not only the period's total."""

from harness import Session, check, run
from journey_exports import filtered_export

ADDR = "127.0.0.176"


def journey():
    failures = []
    with Session("filtrado", ADDR) as s:
        day = s.shown_date(s.date_box(s.board(), r".*/Dt1"))
        filtered_export(s, f"{day.year}-{day.month}-{day.day}", failures)
    check(not failures, "exportação filtrada:\n  " + "\n  ".join(failures))


if __name__ == "__main__":
    run(journey)
