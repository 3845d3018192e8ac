#!/usr/bin/env python3
"""Writes the performance notes and their chart from a JSON report of quelvane_bench.

    performance_notes.py REPORT.json TEMPLATE.md.in NOTES.md [CHART.png]

Every figure of the notes comes from the report: the table of frame times, the
floor, the overlay's cost, the start-up median and the machine line. The
template names them as ${placeholder}s; a placeholder the report cannot fill
stops the run. The chart, where one is asked for, is drawn by gnuplot with
bench/performance_chart.gp.
"""
import json
import os
import re
import statistics
import string
import subprocess
import sys
import tempfile

PLATONIC = ["Cube", "Dodecahedron", "Octahedron", "Tetrahedron", "Icosahedron"]
CURVED = ["Sphere", "Cone", "Torus", "Teapot"]
TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def fail(message):
    sys.exit(f"performance_notes: {message}")


def base_name(run_name):
    """'Frame/Cube/Solid/real_time' -> 'Frame/Cube/Solid': the name without the
    parts Google Benchmark appends for the timing options."""
    parts = [p for p in run_name.split("/") if ":" not in p and p not in ("real_time", "manual_time")]
    return "/".join(parts)


def read_runs(report):
    """{name: (microseconds, fps or None, repetitions)}: the median aggregate where
    the benchmark was repeated, the median of its runs otherwise; and {name: the
    coefficient of variation of its repetitions} where the report gives it."""
    runs = {}
    for entry in report.get("benchmarks", []):
        if entry.get("error_occurred"):
            fail(f"{entry['name']} failed: {entry.get('error_message', 'no reason given')}")
        runs.setdefault(base_name(entry["run_name"]), []).append(entry)
    result = {}
    spread = {}
    for name, entries in runs.items():
        cv = [e["real_time"] for e in entries if e.get("aggregate_name") == "cv"]
        if cv:
            spread[name] = cv[0]
        chosen = [e for e in entries if e.get("aggregate_name") == "median"]
        if not chosen:
            chosen = [e for e in entries if e.get("run_type") == "iteration"]
        if not chosen:
            fail(f"{name} has neither a median nor single runs in the report")
        micros = statistics.median(e["real_time"] * TO_MICROSECONDS[e["time_unit"]] for e in chosen)
        fps = [e["fps"] for e in chosen if "fps" in e]
        repetitions = chosen[0].get("repetitions", len(chosen))
        result[name] = (micros, statistics.median(fps) if fps else None, repetitions)
    return result, spread


def need(runs, name):
    if name not in runs:
        fail(f"the report has no {name}: run the whole benchmark, without a filter")
    return runs[name]


def times(x):
    return f"{x:.2f}"


def span(values):
    low, high = min(values), max(values)
    return times(low) if f"{low:.2f}" == f"{high:.2f}" else f"{times(low)}–{times(high)}"


def the_list(shapes):
    """['Sphere', 'Cone', 'Torus'] -> 'the sphere, the cone and the torus'."""
    names = [f"the {s.lower()}" for s in shapes]
    return names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]


def label(name):
    """Chart label: 'Frame/Cube/Wireframe' -> 'Cube, wireframe'."""
    if name == "EmptyFrame":
        return "Empty frame"
    if name == "OverlayOnlyFrame":
        return "Overlay only"
    _, shape, mode = name.split("/")
    return f"{shape}, {mode.lower()}"


def kind(name):
    """The bar's colour in the chart: solid, wireframe or plain (no shape)."""
    if name.endswith("/Solid"):
        return "solid"
    if name.endswith("/Wireframe"):
        return "wireframe"
    return "plain"


def machine(context):
    version = context.get("gl_version", "")
    mesa = re.search(r"Mesa (\S+)", version)
    renderer = context.get("gl_renderer") or "an unnamed renderer"
    renderer = re.sub(r"^llvmpipe \(LLVM ([^,)]+).*\)$", r"llvmpipe on LLVM \1", renderer)
    load = context.get("load_avg") or []
    if not load:
        load_note = "The report does not say how busy the machine was"
    elif load[0] >= 1:
        load_note = (f"Other work shared the machine (load average {load[0]:.1f} when the run"
                     f" began), so the figures are noisy")
    else:
        load_note = f"The machine was otherwise idle (load average {load[0]:.1f} when the run began)"
    return {
        "machine": " ".join(filter(None, [f"{context.get('num_cpus', '?')}-core",
                                         context.get("machine"), "machine"])),
        "cpu_model": context.get("cpu_model") or "CPU model unknown",
        "mesa": f"Mesa {mesa.group(1)}" if mesa else version or "an unnamed OpenGL",
        "renderer": renderer,
        "date": context.get("date", "")[:10] or "date unknown",
        "commit": context.get("commit") or fail("the report names no commit: make it with scripts/bench"),
        "load_note": load_note,
    }


def overlay_cost(floor, overlay, spread):
    """What the overlay adds to the empty frame, in words: its cost, or, where the
    difference is no greater than the two benchmarks' own spread (their
    coefficients of variation times their medians), that this run cannot tell it."""
    noise = spread.get("EmptyFrame", 0) * floor + spread.get("OverlayOnlyFrame", 0) * overlay
    added = overlay - floor
    if added > noise:
        return f"adds {added:.0f} µs, {100 * added / floor:.0f} % of the floor"
    return (f"costs too little for this run to tell: a frame of it alone took {overlay:.0f} µs"
            f" against the empty frame's {floor:.0f} µs, a difference within the two"
            f" benchmarks' own spread of about {noise:.0f} µs")


def fill(runs, spread, context):
    floor, _, frame_repetitions = need(runs, "EmptyFrame")
    overlay = need(runs, "OverlayOnlyFrame")[0]
    startup, _, startup_runs = need(runs, "StartupToFirstFrame")
    frames = [n for n in runs if n != "StartupToFirstFrame"]
    shape_frames = [n for n in frames if n.startswith("Frame/")]
    for shape in PLATONIC + CURVED:
        for mode in ("Solid", "Wireframe"):
            need(runs, f"Frame/{shape}/{mode}")

    def ratio(name):
        return runs[name][0] / floor

    def fps_of(name):  # the benchmark's own counter where it has one
        micros, fps, _ = runs[name]
        return fps if fps is not None else 1e6 / micros

    rows = ["| Benchmark | Time per frame (µs) | Frames per second | × empty frame |",
            "|---|---:|---:|---:|"]
    for name in frames:
        rows.append(f"| `{name}` | {runs[name][0]:.0f} | {fps_of(name):.0f} | {times(ratio(name))} |")

    dearest = max(shape_frames, key=lambda n: runs[n][0])
    _, dearest_shape, dearest_mode = dearest.split("/")
    other_mode = "Wireframe" if dearest_mode == "Solid" else "Solid"
    wire_over_solid = {s: runs[f"Frame/{s}/Wireframe"][0] / runs[f"Frame/{s}/Solid"][0]
                       for s in CURVED}
    cheaper = [s for s, r in wire_over_solid.items() if r < 0.8]
    if len(cheaper) == len(CURVED):
        verdict = ("All of them draw markedly faster as wireframes: line rasterisation in"
                   " software is cheaper than filling the same mesh.")
    elif cheaper:
        rest = [s for s in CURVED if s not in cheaper]
        verdict = ("Of these only " + the_list(cheaper) +
                   (" draws markedly faster as a wireframe" if len(cheaper) == 1
                    else " draw markedly faster as wireframes") +
                   "; for " + the_list(rest) + " line rasterisation in software costs about as"
                   " much as filling the same mesh, or more.")
    else:
        verdict = ("None of them draws markedly faster as a wireframe: line rasterisation in"
                   " software costs about as much as filling the same mesh, or more.")
    fps_all = [fps_of(n) for n in shape_frames]
    frame_spread = [spread[n] for n in frames if n in spread]
    if frame_repetitions > 1 and frame_spread:
        repetition_note = (f"each frame benchmark ran {frame_repetitions} times and the table shows"
                           f" the median; the coefficient of variation of a benchmark's"
                           f" repetitions was at most {100 * max(frame_spread):.0f} %")
    else:
        repetition_note = "each frame benchmark ran once"

    values = {
        "table": "\n".join(rows),
        "repetition_note": repetition_note,
        "floor_us": f"{floor:.0f}",
        "overlay_cost": overlay_cost(floor, overlay, spread),
        "platonic_span": span([ratio(f"Frame/{s}/{m}") for s in PLATONIC
                               for m in ("Solid", "Wireframe")]),
        "sphere_torus_span": span([ratio(f"Frame/{s}/{m}") for s in ("Sphere", "Torus")
                                   for m in ("Solid", "Wireframe")]),
        "dearest": f"the {dearest_mode.lower()} {dearest_shape.lower()}",
        "dearest_times": times(ratio(dearest)),
        "dearest_vs_other": times(runs[dearest][0] / runs[f"Frame/{dearest_shape}/{other_mode}"][0]),
        "dearest_other_mode": other_mode.lower(),
        "wire_over_solid": ", ".join(f"{s.lower()} {times(r)}" for s, r in wire_over_solid.items()),
        "wire_verdict": verdict,
        "fps_low": f"{min(fps_all):.0f}",
        "fps_high": f"{max(fps_all):.0f}",
        "startup_median_ms": f"{startup / 1e3:.0f}",
        "startup_runs": str(startup_runs),
    }
    values.update(machine(context))
    return values, frames, floor


def draw_chart(runs, frames, floor, chart):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "performance_chart.gp")
    with tempfile.NamedTemporaryFile("w", suffix=".tsv", encoding="utf-8") as data:
        for name in frames:
            data.write(f"{kind(name)}\t{label(name)}\t{runs[name][0]:.3f}\n")
        data.flush()
        subprocess.run(["gnuplot", "-e", f"datafile='{data.name}'; output='{chart}'; floor={floor:.3f}",
                        script], check=True)


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    report_path, template_path, notes_path = sys.argv[1:4]
    chart_path = sys.argv[4] if len(sys.argv) == 5 else None
    with open(report_path, encoding="utf-8") as f:
        try:
            report = json.load(f)
        except json.JSONDecodeError as error:
            fail(f"{report_path} is not a JSON report: {error}")
    runs, spread = read_runs(report)
    values, frames, floor = fill(runs, spread, report.get("context", {}))
    with open(template_path, encoding="utf-8") as f:
        template = string.Template(f.read())
    try:
        notes = template.substitute(values)
    except (KeyError, ValueError) as error:
        fail(f"{template_path} names a figure the report does not give: {error}")
    if chart_path:
        draw_chart(runs, frames, floor, chart_path)
    with open(notes_path, "w", encoding="utf-8") as f:
        f.write(notes)


if __name__ == "__main__":
    main()
