#!/usr/bin/env python3
"""Runs one short benchmark of quelvane_bench (given as the argument) with JSON
output and checks that its standard output is that JSON alone: what the viewer
prints at start-up must not reach it. Exits non-zero with the reason otherwise."""
import json
import os
import subprocess
import sys

BENCHMARK = "EmptyFrame/real_time"

bench = sys.argv[1]
environment = {k: v for k, v in os.environ.items() if k != "DISPLAY"}  # it brings its own Xvfb
run = subprocess.run(
    [bench, f"--benchmark_filter=^{BENCHMARK}$", "--benchmark_min_time=0.01",
     "--benchmark_format=json"],
    env=environment, capture_output=True, text=True, timeout=120, check=False)
if run.returncode != 0:
    sys.exit(f"{bench} ended with status {run.returncode}:\n{run.stderr}")
try:
    report = json.loads(run.stdout)
except json.JSONDecodeError as error:
    sys.exit(f"standard output is not one JSON document ({error}); it begins:\n{run.stdout[:300]}")

names = [entry.get("name") for entry in report.get("benchmarks", [])]
if names != [BENCHMARK]:
    sys.exit(f"expected exactly the benchmark {BENCHMARK}, got {names}")
if report["benchmarks"][0].get("real_time", 0) <= 0:
    sys.exit(f"{BENCHMARK} reports no time: {report['benchmarks'][0]}")
context = report.get("context", {})
for key in ("gl_renderer", "gl_version"):
    if not context.get(key):
        sys.exit(f"the report's context names no {key}: {context}")
print(f"{BENCHMARK}: {report['benchmarks'][0]['real_time']:.1f} {report['benchmarks'][0]['time_unit']}"
      f" on {context['gl_renderer']}")
