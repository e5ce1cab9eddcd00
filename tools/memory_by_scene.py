#!/usr/bin/env python3
"""Peak resident memory of the game, screen by screen.

Runs build/lumo headless with an end-to-end script (its "# save:", "# seed:", "# scene:" and
"# size:" lines are honoured like the test runner does), samples the process's resident size
every few milliseconds and reports the largest value seen while each screen was showing, and
the process's own high-water mark.

    tools/memory_by_scene.py tests/scripts/scene_round_trips.lumo
    tools/memory_by_scene.py --game other/lumo tests/scripts/tour_first_run.lumo ...
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def header(script):
    out = {}
    with open(script, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                break
            key, _, value = line[1:].strip().partition(":")
            if value:
                out[key.strip()] = value.strip()
    return out


def status(pid):
    vals = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                k, _, v = line.partition(":")
                if k in ("VmRSS", "VmHWM"):
                    vals[k] = int(v.split()[0])
    except OSError:
        pass
    return vals


def last_scene(stats, state):
    # Reads what the frame timings gained since last time; the scene is the second column.
    try:
        with open(stats) as f:
            f.seek(state["pos"])
            data = f.read()
    except OSError:
        return state["scene"]
    if not data:
        return state["scene"]
    cut = data.rfind("\n")
    if cut < 0:
        return state["scene"]
    state["pos"] += len(data[: cut + 1].encode())
    for line in data[:cut].splitlines():
        parts = line.split()
        if len(parts) >= 2 and not line.startswith("#"):
            state["scene"] = parts[1]
    return state["scene"]


def run(game, content, script):
    h = header(script)
    tmp = tempfile.mkdtemp(prefix="lumo-mem-")
    data = os.path.join(tmp, "data")
    os.makedirs(os.path.join(data, "saveData"))
    if "save" in h:
        shutil.copy(os.path.join(ROOT, "tests", "data", h["save"]), os.path.join(data, "saveData", "save.dat"))
    stats = os.path.join(tmp, "frames.txt")
    args = [game, "--headless", "--data-dir", data, "--frame-stats", stats, "--script", os.path.abspath(script),
            "--content", content]
    if "scene" in h:
        args += ["--scene", h["scene"]]
    if "seed" in h:
        args += ["--seed", h["seed"]]
    if "size" in h:
        w, _, hh = h["size"].partition("x")
        args += ["--width", w, "--height", hh]
    proc = subprocess.Popen(args, cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peaks = {}
    order = []
    state = {"pos": 0, "scene": "(start)"}
    hwm = 0
    # A loading screen is named after the screen it leads to.
    loading = []
    prev = None
    while proc.poll() is None:
        s = status(proc.pid)
        scene = last_scene(stats, state)
        if scene != prev:
            if prev == "LoadingScreen" and loading:
                key = f"LoadingScreen > {scene}"
                if key not in peaks:
                    order.append(key)
                    peaks[key] = 0
                peaks[key] = max(peaks[key], max(loading))
                loading = []
            prev = scene
        if scene == "LoadingScreen" and "VmRSS" in s:
            loading.append(s["VmRSS"])
            hwm = max(hwm, s.get("VmHWM", 0))
            continue
        if "VmRSS" in s:
            if scene not in peaks:
                order.append(scene)
                peaks[scene] = 0
            peaks[scene] = max(peaks[scene], s["VmRSS"])
            hwm = max(hwm, s.get("VmHWM", 0))
        time.sleep(0.003)
    shutil.rmtree(tmp, ignore_errors=True)
    return proc.returncode, order, peaks, hwm


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("scripts", nargs="+")
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "lumo"))
    ap.add_argument("--content", default=os.path.join(ROOT, "build", "content"))
    a = ap.parse_args()
    worst = 0
    for script in a.scripts:
        rc, order, peaks, hwm = run(a.game, a.content, script)
        print(f"{os.path.basename(script)}: exit {rc}, high-water mark {hwm / 1024:.1f} MiB")
        for scene in order:
            print(f"  {scene:24s} {peaks[scene] / 1024:7.1f} MiB")
        worst = max(worst, hwm)
    print(f"worst high-water mark {worst / 1024:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
