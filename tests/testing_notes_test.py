#!/usr/bin/env python3
"""Checks that testing_notes.py (first argument) fills the testing notes'
template (second argument) from the logs of a run: each wing's minutes summed
from its steps, .ci/run's from both releases' whole runs, each test's seconds
under its build with the build's prefix taken off, and a missing log refused."""
import os
import subprocess
import sys
import tempfile

notes_script, template = sys.argv[1:3]
PRESETS = ["default", "asan", "release", "windows", "arm64"]


def write_run(folder, release, seconds, total, root=None):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "timings.tsv"), "w", encoding="utf-8") as timings:
        timings.write(f"measured\t2026-05-06T07:08:09Z\nrelease\t{release}\ncpus\t2\ncpu\tSome CPU\n")
        for step in ["lint", "build default", "test default", "build asan", "test asan",
                     "build release", "test release", "build platforms", "test windows",
                     "test arm64"]:
            timings.write(f"step\t{step}\t{seconds}\n")
        timings.write(f"total\t{total}\n")
        if root is not None:
            timings.write(f"root\t{root}\n")
    for preset in PRESETS:
        name = {"windows": "windows.Menu.Chooses", "arm64": "arm64.Menu.Chooses"}.get(preset, "Menu.Chooses")
        name += "  # GetParam() = Openbox"
        with open(os.path.join(folder, f"ctest-{preset}.xml"), "w", encoding="utf-8") as report:
            report.write(f'<testsuite tests="1"><testcase name="{name}" time="{PRESETS.index(preset) + 1.25}"/>'
                         + ('<testcase name="Lint.Reports" time="2.5"/>' if preset == "default" else "")
                         + "</testsuite>")


def run(logs):
    out = os.path.join(logs, "notes.md")
    done = subprocess.run([sys.executable, notes_script, logs, template, out], capture_output=True, text=True)
    return done, (open(out, encoding="utf-8").read() if done.returncode == 0 else "")


with tempfile.TemporaryDirectory() as logs:
    write_run(logs, "Debian GNU/Linux 12 (bookworm)", 60, 1800)
    write_run(os.path.join(logs, "trixie"), "Debian GNU/Linux 13 (trixie)", 120, 2700, root=3000)
    done, notes = run(logs)
    assert done.returncode == 0, done.stderr
    expected = [
        "2026-05-06", "2 cores (Some CPU)",
        # eight steps of a minute, and of two, for the program's wing; two for the release's
        "| 8 min | 16 min |", "| 2 min | 4 min |",
        "| 30 min | 50 min |", "80 min",  # each whole run, the root's with its making, and both
        "| `Menu.Chooses` | 1.2 | 2.2 | 4.2 | 5.2 | 3.2 |",
        "| `Lint.Reports` | 2.5 | — | — | — | — |",
    ]
    for text in expected:
        assert text in notes, f"{text!r} not in the notes:\n{notes}"
    assert "windows.Menu" not in notes and "${" not in notes, notes

    os.remove(os.path.join(logs, "trixie", "ctest-arm64.xml"))
    os.remove(os.path.join(logs, "ctest-arm64.xml"))
    done, _ = run(logs)
    assert done.returncode != 0 and "ctest-arm64.xml" in done.stderr, done.stderr
print("the testing notes take every figure from the logs")
