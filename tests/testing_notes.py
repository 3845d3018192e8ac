#!/usr/bin/env python3
"""Writes the testing notes from the logs that scripts/test leaves in build/logs.

    testing_notes.py LOGS TEMPLATE.md.in NOTES.md

Every figure and fact of the notes comes from the logs of one run of .ci/run:
what each step of scripts/test took and what the run found as it started
(timings.tsv), and each ctest's JUnit report (ctest-PRESET.xml), on this
machine and, in the folder named after it, in the root of the other release.
The template names them as ${placeholder}s; a log that is missing, or a
placeholder they cannot fill, stops the run.
"""
import os
import string
import sys
import xml.etree.ElementTree as ElementTree

PROGRAM_STEPS = ["lint", "scripts", "build default", "test default", "build asan", "test asan",
                 "test windows", "test arm64"]
RELEASE_STEPS = ["build release", "test release"]
# The columns of the table of tests: each test preset, and the prefix its
# tests carry in CTest.
PRESETS = [("default", "host", ""), ("asan", "asan", ""), ("windows", "windows", "windows."),
           ("arm64", "arm64", "arm64."), ("release", "release", "")]


def fail(message):
    sys.exit(f"testing_notes: {message}")


NUMBERS = ("total", "root", "installed")
FACTS = ("measured", "release", "cpus", "cpu", "commit", "installed", "build-roots", "total")


def read_timings(folder):
    """{'measured': ..., 'release': ..., 'cpus': ..., 'cpu': ..., 'commit': ...,
    'installed': packages, 'build-roots': 'there' or 'missing', 'total': seconds,
    'steps': {step: seconds}} from a run's timings.tsv; a run in the root of another
    release adds 'root', the seconds of the whole run, the root's making included,
    and 'root-made', whether the run made the root's tarball."""
    path = os.path.join(folder, "timings.tsv")
    if not os.path.isfile(path):
        fail(f"no {path}: run .ci/run first")
    timings = {"steps": {}}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "step" and len(fields) == 3:
                timings["steps"][fields[1]] = timings["steps"].get(fields[1], 0) + int(fields[2])
            elif len(fields) == 2:
                timings[fields[0]] = int(fields[1]) if fields[0] in NUMBERS else fields[1]
    for key in FACTS:
        if key not in timings:
            fail(f"{path} gives no {key}: the run did not end")
    return timings


def wing_seconds(timings, steps, where):
    missing = [step for step in steps if step not in timings["steps"]]
    if missing:
        fail(f"{where} has no time for {', '.join(missing)}: was it scripts/test --platforms?")
    return sum(timings["steps"][step] for step in steps)


def test_times(folder):
    """{test: {column: seconds}} from the ctest reports of a run."""
    tests = {}
    for preset, column, prefix in PRESETS:
        path = os.path.join(folder, f"ctest-{preset}.xml")
        if not os.path.isfile(path):
            fail(f"no {path}")
        for case in ElementTree.parse(path).getroot().iter("testcase"):
            name = case.get("name").split("  # ")[0] # without gtest's note of the parameter
            if prefix and name.startswith(prefix):
                name = name[len(prefix):]
            tests.setdefault(name, {})[column] = float(case.get("time"))
    return tests


def minutes(seconds):
    """Whole minutes, a half minute and more rounded up."""
    return f"{(seconds + 30) // 60} min"


def found(timings, where):
    """What a run found as it started, as a sentence."""
    installed = timings["installed"]
    packages = {0: "no package", 1: "1 package"}.get(installed, f"{installed} packages")
    roots = ("found sbuild's build roots made by an earlier run" if timings["build-roots"] == "there"
             else "made sbuild's build roots")
    return f"{where} the run installed {packages} and {roots}."


def other_run(logs):
    """The folder that holds the other release's run: the one sub-folder with timings."""
    found = [os.path.join(logs, name) for name in sorted(os.listdir(logs))
             if os.path.isfile(os.path.join(logs, name, "timings.tsv"))]
    if len(found) != 1:
        fail(f"{logs} holds {len(found)} runs of another release, not one: run .ci/run")
    return found[0]


def notes(logs, template):
    here = read_timings(logs)
    other_folder = other_run(logs)
    other = read_timings(other_folder)
    for key in ("root", "root-made"):
        if key not in other:
            fail(f"{other_folder}/timings.tsv gives no {key}: the run in the root did not end")
    if other["commit"] != here["commit"]:
        fail(f"the runs measured two commits, {here['commit']} and {other['commit']}: run .ci/run")
    rows = [("The program's wing: lint, the scripts' own suite, the host's suite, under the sanitizers,"
             " on Windows and arm64",
             wing_seconds(here, PROGRAM_STEPS, logs), wing_seconds(other, PROGRAM_STEPS, other_folder)),
            ("The release's wing: the packages and the zip, made and checked",
             wing_seconds(here, RELEASE_STEPS, logs), wing_seconds(other, RELEASE_STEPS, other_folder)),
            ("A whole run of `scripts/test`, with its installs and, in the root, the root's making",
             here["total"], other["root"])]
    wings = [f"| | {here['release']} | {other['release']}, in the throw-away root |",
             "|---|---:|---:|"]
    wings += [f"| {name} | {minutes(a)} | {minutes(b)} |" for name, a, b in rows]

    tests = test_times(logs)
    table = ["| Test | " + " | ".join(column for _, column, _ in PRESETS) + " |",
             "|---|" + "---:|" * len(PRESETS)]
    for name in sorted(tests):
        cells = [f"{tests[name][column]:.1f}" if column in tests[name] else "—"
                 for _, column, _ in PRESETS]
        table.append(f"| `{name}` | " + " | ".join(cells) + " |")

    values = {
        "measured": here["measured"][:10],
        "commit": here["commit"][:12],
        "found": found(here, f"On {here['release']}"),
        "found_in_root": found(other, f"In the throw-away root of {other['release']}, "
                               + ("made for the run," if other["root-made"] == "yes"
                                  else "unpacked from the tarball of an earlier run,")),
        "machine": f"{here['cpus']} cores ({here['cpu']})",
        "wings": "\n".join(wings),
        "ci_minutes": minutes(here["total"] + other["root"]),
        "tests": "\n".join(table),
    }
    try:
        return string.Template(template).substitute(values)
    except (KeyError, ValueError) as e:
        fail(f"the template asks for {e}, which the logs do not give")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    logs, template, out = sys.argv[1:]
    with open(template, encoding="utf-8") as text:
        written = notes(logs, text.read())
    with open(out + ".part", "w", encoding="utf-8") as text:
        text.write(written)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
