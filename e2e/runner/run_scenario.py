#!/usr/bin/env python3
"""Runs one end-to-end scenario against a real Windows program under Wine.

Exit codes: 0 passed, 1 failed, 77 cannot work under Wine (the reason is
printed). Everything a scenario leaves (log, screenshots) is under
<work>/<scenario>/; the latest screenshots are also copied to <work>/.
"""

import argparse
import re
import shutil
import sys
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from driver_client import ScenarioFailure  # noqa: E402
from scenarios import SCENARIOS, ScenarioSkipped  # noqa: E402
from wine_session import WineSession  # noqa: E402

SKIP = 77


def version_from_header(header: Path) -> str:
    """The version text the build wrote into its lockvane/version.h."""
    found = re.search(r'#define LOCKVANE_VERSION_TEXT "([^"]*)"', header.read_text())
    if found is None:
        raise SystemExit(f"{header} gives no LOCKVANE_VERSION_TEXT")
    return found.group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--list", action="store_true",
                        help="print the scenarios' names, one a line, and run nothing")
    parser.add_argument("--describe", action="store_true",
                        help="print each scenario with what it does, and run nothing")
    parser.add_argument("--work", type=Path)
    parser.add_argument("--driver", type=Path)
    parser.add_argument("--scanner", type=Path,
                        help="lkvscan.exe, the other program that holds a finished file")
    parser.add_argument("--program", type=Path)
    parser.add_argument("--version-header", type=Path,
                        help="the build's lockvane/version.h")
    parser.add_argument("--scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--budget", type=int, default=180,
                        help="seconds the whole scenario may take, its ending aside")
    args = parser.parse_args()
    if args.list:
        print("\n".join(SCENARIOS))
        return 0
    if args.describe:
        for name, scenario in SCENARIOS.items():
            print(f"e2e_{name}\n    " + " ".join((scenario.__doc__ or "").split()) + "\n")
        return 0
    missing = [name for name in ("work", "driver", "program", "version_header", "scenario") if getattr(args, name) is None]
    if missing:
        parser.error("the following arguments are required: " + ", ".join("--" + m.replace("_", "-") for m in missing))
    args.work, args.driver = args.work.resolve(), args.driver.resolve()
    version = version_from_header(args.version_header)

    started = time.monotonic()
    args.work.mkdir(parents=True, exist_ok=True)
    log_path = args.work / f"{args.scenario}.log"
    with open(log_path, "w") as log_file:
        def log(line):
            stamp = f"{time.monotonic() - started:7.2f}"
            log_file.write(f"{stamp} {line}\n")
            log_file.flush()

        outcome, message = 0, "passed"
        try:
            with WineSession(args.work, args.scenario, args.driver, log, args.budget) as session:
                session.program_version = version
                session.scanner_exe = args.scanner.resolve() if args.scanner else None
                SCENARIOS[args.scenario](session, args.program.resolve())
                for shot in session.screenshots.glob("*.png"):
                    shutil.copy(shot, args.work / shot.name)
        except ScenarioSkipped as skipped:
            outcome, message = SKIP, f"skipped: {skipped}"
        except ScenarioFailure as failure:
            outcome, message = 1, f"FAILED: {failure}"
            log(traceback.format_exc())
        except Exception:  # a fault of the runner itself fails the scenario too
            outcome, message = 1, "FAILED: " + traceback.format_exc()
        log(message)
    print(f"{args.scenario}: {message} ({time.monotonic() - started:.1f} s; log {log_path})")
    if outcome == 1:
        print(log_path.read_text()[-6000:])
    return outcome


if __name__ == "__main__":
    sys.exit(main())
