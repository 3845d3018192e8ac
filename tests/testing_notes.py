#!/usr/bin/env python3
"""Writes the testing notes from the logs that scripts/test leaves in build/logs.

    testing_notes.py LOGS TEMPLATE.md.in NOTES.md

Every figure and fact of the notes comes from the logs of one run of .ci/run:
what each step of scripts/test took, in time and in memory, with its wing and
in the order it ran, and what the run found as it started (timings.tsv), and
each ctest's JUnit report (ctest-PRESET.xml), on this machine and, in the
folder named after it, in the root of the other release.
The template names them as ${placeholder}s; a log that is missing, or a
placeholder they cannot fill, stops the run.
"""
import os
import string
import sys
import xml.etree.ElementTree as ElementTree

# What each wing that scripts/test names its steps by is called in the notes.
WINGS = {"program": "The program's wing", "release": "The release's wing"}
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
    'steps': [(wing, step, seconds, MiB or None)]} from a run's timings.tsv, the
    steps in the order they ran; a run in the root of another release adds
    'root', the seconds of the whole run, the root's making included, its peak
    MiB 'root-peak', and 'root-made', whether the run made the root's tarball."""
    path = os.path.join(folder, "timings.tsv")
    if not os.path.isfile(path):
        fail(f"no {path}: run .ci/run first")
    timings = {"steps": []}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "step" and len(fields) == 5:
                wing, step, seconds, peak = fields[1:]
                if wing not in WINGS:
                    fail(f"{path}: the step {step} is of no wing the notes know: {wing}")
                timings["steps"].append((wing, step, int(seconds), mib(peak)))
            elif fields[0] == "root-peak" and len(fields) == 2:
                timings["root-peak"] = mib(fields[1])
            elif len(fields) == 2:
                timings[fields[0]] = int(fields[1]) if fields[0] in NUMBERS else fields[1]
    for key in FACTS:
        if key not in timings:
            fail(f"{path} gives no {key}: the run did not end")
    return timings


def mib(text):
    """A peak as scripts/test records it: MiB, or "-" where none was sampled."""
    return None if text == "-" else int(text)


def most(peaks):
    """The most of some peaks, those that were sampled."""
    sampled = [peak for peak in peaks if peak is not None]
    return max(sampled) if sampled else None


def wing_steps(timings, wing):
    return [step for step in timings["steps"] if step[0] == wing]


def memory(peak):
    """MiB, with a comma between thousands; a dash where none was sampled."""
    return "—" if peak is None else f"{peak:,} MiB"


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
    for key in ("root", "root-peak", "root-made"):
        if key not in other:
            fail(f"{other_folder}/timings.tsv gives no {key}: the run in the root did not end")
    if other["commit"] != here["commit"]:
        fail(f"the runs measured two commits, {here['commit']} and {other['commit']}: run .ci/run")
    rows = []
    for wing, name in WINGS.items():
        mine, theirs = wing_steps(here, wing), wing_steps(other, wing)
        names = [step for _, step, _, _ in mine]
        if names != [step for _, step, _, _ in theirs]:
            fail(f"the runs ran other steps of {wing}: {names} and "
                 f"{[step for _, step, _, _ in theirs]}: was each scripts/test --platforms?")
        if not names:
            fail(f"{logs} has no step of {wing}")
        rows.append((f"{name}: {', '.join(names)}",
                     sum(seconds for _, _, seconds, _ in mine), most(peak for *_, peak in mine),
                     sum(seconds for _, _, seconds, _ in theirs), most(peak for *_, peak in theirs)))
    # The root's whole run, sampled from outside it, holds each of its steps,
    # sampled from inside: the more of the two, as the samples fell.
    here_peak = most(peak for *_, peak in here["steps"])
    other_peak = most([other["root-peak"], most(peak for *_, peak in other["steps"])])
    rows.append(("A whole run of `scripts/test --platforms`, with its installs and, in the root,"
                 " the root's making",
                 here["total"], here_peak, other["root"], other_peak))
    wings = [f"| | {here['release']} | Peak memory | {other['release']}, in the throw-away root"
             " | Peak memory |",
             "|---|---:|---:|---:|---:|"]
    wings += [f"| {name} | {minutes(a)} | {memory(a_peak)} | {minutes(b)} | {memory(b_peak)} |"
              for name, a, a_peak, b, b_peak in rows]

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
        "ci_peak": memory(most([here_peak, other_peak])),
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
