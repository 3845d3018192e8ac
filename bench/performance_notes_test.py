#!/usr/bin/env python3
"""Checks that performance_notes.py (first argument) fills the notes' template
(second argument) with the figures of a report, in the units the notes name:
frame times in µs from nanoseconds, the start-up in ms, medians rather than
means, and a failed benchmark refused."""
import json
import os
import subprocess
import sys
import tempfile

notes_script, template = sys.argv[1:3]

SHAPES = ["Cube", "Sphere", "Cone", "Torus", "Dodecahedron", "Octahedron", "Tetrahedron",
          "Icosahedron", "Teapot"]


def repeated(name, median_ns, unit="ns", repetitions=3, suffix="/real_time", fps=True):
    """The aggregates Google Benchmark reports for a repeated benchmark; the mean
    is set apart from the median so that the notes show which one they took."""
    rows = []
    for aggregate, value in (("mean", median_ns * 1.5), ("median", median_ns),
                             ("stddev", median_ns * 0.1), ("cv", 0.04)):
        row = {"name": f"{name}{suffix}_{aggregate}", "run_name": f"{name}{suffix}",
               "run_type": "aggregate", "repetitions": repetitions, "aggregate_name": aggregate,
               "real_time": value, "cpu_time": value / 2, "time_unit": unit}
        if fps:
            row["fps"] = 1e9 / value if aggregate in ("mean", "median") else 0.0
        rows.append(row)
    return rows


def report():
    benchmarks = repeated("EmptyFrame", 500_000) + repeated("OverlayOnlyFrame", 600_000)
    for i, shape in enumerate(SHAPES):
        benchmarks += repeated(f"Frame/{shape}/Solid", 700_000 + 1000 * i)
        benchmarks += repeated(f"Frame/{shape}/Wireframe", 800_000 + 1000 * i)
    dearest = next(b for b in benchmarks if b["name"] == "Frame/Teapot/Wireframe/real_time_median")
    dearest.update(real_time=3_000_000, fps=1e9 / 3_000_000)
    benchmarks += repeated("StartupToFirstFrame", 45.0, unit="ms", repetitions=7,
                           suffix="/iterations:1/repeats:7/manual_time", fps=False)
    context = {"date": "2026-01-02T03:04:05+00:00", "commit": "0123456789ab", "num_cpus": 2,
               "machine": "x86_64",
               "load_avg": [0.5, 0.4, 0.3], "cpu_model": "Test CPU",
               "gl_renderer": "llvmpipe (LLVM 15.0.6, 256 bits)",
               "gl_version": "4.5 (Compatibility Profile) Mesa 22.3.6"}
    return {"context": context, "benchmarks": benchmarks}


def notes_from(data, folder):
    path = os.path.join(folder, "report.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f)
    out = os.path.join(folder, "notes.md")
    run = subprocess.run([sys.executable, notes_script, path, template, out],
                         capture_output=True, text=True, check=False)
    text = open(out, encoding="utf-8").read() if run.returncode == 0 else ""
    return run, text


failures = []
with tempfile.TemporaryDirectory() as folder:
    run, notes = notes_from(report(), folder)
    if run.returncode != 0:
        sys.exit(f"the notes were not written:\n{run.stderr}")
    for expected in [
        "| `EmptyFrame` | 500 | 2000 | 1.00 |",
        "| `OverlayOnlyFrame` | 600 | 1667 | 1.20 |",
        "| `Frame/Teapot/Wireframe` | 3000 | 333 | 6.00 |",
        "about 500 µs a frame",
        "adds 100 µs, 20 % of the floor",
        "the dearest frame of all is the wireframe teapot, 6.00 × the empty frame",
        "median **45 ms** over 7 runs",
        "Commit `0123456789ab`, on a 2-core x86_64 machine (Test CPU), drawing with Mesa 22.3.6,"
        " llvmpipe on LLVM 15.0.6, on 2026-01-02",
        "at most 4 %",
    ]:
        if expected not in notes:
            failures.append(f"the notes lack {expected!r}")
    if "$" in notes:
        failures.append("a placeholder was left unfilled")

    # An overlay whose frames take no longer than empty ones, within their spread:
    # the notes say the run cannot tell its cost, never that it adds a negative time.
    cheap = report()
    for row in cheap["benchmarks"]:
        if row["run_name"].startswith("OverlayOnlyFrame/") and row["aggregate_name"] == "median":
            row["real_time"] = 490_000
    run, notes = notes_from(cheap, folder)
    for expected in ["costs too little for this run to tell", "took 490 µs against the empty"
                     " frame's 500 µs", "spread of about 40 µs"]:
        if expected not in notes:
            failures.append(f"an overlay within the noise: the notes lack {expected!r}")
    if "adds -" in notes:
        failures.append("an overlay within the noise was said to add a negative time")

    # Which curved shapes draw markedly faster as wireframes (under 0.8 of their
    # solid time), named in a list that reads as English, and the rest named too.
    for cheaper, expected in [
        (["Cone"], "Of these only the cone draws markedly faster as a wireframe; for the"
                   " sphere, the torus and the teapot line rasterisation"),
        (["Sphere", "Cone", "Torus"], "Of these only the sphere, the cone and the torus draw"
                                      " markedly faster as wireframes; for the teapot line"),
        (["Sphere", "Cone", "Torus", "Teapot"], "All of them draw markedly faster as wireframes"),
        ([], "None of them draws markedly faster as a wireframe"),
    ]:
        wires = report()
        for row in wires["benchmarks"]:
            shape = row["run_name"].split("/")[1] if row["run_name"].startswith("Frame/") else ""
            if shape in cheaper and "/Wireframe/" in row["run_name"] and row["aggregate_name"] == "median":
                row["real_time"] = 300_000
        run, notes = notes_from(wires, folder)
        if expected not in notes:
            failures.append(f"wireframes faster for {cheaper}: the notes lack {expected!r}")

    # A report that names no commit measured no tree anyone can find again.
    anonymous = report()
    del anonymous["context"]["commit"]
    run, _ = notes_from(anonymous, folder)
    if run.returncode == 0 or "names no commit" not in run.stderr:
        failures.append(f"a report without its commit was not refused: {run.returncode} {run.stderr!r}")

    broken = report()
    broken["benchmarks"][5].update(error_occurred=True, error_message="no first frame")
    run, _ = notes_from(broken, folder)
    if run.returncode == 0 or "no first frame" not in run.stderr:
        failures.append(f"a failed benchmark was not refused: {run.returncode} {run.stderr!r}")

if failures:
    sys.exit("\n".join(failures))
