#!/usr/bin/env python3
"""Checks that testing_notes.py (first argument) fills the testing notes'
template (second argument) from the logs of a run: each wing, named by its
steps as they ran, with its minutes summed from them and rounded to the
nearest and its peak memory the most of theirs, .ci/run's from both releases'
whole runs, each test's seconds under its build with the build's prefix taken
off, the commit and what each run found as it started; and that a missing log,
runs of two commits, or runs of other steps, are refused."""
import os
import subprocess
import sys
import tempfile

notes_script, template = sys.argv[1:3]
PRESETS = ["default", "asan", "release", "windows", "arm64"]


COMMIT = "0123456789abcdef0123456789abcdef01234567"
# The steps of a run, each of its wing, with the MiB it peaked at ("-": none sampled).
STEPS = [("program", "lint", "-"), ("program", "scripts", 310), ("program", "build default", 1900),
         ("program", "test default", 2100), ("program", "build asan", 2050),
         ("program", "test asan", 2400), ("release", "fetch freeglut", "-"),
         ("release", "build windows", 800), ("release", "build release", 900),
         ("release", "test release", 1500), ("program", "build arm64", 700),
         ("program", "build platforms", 1200), ("program", "test windows", 1800),
         ("program", "test arm64", 1300)]
PROGRAM_STEPS = [step for wing, step, _ in STEPS if wing == "program"]


def write_run(folder, release, seconds, total, root=None, installed=0, build_roots="there",
              root_made="yes", commit=COMMIT, test_seconds=None, steps=STEPS, root_peak=3900):
    """A run's logs: each step's seconds (a number for all, or {step: seconds});
    a root's run adds the whole run's seconds and peak, and whether the root was made."""
    os.makedirs(folder, exist_ok=True)
    if not isinstance(seconds, dict):
        seconds = {step: seconds for _, step, _ in steps}
    with open(os.path.join(folder, "timings.tsv"), "w", encoding="utf-8") as timings:
        timings.write(f"measured\t2026-05-06T07:08:09Z\nrelease\t{release}\ncpus\t2\ncpu\tSome CPU\n"
                      f"installed\t{installed}\nbuild-roots\t{build_roots}\n")
        if root is None:
            timings.write(f"commit\t{commit}\n")
        for wing, step, peak in steps:
            timings.write(f"step\t{wing}\t{step}\t{seconds.get(step, 0)}\t{peak}\n")
        timings.write(f"total\t{total}\n")
        if root is not None:  # what the outer run adds as the root's run ends
            timings.write(f"root\t{root}\nroot-peak\t{root_peak}\nroot-made\t{root_made}\n"
                          f"commit\t{commit}\n")
    for preset in PRESETS:
        name = {"windows": "windows.Menu.Chooses", "arm64": "arm64.Menu.Chooses"}.get(preset, "Menu.Chooses")
        name += "  # GetParam() = Openbox"
        time = PRESETS.index(preset) + 1.25 if test_seconds is None else test_seconds
        with open(os.path.join(folder, f"ctest-{preset}.xml"), "w", encoding="utf-8") as report:
            report.write(f'<testsuite tests="1"><testcase name="{name}" time="{time}"/>'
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
        "2026-05-06", "2 cores (Some CPU)", "at commit `0123456789ab`",
        "On Debian GNU/Linux 12 (bookworm) the run installed no package and found sbuild's build"
        " roots made by an earlier run.",
        # each wing named by its steps as they ran; ten steps of a minute, and
        # of two, for the program's wing, four for the release's, each with
        # the most its steps used, of those sampled
        "| The program's wing: lint, scripts, build default, test default, build asan, test asan,"
        " build arm64, build platforms, test windows, test arm64 | 10 min | 2,400 MiB | 20 min"
        " | 2,400 MiB |",
        "| The release's wing: fetch freeglut, build windows, build release, test release | 4 min"
        " | 1,500 MiB | 8 min | 1,500 MiB |",
        # each whole run, the root's with its making and everything it ran, and both
        "| 30 min | 2,400 MiB | 50 min | 3,900 MiB |", "80 min in all, and at most 3,900 MiB",
        "| `Menu.Chooses` | 1.2 | 2.2 | 4.2 | 5.2 | 3.2 |",
        "| `Lint.Reports` | 2.5 | — | — | — | — |",
    ]
    for text in expected:
        assert text in notes, f"{text!r} not in the notes:\n{notes}"
    assert "windows.Menu" not in notes and "${" not in notes, notes

    # What each run found: packages installed, the build roots and the root's tarball.
    write_run(logs, "Debian GNU/Linux 12 (bookworm)", 60, 1800, installed=1, build_roots="missing")
    write_run(os.path.join(logs, "trixie"), "Debian GNU/Linux 13 (trixie)", 120, 2700, root=3000,
              installed=312, build_roots="missing", root_made="no")
    done, notes = run(logs)
    assert done.returncode == 0, done.stderr
    for text in ["the run installed 1 package and made sbuild's build roots.",
                 "In the throw-away root of Debian GNU/Linux 13 (trixie), unpacked from the tarball of"
                 " an earlier run, the run installed 312 packages and made sbuild's build roots."]:
        assert text in notes, f"{text!r} not in the notes:\n{notes}"

    # The root's whole run is never said to have used less than one of its steps,
    # which its own samples, taken at other times, found.
    write_run(os.path.join(logs, "trixie"), "Debian GNU/Linux 13 (trixie)", 120, 2700, root=3000,
              root_peak=2000)
    done, notes = run(logs)
    assert done.returncode == 0, done.stderr
    for text in ["| 30 min | 2,400 MiB | 50 min | 2,400 MiB |", "80 min in all, and at most 2,400 MiB"]:
        assert text in notes, f"{text!r} not in the notes:\n{notes}"

    # A run of other steps than the other's is no one run either.
    write_run(os.path.join(logs, "trixie"), "Debian GNU/Linux 13 (trixie)", 120, 2700, root=3000,
              steps=[step for step in STEPS if step[1] != "test arm64"])
    done, _ = run(logs)
    assert done.returncode != 0 and "other steps of program" in done.stderr, done.stderr

    # Two commits measured are no one run.
    write_run(os.path.join(logs, "trixie"), "Debian GNU/Linux 13 (trixie)", 120, 2700, root=3000,
              commit="f" * 40)
    done, _ = run(logs)
    assert done.returncode != 0 and "two commits" in done.stderr, done.stderr
    write_run(os.path.join(logs, "trixie"), "Debian GNU/Linux 13 (trixie)", 120, 2700, root=3000)

    os.remove(os.path.join(logs, "trixie", "ctest-arm64.xml"))
    os.remove(os.path.join(logs, "ctest-arm64.xml"))
    done, _ = run(logs)
    assert done.returncode != 0 and "ctest-arm64.xml" in done.stderr, done.stderr

# Rounding: a wing's seconds to the nearest minute, a half and more up; a test's
# seconds to the nearest tenth. Each case: the program wing's steps' seconds,
# the minutes shown, a test's seconds and the figure shown.
ROUNDING = [
    ([29, 0, 0, 0, 0, 0, 0, 0, 0, 0], "0 min", 0.04, "0.0"),
    ([30, 0, 0, 0, 0, 0, 0, 0, 0, 0], "1 min", 0.06, "0.1"),
    ([60, 29, 0, 0, 0, 0, 0, 0, 0, 0], "1 min", 1.44, "1.4"),
    ([60, 30, 0, 0, 0, 0, 0, 0, 0, 0], "2 min", 1.46, "1.5"),
    ([100, 100, 100, 100, 100, 100, 100, 100, 0, 0], "13 min", 9.94, "9.9"),  # 800 s: 13 min 20 s
    ([100, 100, 100, 100, 100, 100, 100, 110, 0, 0], "14 min", 9.96, "10.0"),  # 810 s: 13.5 min
    ([600, 600, 600, 600, 600, 600, 600, 569, 0, 0], "79 min", 0.95, "0.9"),  # 4769 s: 79.48 min; 0.95 is 0.9499...
    ([600, 600, 600, 600, 600, 600, 600, 570, 0, 0], "80 min", 123.45678, "123.5"),  # 4770 s: 79.5 min
]
for program, shown, test_seconds, figure in ROUNDING:
    with tempfile.TemporaryDirectory() as logs:
        steps = dict(zip(PROGRAM_STEPS, program))
        write_run(logs, "Debian GNU/Linux 12 (bookworm)", steps, 0, test_seconds=test_seconds)
        write_run(os.path.join(logs, "trixie"), "Debian GNU/Linux 13 (trixie)", steps, 0, root=0)
        done, notes = run(logs)
        assert done.returncode == 0, done.stderr
        assert f"test arm64 | {shown} | 2,400 MiB | {shown} |" in notes, f"{sum(program)} s is not {shown}:\n{notes}"
        assert f"| `Menu.Chooses` | {figure} |" in notes, f"{test_seconds} s is not {figure}:\n{notes}"
print("the testing notes take every figure from the logs")
