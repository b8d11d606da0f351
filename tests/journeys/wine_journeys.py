"""The window journeys that matter on Windows, run against the installed
package under Wine (JOURNEY_HOST=wine; tests/windows/host-proof runs this
between installing and uninstalling): typed dates, exports read back cent by
cent, a short random sequence with every click answered, the board at
1024x768. One after another: they share the Wine session's display.

The save dialogs are Qt's own for the length of the run: Wine's file dialog
drops typed keys now and then, and what the journeys prove is the module's."""

import os
import subprocess
import sys
import time

os.environ["JOURNEY_HOST"] = "wine"
os.environ.setdefault("JOURNEY_STEPS", "25")

import journey_dates  # noqa: E402
import journey_exports  # noqa: E402
import journey_screens  # noqa: E402
import journey_sequence  # noqa: E402
from harness import ROOT, JourneyError  # noqa: E402

JOURNEYS = [journey_dates, journey_exports, journey_sequence, journey_screens]


# Wine passes no QT_* variable of the Unix side on; the user's environment in
# the registry reaches every program.
QT_OPTION = ["HKCU\\Environment", "/v", "QT_QPA_PLATFORM"]


def reg(*args):
    subprocess.run([str(ROOT / "tests/windows/wine-run"), "reg", *args], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    only = sys.argv[1:]
    failed = 0
    reg("add", *QT_OPTION, "/d", "windows:dialogs=none", "/f")
    try:
        failed = run(only)
    finally:
        reg("delete", *QT_OPTION, "/f")
    sys.exit(1 if failed else 0)


def run(only):
    failed = 0
    for module in JOURNEYS:
        name = module.__name__.removeprefix("journey_")
        if only and name not in only:
            continue
        started = time.monotonic()
        try:
            module.journey()
            print(f"ok: jornada {name} sob o Wine ({time.monotonic() - started:.0f} s)", flush=True)
        except JourneyError as e:
            failed += 1
            print(f"FALHOU: jornada {name} sob o Wine: {e}", flush=True)
    return failed


if __name__ == "__main__":
    main()
