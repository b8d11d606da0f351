"""The window journeys that matter on Windows, run against the installed
package under Wine (JOURNEY_HOST=wine; tests/windows/host-proof runs this
between installing and uninstalling): typed dates, exports read back cent by
cent, a short random sequence with every click answered, the board at
1024x768. One after another: they share the Wine session's display."""

import os
import sys
import time

os.environ["JOURNEY_HOST"] = "wine"
os.environ.setdefault("JOURNEY_STEPS", "25")

import journey_dates  # noqa: E402
import journey_exports  # noqa: E402
import journey_screens  # noqa: E402
import journey_sequence  # noqa: E402
from harness import JourneyError  # noqa: E402

JOURNEYS = [journey_dates, journey_exports, journey_sequence, journey_screens]


def main():
    only = sys.argv[1:]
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
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
