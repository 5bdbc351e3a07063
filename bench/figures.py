#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs every benchmark program of a build and prints one table of figures, each beside its goal.

usage: figures.py BINDIR [PROGRAM...]

The Google Benchmark programs are asked for JSON; bench_window_*, bench_noise_*, bench_mqtt and
bench_long_work print theirs with --json. The windows are drawn on the X11 platform of a virtual
screen (xvfb-run). Naming programs runs those alone. A figure whose program is missing, failed or
was not run shows as "-". The margin is how many times over the goal is met
(goal / measured for an upper bound, measured / goal for a lower one): below 1 the goal is missed.
"""
import json
import os
import platform
import re
import shutil
import subprocess
import sys

# (program, benchmark name, field, figure, unit, goal, "<" upper bound or ">" lower bound or "")
# A field is a counter of the benchmark, or "time" for its real time in UNIT.
ROWS = [
    ("Data path", None),
    ("bench_meter_40k", "ExtendedLines", "frames/s", "Five-digit lines decoded", "frames/s", 500000, ">"),
    ("bench_meter_4k", "SegmentFrames", "frames/s", "Segment frames decoded", "frames/s", 500000, ">"),
    ("bench_meter_4k", "CarriageReturnLines", "frames/s", "Carriage-return lines decoded", "frames/s", 500000, ">"),
    ("bench_meter_40k", "ExtendedLines", "allocs/frame", "Heap allocations a decoded frame", "", 0, "<"),
    ("Line noise: 1 % of the bytes corrupted, 200,000 frames a family", None),
    ("bench_noise_4k", "segment_wrong_covered", "value",
     "Segment frames: wrong readings logged, of the kinds the checks refuse", "", 0, "<"),
    ("bench_noise_4k", "segment_wrong", "value", "Segment frames: wrong readings logged, every kind", "", None, ""),
    ("bench_noise_4k", "segment_counted", "value", "Segment frames: counted as not decoded", "", None, ""),
    ("bench_noise_4k", "line_wrong_covered", "value",
     "Carriage-return lines: wrong readings logged, of the kinds the checks refuse", "", 0, "<"),
    ("bench_noise_4k", "line_wrong", "value", "Carriage-return lines: wrong readings logged, every kind", "", None,
     ""),
    ("bench_noise_4k", "line_counted", "value", "Carriage-return lines: counted as not decoded", "", None, ""),
    ("bench_noise_40k", "five_digit_wrong_covered", "value",
     "Five-digit lines: wrong readings logged, of the kinds the checks refuse", "", 0, "<"),
    ("bench_noise_40k", "five_digit_wrong", "value", "Five-digit lines: wrong readings logged, every kind", "", None,
     ""),
    ("bench_noise_40k", "five_digit_counted", "value", "Five-digit lines: counted as not decoded", "", None, ""),
    ("Links", None),
    ("bench_serial_poll", "BM_IdlePortPolledEvery50ms", "cpu_percent", "Open serial port, idle", "% of a core", None, ""),
    ("bench_serial_poll", "BM_FramesArrivingAt19200Baud", "cpu_percent", "Serial port receiving at 19200 bit/s",
     "% of a core", None, ""),
    ("bench_hid_reader", "BM_IdleReader", "cpu_percent", "USB reader, adapter idle", "% of a core", None, ""),
    ("bench_hid_reader", "BM_Reading2400BaudThroughAdapter", "cpu_percent", "USB reader, meter at 2400 bit/s",
     "% of a core", None, ""),
    ("bench_hid_reader", "BM_WindowStalledOneSecond", "lost_reports", "USB reports lost while the window stalls 1 s",
     "", 0, "<"),
    ("bench_hid_reader", "BM_ReportsHandedOverAtFullSpeed", "reports_per_s",
     "USB reports handed to the window, full speed", "reports/s", 100, ">"),
    ("Display", None),
    ("bench_display", "BM_LcdRender_ChangedDigit", "time", "LCD shows a changed digit", "us", None, ""),
    ("bench_display", "BM_LcdRenderAndRepaint_ChangedDigit", "time", "LCD shows a changed digit, with its repaint",
     "us", None, ""),
    ("bench_display", "BM_GaugeKDrunAndRepaint", "time", "Gauge needle moved, with its repaint", "us", None, ""),
    ("bench_display", "BM_GaugeKDsetup_FrequencyModeSwitch", "time",
     "Gauge scale switched in or out of frequency mode, with its repaint", "us", None, ""),
    ("Reading log", None),
    ("bench_reading_log", "BM_AppendReading/records:0/turn:0", "time", "Log a reading, empty log", "us", 20, "<"),
    ("bench_reading_log", "BM_AppendReading/records:1000000/turn:0", "time", "Log a reading, 1 M records", "us", 20,
     "<"),
    ("bench_reading_log", "BM_AppendReading/records:10000000/turn:0", "time", "Log a reading, 10 M records", "us",
     20, "<"),
    ("bench_reading_log", "BM_AppendReading/records:10000000/turn:0", "resident_MB", "Memory with 10 M records",
     "MB", 200, "<"),
    ("bench_reading_log", "BM_AppendAndCommit/records:0/batch:1000", "time",
     "Commit of a second's batch (1000 readings) to the recovery file", "us", None, ""),
    ("bench_reading_log", "BM_RestoreMillion", "time", "Restore 1 M readings at start-up", "ms", None, ""),
    ("bench_reading_log", "BM_ExportText", "time", "Export 1 M records as text", "ms", 2000, "<"),
    ("bench_reading_log", "BM_ExportCsv", "time", "Export 1 M records as CSV", "ms", 2000, "<"),
    ("bench_reading_log", "BM_SaveTable", "time", "Save 1 M records as a table", "ms", 2000, "<"),
    ("bench_reading_log", "BM_OpenAndShowGrid", "time", "Open 1 M records and show the grid", "ms", 500, "<"),
    ("bench_reading_log", "BM_PrintPreview/10000", "time", "Print preview of 10,000 records", "ms", 3000, "<"),
    ("bench_log_grid", "BM_AppendTurnWithGrid/records:0", "time", "Grid: a record and its turn, empty log", "us",
     None, ""),
    ("bench_log_grid", "BM_AppendTurnWithGrid/records:10000000", "time",
     "Grid: a record and its turn, 10 M records", "us", None, ""),
    ("Trend chart", None),
    ("bench_chart", "BM_AddReading_100PerPage/0", "time", "Add a reading, 100 a page, no points", "us", None, ""),
    ("bench_chart", "BM_AddReading_100PerPage/1000000", "time", "Add a reading, 100 a page, 1 M points", "us",
     None, ""),
    ("bench_chart", "BM_RedrawPage_1M", "time", "Redraw a page of a 1 M-point chart", "ms", 100, "<"),
    ("bench_chart", "BM_RedrawWholeChart_1M", "time", "Redraw all of a 1 M-point chart on one page", "ms", 100, "<"),
    ("Main window", None),
    ("bench_window_40k", "start", "value", "Start to a shown window (40k)", "ms", 300, "<"),
    ("bench_window_4k", "start", "value", "Start to a shown window (4k)", "ms", 300, "<"),
    ("bench_window_40k", "cpu_silent", "value", "CPU, port open, meter silent (40k)", "% of a core", None, ""),
    ("bench_window_40k", "latency_median", "value", "Last byte to the LCD model, median", "ms", None, ""),
    ("bench_window_40k", "latency_p99", "value", "Last byte to the LCD model, 99th percentile", "ms", None, ""),
    ("bench_window_40k", "reading_0", "value", "A reading through LCD, gauge, grid, chart, 0 records", "us", None,
     ""),
    ("bench_window_40k", "reading_1m", "value", "A reading through LCD, gauge, grid, chart, 1 M records", "us",
     None, ""),
    ("bench_window_4k", "reading_0", "value", "A reading through LCD, gauge, grid, chart, 0 records (4k)", "us",
     None, ""),
    ("bench_window_4k", "reading_1m", "value", "A reading through LCD, gauge, grid, chart, 1 M records (4k)", "us",
     None, ""),
    ("Publishing to MQTT: the five-digit decoder and a local mosquitto", None),
    ("bench_mqtt", "acked_per_s", "value", "Readings published and acknowledged", "readings/s", 1000, ">"),
    ("bench_mqtt", "cpu_2400", "value", "CPU, meter at the 2400 bit/s line rate, publishing", "% of a core", 1, "<"),
    ("bench_mqtt", "cpu_2400_alone", "value", "CPU, meter at the 2400 bit/s line rate, no --mqtt", "% of a core", None,
     ""),
    ("bench_mqtt", "cpu_19200", "value", "CPU, meter at the 19200 bit/s line rate, publishing", "% of a core", None,
     ""),
    ("bench_mqtt", "outage_memory", "value", "Peak memory through a 10-minute outage at 2400 bit/s", "MB", None, ""),
    ("bench_mqtt", "outage_queue", "value", "Queue on the disk after that outage", "MB", None, ""),
    ("bench_mqtt", "bytes_per_reading", "value", "Queue on the disk a reading", "bytes", None, ""),
    ("Long run: a million frames through the pty into the 40k window", None),
    ("bench_window_40k", "long_frames_per_s", "value", "Frames a second (the driver's 2 KB every 50 ms)", "frames/s",
     None, ""),
    ("bench_window_40k", "long_cpu_per_frame", "value", "CPU a frame", "us", None, ""),
    ("bench_window_40k", "long_memory_per_hour", "value", "Memory growth an hour of logging at 19200 bit/s", "MB",
     None, ""),
    ("bench_window_40k", "long_latency_median", "value", "Last byte to the LCD model, median", "ms", None, ""),
    ("bench_window_40k", "long_latency_p99", "value", "Last byte to the LCD model, 99th percentile", "ms", None, ""),
    ("Long work in the 40k window while a meter streams (serial at 19200 bit/s, or the USB adapter)", None),
] + [
    ("bench_long_work", f"stall_{work}_{link}", "value", f"Longest event-loop stall, {label} ({link})", "ms", 100, "<")
    for link in ("serial", "usb")
    for work, label in (("open", "opening 10 M records"), ("export", "exporting 10 M records"),
                        ("save", "saving 10 M records as a table"), ("preview", "the preview of 10,000 records"))
] + [
    ("bench_long_work", f"stall_none_{link}", "value", f"Longest event-loop stall, the meter alone, for comparison ({link})",
     "ms", None, "")
    for link in ("serial", "usb")
] + [
    ("bench_long_work", f"lost_{link}", "value", f"Frames lost meanwhile ({link})", "frames", 0, "<")
    for link in ("serial", "usb")
] + [
    ("bench_long_work", f"took_{work}_serial", "value", f"Time taken, {label} on the worker", "ms", None, "")
    for work, label in (("open", "opening 10 M records"), ("export", "exporting 10 M records"),
                        ("save", "saving 10 M records as a table"))
]

# The window reading the simulator's meter streams on the X11 platform, beside the headless decoder
# on the same stream in the same run: (program, stream key, stream, goal for the window's CPU in %
# of a core).
STREAMS = [
    ("bench_window_4k", "real_own_pace", "4k, a meter's frames at its own pace (2.5 frames/s)", 0.3),
    ("bench_window_4k", "real_line_rate", "4k, the same frames at the line rate (17 frames/s)", 1),
    ("bench_window_4k", "varying", "4k, varying readings (functions, ranges, units) at 17 frames/s", 1.5),
    ("bench_window_40k", "varying", "40k, varying readings at the line rate (22 frames/s)", 1.5),
    ("bench_window_40k", "fast", "40k, varying readings at 19200 bit/s (170 frames/s)", 2),
]
# The window's CPU as a multiple of the decoder's, at most.
DECODER_RATIO_GOAL = 2
STREAM_ROWS = [("Reading a meter on the X11 platform (Xvfb), beside the headless decoder on the same stream", None)]
for _program, _key, _stream, _goal in STREAMS:
    STREAM_ROWS += [
        (_program, f"{_key}_cpu", "value", f"{_stream}: window", "% of a core", _goal, "<"),
        (_program, f"{_key}_decoder_cpu", "value", f"{_stream}: headless decoder", "% of a core", None, ""),
        (_program, f"{_key}_ratio", "value", f"{_stream}: window / decoder", "x", DECODER_RATIO_GOAL, "<"),
        (_program, f"{_key}_paints", "value", f"{_stream}: paint events a frame", "", None, ""),
    ]
_window = next(i for i, row in enumerate(ROWS) if row[0] == "Main window")
ROWS[_window:_window] = STREAM_ROWS

# The paint events a frame of each part of the window, one column a stream.
PAINT_PARTS = [("lcd", "LCD"), ("gauge", "Gauge"), ("backdrop", "Gauge backdrop (4k)"), ("bar", "Bar"),
               ("chart", "Chart"), ("grid", "Log grid"), ("limits", "Limits, MIN/MAX"),
               ("failures", "Frames not decoded"), ("elsewhere", "Elsewhere")]

# Extra arguments per program: the four-digit window skips the long run, which the five-digit one shows.
ARGUMENTS = {"bench_window_4k": ["start", "streams", "silent", "latency", "reading"]}

# The windows draw on the X11 platform of a virtual screen, as a desktop draws them; offscreen when
# there is no Xvfb.
X11 = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"]

# Programs that measure by hand and print their figures as JSON with --json.
HAND_MEASURED = ("bench_window", "bench_noise", "bench_mqtt", "bench_long_work")

TIME_SCALE = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}  # to microseconds


def run(bindir, program):
    path = os.path.join(bindir, program)
    if not os.access(path, os.X_OK):
        return None
    environment = dict(os.environ)
    if program.startswith(HAND_MEASURED):
        command = [path, "--json"] + ARGUMENTS.get(program, [])
    else:
        command = [path, "--benchmark_format=json"]
    if program.startswith("bench_window") and shutil.which(X11[0]):
        command = X11 + command
        environment["QT_QPA_PLATFORM"] = "xcb"
    print(f"running {program} ...", file=sys.stderr, flush=True)
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=environment)
    text = done.stdout[done.stdout.find("{"):]
    try:
        # Google Benchmark adds how a figure was run to its name ("/iterations:3", "/manual_time").
        return {re.sub(r"/(iterations:\d+|manual_time|real_time)", "", b["name"]): b
                for b in json.loads(text)["benchmarks"]}
    except (ValueError, KeyError):
        return None


def value(result, field, unit):
    if field != "time":
        return result.get(field)
    micros = result["real_time"] * TIME_SCALE[result.get("time_unit", "ns")]
    return micros / TIME_SCALE[unit]


def show(number):
    if number is None:
        return "-"
    if abs(number) >= 1000:
        return f"{number:,.0f}"
    return f"{number:.3g}" if abs(number) < 10 else f"{number:.1f}"


def margin(measured, goal, bound):
    if measured is None or goal is None:
        return ""
    if bound == "<":
        return "met" if measured <= goal == 0 else (f"{goal / measured:.1f}x" if measured > 0 else "met")
    return f"{measured / goal:.1f}x"


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo") as info:
            model = next((l.split(":", 1)[1].strip() for l in info if l.startswith("model name")), "")
    except OSError:
        pass
    return f"{model or platform.processor()}, {os.cpu_count()} cores, {platform.system()} {platform.release()}"


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: figures.py BINDIR [PROGRAM...]")
    bindir = sys.argv[1]
    chosen = sys.argv[2:]
    results = {}
    for row in ROWS:
        if row[1] is not None and row[0] not in results and (not chosen or row[0] in chosen):
            results[row[0]] = run(bindir, row[0])
    print(f"Measured on {machine()}.\n")
    print("| Figure | Measured | Goal | Margin |")
    print("|---|---|---|---|")
    for row in ROWS:
        if row[1] is None:
            print(f"| **{row[0]}** | | | |")
            continue
        program, name, field, figure, unit, goal, bound = row
        found = (results.get(program) or {}).get(name)
        measured = value(found, field, unit) if found else None
        goal_text = ""
        if goal == 0:
            goal_text = "0"
        elif goal is not None:
            goal_text = f"{'under' if bound == '<' else 'over'} {show(goal)} {unit}".strip()
        print(f"| {figure} | {show(measured)} {unit if measured is not None else ''} | {goal_text} | "
              f"{margin(measured, goal, bound)} |")
    print_paint_parts(results)


def print_paint_parts(results):
    print("\nPaint events a frame, by part of the window:\n")
    print("| Part | " + " | ".join(stream for _, _, stream, _ in STREAMS) + " |")
    print("|---|" + "---|" * len(STREAMS))
    for part, name in PAINT_PARTS:
        cells = []
        for program, key, _, _ in STREAMS:
            found = (results.get(program) or {}).get(f"{key}_paints_{part}")
            cells.append(show(found["value"]) if found else "-")
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
