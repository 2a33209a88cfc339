#!/usr/bin/env python3
"""Checks scripts/check-layering itself, in copies of the tree: it passes on
the tree as it is, and with a wrong include planted in every folder that
holds sources it names each planted file and nothing else; the includes the
layers allow, planted beside them, it lets through.

    tests/check_layering_test.py
"""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCES = (".h", ".cpp", ".rc", ".in")

# (folder, include, allowed): the layers as the tests hold them, apart from
# the check's own rules. Every folder with sources has a wrong include here.
CASES = [
    ("text", "core/batch_run.h", False),
    ("text/tests", "core/batch_run.h", False),
    ("text/tests", "testing/temp_folder.h", True),
    ("geometry", "text/unicode_text.h", False),
    ("testing", "core/batch_run.h", False),
    ("testing/tests", "core/batch_run.h", False),
    ("testing/tests", "testing/case_names.h", True),
    ("core", "testing/temp_folder.h", False),
    ("core", "geometry/span.h", False),
    ("core", "core/tests/test_support.h", False),
    ("core", "../ui/lockvane_dlg.h", False),
    ("core", "text/unicode_text.h", True),
    ("core/tests", "ui/lockvane_dlg.h", False),
    ("core/tests", "settings/tests/settings_store_fixture.h", False),
    ("core/tests", "testing/temp_folder.h", True),
    ("core/tests", "text/unicode_text.h", True),
    ("settings", "framework/win_app.h", False),
    ("settings", "geometry/screen_rect.h", True),
    ("settings/tests", "core/tests/test_support.h", False),
    ("framework/rules", "framework/win_app.h", False),
    ("framework/rules/tests", "framework/win_app.h", False),
    ("framework", "core/batch_run.h", False),
    ("framework", "settings/settings_key.h", False),
    ("framework", "framework/rules/centring.h", True),
    ("framework/tests", "core/batch_run.h", False),
    ("framework/tests", "testing/temp_folder.h", True),
    ("ui/rules", "ui/lockvane_dlg.h", False),
    ("ui/rules", "framework/dialog.h", False),
    ("ui/rules/tests", "ui/tests/wine_harness.h", False),
    ("ui/res", "ui/lockvane_dlg.h", False),
    ("ui/res", "lockvane/version.h", True),
    ("ui/res/tests", "ui/lockvane_dlg.h", False),
    ("ui", "app/lockvane_app.h", False),
    ("ui", "cli/console.h", False),
    ("ui", "ui/res/resource.h", True),
    ("ui", "settings/settings_key.h", True),
    ("ui/tests", "app/lockvane_app.h", False),
    ("ui/tests", "core/tests/test_support.h", True),
    ("ui/tests", "settings/tests/settings_key_cleanup.h", True),
    ("ui/bench", "cli/console.h", False),
    ("ui/bench", "ui/tests/wine_harness.h", True),
    ("cli", "ui/lockvane_dlg.h", False),
    ("cli", "framework/dll_search.h", True),
    ("cli", "app/lockvane_app.h", False),
    ("cli", "settings/settings_key.h", False),
    ("cli", "text/unicode_text.h", True),
    ("cli/tests", "ui/lockvane_dlg.h", False),
    ("cli/tests", "cli/console.h", True),
    ("app", "cli/console.h", False),
    ("app", "ui/lockvane_dlg.h", True),
    ("app/tests", "cli/console.h", False),
    ("app/tests", "ui/res/resource.h", True),
    ("bench", "ui/lockvane_dlg.h", False),
    ("e2e/driver", "core/batch_run.h", False),
    ("e2e/probe", "ui/res/resource.h", False),
    ("e2e/scanner", "core/platform_files.h", False),
    ("cmake", "core/batch_run.h", False),
]
# A new folder that no rule covers is refused as a whole, whatever it includes.
UNRULED = "tools/new"

failures = []


checked = 0


def check(ok, what):
    global checked
    checked += 1
    if not ok:
        print("FAIL  " + what)
        failures.append(what)


def copy_tree(into: Path) -> Path:
    tree = into / "tree"
    shutil.copytree(ROOT, tree, symlinks=True,
                    ignore=shutil.ignore_patterns("build", ".git", "__pycache__"))
    return tree


def run_check(tree: Path):
    return subprocess.run([str(tree / "scripts" / "check-layering")], text=True,
                          capture_output=True, timeout=60)


def plant(tree: Path, folder: str, number: int, include: str) -> str:
    name = f"{folder}/planted_{number}.cpp"
    (tree / folder).mkdir(parents=True, exist_ok=True)
    (tree / name).write_text(f'// planted\n#include "{include}"\n')
    return name


def folders_with_sources(tree: Path):
    return {str(path.parent.relative_to(tree)) for path in tree.rglob("*")
            if path.suffix in SOURCES and path.is_file()}


def main():
    with tempfile.TemporaryDirectory() as scratch:
        tree = copy_tree(Path(scratch))
        clean = run_check(tree)
        check(clean.returncode == 0 and clean.stderr == "",
              f"the tree as it is passes ({clean.stderr.strip()})")

        planted_in = {folder for folder, _, allowed in CASES if not allowed}
        for folder in sorted(folders_with_sources(tree) - planted_in):
            check(False, f"{folder}/ has sources but no wrong include planted here")

        planted = []
        for number, (folder, include, allowed) in enumerate(CASES):
            planted.append((plant(tree, folder, number, include), include, allowed))
        plant(tree, UNRULED, 0, "text/unicode_text.h")
        dirty = run_check(tree)
        check(dirty.returncode != 0, "with the wrong includes planted the check fails")
        for name, include, allowed in planted:
            named = re.search(rf"^{re.escape(name)}:2: ", dirty.stderr, re.M) is not None
            if allowed:
                check(not named, f"{name} may include {include}")
            else:
                check(named, f"{name} may not include {include}, and the check says so")
        check(re.search(rf"^{UNRULED}/: no layering rule", dirty.stderr, re.M) is not None,
              f"{UNRULED}/, which no rule covers, is named")

    if failures:
        print(f"{len(failures)} of the layering check's {checked} cases failed")
        return 1
    print(f"the layering check passed its {checked} cases")
    return 0


if __name__ == "__main__":
    sys.exit(main())
