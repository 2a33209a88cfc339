#!/usr/bin/env python3
"""Fails when a test of the build has no time bound of its own, or one
above the limit: a test that hangs has to fail within its bound rather than
hold the whole run until ctest's default of 1500 s.

    time_bounds.py --ctest CTEST --build-dir DIR --limit SECONDS
"""

import argparse
import json
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--limit", type=float, required=True)
    args = parser.parse_args()

    listing = subprocess.run([args.ctest, "--show-only=json-v1", "--test-dir", args.build_dir],
                             capture_output=True, text=True, check=True, timeout=60)
    tests = json.loads(listing.stdout)["tests"]
    unbounded = []
    for test in tests:
        properties = {item["name"]: item["value"] for item in test.get("properties", [])}
        timeout = float(properties.get("TIMEOUT", 0))
        if not 0 < timeout <= args.limit:
            unbounded.append(f"{test['name']}: TIMEOUT {properties.get('TIMEOUT', 'not set')}")
    for line in unbounded:
        print(line)
    print(f"{len(tests) - len(unbounded)} of {len(tests)} tests bounded within {args.limit:g} s")
    return 1 if unbounded or not tests else 0


if __name__ == "__main__":
    sys.exit(main())
